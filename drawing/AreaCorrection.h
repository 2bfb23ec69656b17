#pragma once
// Area correction of a drawn object: two picked vertices slide along the
// lines of their neighbouring sides until the object's area takes the typed
// value, and the moved vertices are written into the contour's point rows.
#include "common/PrecisionRounding.h"
#include "common/VlmTypes.h"

#include <functional>
#include <vector>

class DbConnection;
class DrawingDocument;

namespace AreaCorrection {

// At most this many passes (the pass counter starts at 1 and stays below 50).
constexpr int PassLimit = 49;

struct Outcome {
    // False when the first pass left the area unchanged or a step, a moved
    // vertex or the area was not finite: the correction stopped, the object
    // is as it was before and nothing is to be written.
    bool Finished = false;
    int Passes = 0;
    double Slope = 0; // area before minus area after the first pass
    double Total = 0; // the last comparison total
};

// The passes over the model: vertex V0 of object Obj slides along the line of
// its incoming side and V1 along the line of its outgoing side, both by the
// same step; every vertex that shared a moved vertex's old coordinates
// follows it. The first pass moves by +10 m when the target lies above the
// starting total and by -10 m otherwise; later passes by |10 / k| times the
// target minus the object's area. The comparison total starts at
// ParcelArea and is afterwards the sum of the areas of all objects of the
// picked object's layer kind; the passes stop when it equals Target exactly.
// Recalc brings an object's derived values (directions, angles, area) up to date.
Outcome Correct(VlmTypes::TArrObjects& Model, int Obj, int V0, int V1, double Target, double ParcelArea,
                const std::function<void(int)>& Recalc);

// A vertex written into its point row: ID_Point and the new coordinates.
struct MovedVertex {
    int ID_Point = 0;
    double X = 0;
    double Y = 0;
};

// Writes the moved vertices into the point rows of contour ID_Polygon, in
// order: the row of ID_Point takes the new coordinates rounded to the
// coordinate decimals, and every other row of the contour that lay on the
// row's old coordinates follows. Returns the number of rows written. The
// caller holds the transaction.
int StoreMovedVertices(DbConnection& Connection, int ID_Polygon, const std::vector<MovedVertex>& Moved,
                       const Precision::PrecisionSettings& Settings);

// The correction of the document's model object Obj. For a parcel contour
// the moved vertices are then written, with the parcel's contour
// recalculation, in one transaction and one undo step; objects of other
// layers change in the model only. Nothing is written when the passes
// stopped early or without the right to change coordinates (the refusal
// is shown). A failed write throws and leaves every row as it was.
Outcome CorrectDocument(DrawingDocument& Doc, int Obj, int V0, int V1, double Target, double ParcelArea);

} // namespace AreaCorrection
