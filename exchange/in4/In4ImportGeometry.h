#pragma once
#include "exchange/in4/In4Reader.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class TDM1;
class TDM2;

// The geometry an exchange file brings: the parcel's boundary contour with
// its rings, its land uses, and the neighbours' descriptions at its boundary
// points. Everything runs inside the file's transaction.
namespace In4 {

// The vertices the rows store, as RingWalk gives them one at a time.
QList<RingVertex> RingVertices(const PointRows& rows, double baseNumber = 0);

// Whether a CL group describes an encumbered part of the parcel (its block
// carries LM, LS, LE or SL) rather than a land use.
bool IsEncumberedPart(const PointGroup& group);

// Whether the NB group next goes on with the neighbour that group began. A
// vertex carrying several neighbours is written, for each of them, as a block
// with the whole description and that vertex alone (doubled between two
// arrow lines when the arrows are on), then a block from the same vertex (and
// arrow) whose NM is the first part of that description, with the run.
bool ContinuesNeighbour(const PointGroup& group, const PointGroup& next);

// The parts of a neighbour's description: the first part as a block names it
// alone, the rest from the whole description, so that the first part, the
// second and the third joined by blanks give the whole again as far as the
// columns' widths allow.
struct NeighbourText {
    QString Opismej, OpisDel, OpisAdr;
};
NeighbourText SplitNeighbourText(const QString& whole, const QString& first);

class GeometryImport {
public:
    GeometryImport(TDM1& dm1, TDM2& dm2);

    // The parcel group's contour: with replace, the parcel's contours go
    // first (with their vertices and descriptions); a new contour in layer 0
    // with AS and PS, its rings, then the parcel's recalculation. The group's
    // rows are let go once written, before the recalculation reads the
    // contour back.
    void StoreContour(PointGroup& group, int parcel, bool replace);
    // A land use of the parcel (its CL values and rings); with replace, the
    // parcel's land uses go first.
    void StoreLandUse(const PointGroup& group, int parcel, bool replace);
    // A neighbour's description at a boundary point of the parcel's first
    // contour; with a letter row first, the letter and its direction too.
    // With continuation (see ContinuesNeighbour), the description is split
    // into its parts by the continuation's NM. A letter already stored at
    // the point is edited again; another letter a block of this import set
    // there stays, and the new one is added beside it.
    void StoreNeighbour(const PointGroup& group, int parcel, const PointGroup* continuation = nullptr);

private:
    TDM1& m_dm1;
    TDM2& m_dm2;
    QSet<qint64> m_lettered; // descriptions whose letter a block of this import set
};

} // namespace In4
