#pragma once
#include "geometry/GeometryRounding.h"
#include "geometry/RingClosure.h"
#include "geometry/RingNesting.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

// Recalculation of a parcel's boundary contours: per point the arriving
// segment's length and steepness mark, the leaving direction, the corner
// angle and the neighbour letters; per contour its area, perimeter, extent
// and centre; for the parcel the totals. X north, Y east.
namespace Geometry {
// One `Point` row in vertex order. The nullable columns hold their stored
// values on entry and the values to write back on return.
struct BoundaryPoint {
    double Number = 0;
    double X = 0;
    double Y = 0;
    double Z = 0; // height; a Null height counts as 0
    std::optional<double> LenLine;
    std::optional<double> CutIn;
    std::optional<double> DCut;
    std::optional<QString> Flag; // "Y" for a steep arriving segment, empty otherwise
    // The `Litera` of the point's `Vector` rows in their order.
    QStringList VectorLiteras;
    // Rebuilt from VectorLiteras: joined without separators, at most 5 characters.
    QString Litera;
    // The point type in force from this point on (Null: the previous one
    // stays) and its part count; read by the line buffers of BoundaryOptions.
    std::optional<int> ID_TypePoint;
    int Part = 0;
};

// One `Polygon` row with its points. Area, Perimetr, extent and centre are
// the values to write; Written is false for a contour without points.
struct BoundaryContour {
    std::vector<BoundaryPoint> Points;
    bool Written = false;
    // The sum of its rings' signed areas: positive when the outer ring runs
    // clockwise, north up (absolute with BoundaryOptions::AreaAbsolute).
    double Area = 0;
    double Perimetr = 0;
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;
    double XCenter = 0;
    double YCenter = 0;
};

// The parcel's `Object` columns; written only when Write is set (the total
// area by either formula is not 0).
struct ParcelTotals {
    bool Write = false;
    // The area by either formula, class 2: a contour's rings count with
    // their signs (a cut-out subtracts), and the contours each as land of
    // the parcel whichever way they run, but for a contour lying inside
    // another, which is its cut-out (BoundaryWalk::Finish).
    double Area = 0;         // from sum X(Ynext - Yprev) / 2
    double Area_Control = 0; // from sum Y(Xprev - Xnext) / 2
    double Perimetr = 0;     // rounded to 2 decimals
    double XMin = 0;
    double YMin = 0;
    double XMax = 0;
    double YMax = 0;
    double XCenter = 0;
    double YCenter = 0;
};

// How the drawing editor's recalculation walks the same points. Either way
// the rings of a contour are summed with their signs, so that a ring drawn
// against the others' direction (a cut-out) subtracts; the contour's
// perimeter and extent take in all its rings.
struct BoundaryOptions {
    // Every contour's sums are taken absolute ("+"), after its rings have
    // been summed; without it the contour keeps its sign.
    bool AreaAbsolute = false;
    // Line and point parcels: the buffer of each point type (`TypePoint`); a
    // point from the second of its ring on adds the buffer of the type in
    // force, divided by its part count when that is 2 or more.
    const std::unordered_map<int, double>* Buffers = nullptr;
};

// What the walk found about the rings.
struct BoundaryRings {
    // Per ring in walking order: its own signed area (half its sum), minus
    // the previous ring's from the second ring on.
    std::vector<double> Entries;
    // The point index (over all contours) of the first point of every
    // contour and of every further ring.
    std::vector<int32_t> PartStarts;
};

// The same walk one point at a time, so that a contour is never held whole:
// the points of each contour are added in vertex order between
// BeginContour and EndContour, and every point added is handed to the
// contour's sink exactly once, with its final values, as soon as no later
// point can change it (a ring's first point when the ring ends, the others
// one point later); its index counts from 0 in the contour. Only the ring's
// first point and the previous point are kept, besides the places of a
// polygon parcel's rings, which the parcel's total needs (Finish).
class BoundaryWalk {
public:
    using Sink = std::function<void(size_t index, BoundaryPoint& point)>;
    BoundaryWalk(bool polygonParcel, const BoundaryOptions& options = {}, BoundaryRings* rings = nullptr);
    void BeginContour(Sink sink);
    void Add(BoundaryPoint point);
    // Hands over the points still held and sets the contour's measures
    // (every member of contour but Points).
    void EndContour(BoundaryContour& contour);
    // The parcel's totals over the contours walked. The rings of all
    // contours are nested together: a contour whose first ring lies inside
    // an odd number of them (inside an outer ring, not inside a cut-out) is
    // a cut-out typed as a contour of its own, and its signed area counts
    // with that of the contour owning the smallest ring around it, as a
    // ring of that contour would. A contour at even depth (a separate plot,
    // an island inside a cut-out) counts by itself. The parcel's area is the
    // sum of the areas so made, each taken absolute, so that separate
    // contours add whichever way they run (NestedAreaSum).
    ParcelTotals Finish(const PrecisionSettings& settings);

private:
    struct Slot {
        size_t index = 0;
        BoundaryPoint point;
    };
    BoundaryPoint& at(size_t index);
    void takePrev();
    void takeFirst();
    void step(BoundaryPoint k);
    void startRing(BoundaryPoint d);
    void closeRing();
    void recordRing();

    bool m_polygon;
    BoundaryOptions m_options;
    BoundaryRings* m_rings;
    Sink m_sink;
    ParcelTotals m_totals;
    long double m_Ltotal = 0;
    // Per contour walked: its signed sums (halved for a polygon parcel,
    // whatever the setting) and, for a polygon parcel, the places of its
    // rings, from which the parcel's total is made (see Finish).
    struct Walked {
        long double S1 = 0, S2 = 0;
        std::vector<PlaceRing> rings;
    };
    std::vector<Walked> m_walked;
    bool m_parcelExtentSet = false;
    int32_t m_pointIndex = 0;       // over all contours
    long double m_previousHalf = 0; // the previous ring's signed half sum
    // The contour's state.
    size_t m_count = 0;
    std::optional<Slot> m_first; // the ring's first point
    std::optional<Slot> m_prev;  // the previous point, unless it is the ring's first
    size_t m_P = 0;              // the previous point's index
    double m_firstNumber = 0;
    bool m_hasQ = false;
    double m_qX = 0, m_qY = 0; // the point two places back
    bool m_hasR = false;
    double m_rX = 0, m_rY = 0;  // the ring's second point
    bool m_ringEndsAtP = false; // P carries the ring's first Number: a further point starts a ring
    long double m_S1 = 0, m_S2 = 0, m_C = 0, m_ringS1 = 0, m_ringS2 = 0;
    RingPlaces m_places;
    double m_xMin = 0, m_xMax = 0, m_yMin = 0, m_yMax = 0;
    int m_pointType = 0, m_partCount = 0, m_ringPoints = 0;
    BoundaryContour m_measures; // the contour's values (Points unused)
};

// Recalculates every contour of the parcel in place and returns the parcel's
// totals. polygonParcel: `ID_Type` below 1 (0 or Null); lines and points get
// lengths and directions but no corners and no area.
ParcelTotals RecalcBoundaryContours(std::vector<BoundaryContour>& contours, bool polygonParcel,
                                    const PrecisionSettings& settings, const BoundaryOptions& options = {},
                                    BoundaryRings* rings = nullptr);

// The corner angle at P between the segments to Next and to Prev, 0 to 360;
// any of the points may lie at (0, 0).
double CornerAngle(double nextX, double nextY, double pX, double pY, double prevX, double prevY);
} // namespace Geometry
