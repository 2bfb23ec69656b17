#pragma once
#include "common/PrecisionRounding.h"
#include "common/VlmTypes.h"
#include "geometry/PolygonBlob.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// The other parcels' shapes that the last composition read, kept in its
// statement's order with their blobs decoded once, so that the hit test can
// walk them on every mouse move without a query.
struct NeighbourShape {
    int ID_Object = 0;
    int ObjType = 0;
    double ObjXMin = 0, ObjYMin = 0, ObjXMax = 0, ObjYMax = 0;
    qint64 ObjParts = 0, ObjPoints = 0;
    QString Address;
    double Area = 0;
    double Perimetr = 0;
    // Nothing when the blob is Null, empty or of the wrong size.
    std::optional<Geometry::PolygonShape> Shape;

    // A row as the statement gives it: the blob is decoded here.
    static NeighbourShape FromRow(int idObject, int objType, double xMin, double yMin, double xMax,
                                  double yMax, qint64 objParts, qint64 objPoints, const QVariant& blob,
                                  const QString& address, double area, double perimetr);
};

// Tolerances of the hit test in metres.
struct HitTolerances {
    double Extent = 0;  // 14 pixels
    double Vertex = 0;  // 7 x R pixels
    double Segment = 0; // 0.2 x R pixels
    // Rounding of the crossing points of the ray test.
    Precision::PrecisionSettings Precision;
};

namespace NeighbourWalk {
// Whether (e, n) lies in the extent widened by t on every side.
bool InExtent(double e, double n, double minE, double minN, double maxE, double maxN, double t);
// A segment the tests pass over: a coordinate exactly 0 or not finite, or
// coinciding ends.
bool SkipSegment(double x1, double y1, double x2, double y2);

// The tests of one ring or object at (E, N): the counts of the leftward and
// rightward ray crossings, the segment snap and the vertex snap, recorded
// into `hit`.
struct RingWalk {
    const HitTolerances& tol;
    double E, N;
    VlmTypes::TSelObjectItem& hit;
    double& pointH;
    int left = 0, right = 0;

    // The segment snap onto (x1, y1)-(x2, y2); the snapped point runs from
    // (sx1, sy1) towards (sx2, sy2) with the heights.
    void segment(int objectIndex, int j, double x1, double y1, double h1, double x2, double y2, double h2,
                 double sx1, double sy1, double sx2, double sy2);
    void vertex(int objectIndex, int j, double x, double y);
    void crossings(double minE, double maxE, double x1, double y1, double x2, double y2);
    // An odd count without a vertex or segment snap.
    bool inside() const;
};

// The hit test's walk over one neighbour shape at (E, N): fills `copy` (the
// model object of layer kind 8 that stands for the parcel; its vertex list
// is sized to ObjPoints) and `hit` (object index `copyIndex`). Returns false
// when the row is passed over (extent, type, blob). Never reads past the
// decoded points; coordinates that are not finite never snap.
bool Walk(const NeighbourShape& row, double E, double N, const HitTolerances& tol, int copyIndex,
          VlmTypes::TArrPoly& copy, VlmTypes::TSelObjectItem& hit, double& pointH);

// The copy of a neighbour parcel as the hit test appends it.
VlmTypes::TArrPoly NewCopy(const NeighbourShape& row);
} // namespace NeighbourWalk
