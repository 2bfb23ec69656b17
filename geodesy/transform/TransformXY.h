#pragma once
#include <QString>
#include <QVector>

#include <optional>

class DbConnection;
class TProjector;

// The operations on the point list of one contour: re-ordering along the
// contour, reversing, choosing the first point, ordering by nearest
// distance or by name, plane <-> geographic coordinates, cut-outs and tie
// lines. Each works on the points in memory; ContourTable reads and writes
// a contour's rows around it in one transaction.
namespace TransformXY {

struct ContourPoint {
    int ID_Point = 0; // 0: a point the operation adds
    double Number = 0;
    double SortNumber = 0;
    double X = 0; // northing
    double Y = 0; // easting
    double Z = 0;
    QString Name;
};
using Points = QVector<ContourPoint>;

// The direction of (dX, dY) from a centre in the contour sort's terms,
// degrees: 90 due east, 270 due west, 360 due north, 0 on the centre.
double SortAngle(double dX, double dY);

// Points ordered clockwise from north around the centre of their extent:
// SortNumber 401, 402, ... in that order, Number their previous position.
// The result is in the new order.
Points SortPolygon(const Points& points);

// The list reversed: Number and SortNumber 1, 2, ... from the last point;
// a point repeating the reference point (the first, then the one after each
// repetition) takes its Number, so a closed ring ends with its first label.
Points ResortBack(const Points& points);

// The rings of a list: each ends at a point repeating its first point by
// Number, X and Y (by X and Y only with byPlace); index ranges [first, last].
struct Ring {
    int First = 0;
    int Last = 0;
};
QVector<Ring> RingsOf(const Points& points, bool byPlace = false);

// The point at current made first of its ring, the ring closed onto it (an
// open ring gets a new closing point, ID_Point 0); the other rings follow,
// numbered on. The result is in the new order.
Points PointToUp(const Points& points, int current);

// Ordered by nearest distance from (minimum X, maximum Y), a coordinate of
// exactly 0 not counted: SortNumber 1, 2, ...; the result in that order.
Points PointsToLine(const Points& points);

// The first point of each name, in the order of the names (case-insensitive,
// Ukrainian collation), gets SortNumber 1, 2, ...; the others keep theirs.
Points SortPntByName(const Points& points);

// Tie lines run back and forth become cut-out rings behind the others: the
// points i .. j - 1 between a segment (i - 1, i) and its way back
// (j - 1, j) move behind all others; then points repeating their previous
// point are dropped. The result in the new order, the dropped keys in
// removed.
Points LineToPoly(const Points& points, QVector<int>* removed);

// Cut-out rings (negative signed area) joined to the first outer ring whose
// extent holds them by a tie line from its vertex nearest to the cut-out's
// centre; numbered 1, 2, ... with each ring's last point labelled as its
// first. New points have ID_Point 0.
Points PolyLine(const Points& points);

// Plane (X northing, Y easting) to geographic (X latitude, Y longitude) and
// back, through the projector; heights kept.
Points PlaneToGeo(const Points& points, const TProjector& projector);
Points GeoToPlane(const Points& points, const TProjector& projector);
// The parameters of both conversions: Transverse Mercator on Krassovsky's
// ellipsoid, central meridian 33° E, false easting 6500000.
QStringList ProjectionParams();

// A point table of the register and its owner column.
struct ContourTable {
    QString Table;    // "Point", "LandPoint"
    QString OwnerKey; // "ID_Polygon", "ID_Land"
    QString PointKey; // "ID_Point"

    static ContourTable Parcel() { return {"Point", "ID_Polygon", "ID_Point"}; }
    static ContourTable Plan() { return {"LandPoint", "ID_Land", "ID_Point"}; }

    // The owner's points by SortNumber.
    TransformXY::Points Read(DbConnection& connection, int owner) const;
    // The points written back: Number, SortNumber, X, Y, Z of every point
    // with a key, new ones inserted, removed keys deleted; one transaction.
    void Write(DbConnection& connection, int owner, const TransformXY::Points& points,
               const QVector<int>& removed = {}) const;
};
} // namespace TransformXY
