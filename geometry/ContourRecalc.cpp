#include "geometry/ContourRecalc.h"

#include "geometry/GeometryRounding.h"
#include "geometry/RingClosure.h"

#include <algorithm>
#include <cmath>

namespace Geometry {
namespace {
bool hasShape(ContourKind k) {
    return k == ContourKind::Servitut || k == ContourKind::Limitation || k == ContourKind::AgroGroup ||
           k == ContourKind::PlanContour;
}

// The kinds whose contours are areas: an open last ring is closed in the
// computation. Notes and plan lines and points keep their rings as drawn.
bool closesRings(const ContourOptions& o) {
    switch (o.Kind) {
    case ContourKind::Note:
        return false;
    case ContourKind::PlanContour:
        return ShapeTypeOfKind(o.TypePlan) == 5;
    default:
        return true;
    }
}

ShpPoint blobPoint(const ContourPoint& p) {
    return {Round4(p.Y), Round4(p.X)};
}
} // namespace

ContourResult RecalcContour(std::vector<ContourPoint>& pts, const ContourOptions& o) {
    ContourResult r;
    const size_t typed = pts.size();
    r.PointCount = int(typed);
    if (typed == 0) {
        r.ClearShape = hasShape(o.Kind);
        return r;
    }
    r.HasExtent = true;

    // The points stay as they are; an open last ring is walked with its
    // closing point added for the time of the walk, and the blob gets it.
    PolygonShape& shape = r.Shape;
    shape.Points.resize(typed);
    shape.Points[0] = blobPoint(pts[0]);
    const bool closeLast = closesRings(o) && LastRingOpen(pts);
    if (closeLast) {
        const ContourPoint& f = pts[LastRingStart(pts)];
        const ContourPoint closing{f.Number, f.X, f.Y, {}};
        pts.push_back(closing);
    }
    const size_t n = pts.size();

    double pX = pts[0].X, pY = pts[0].Y; // previous point P
    double qY = 0;                       // the point two places back Q (its Y)
    bool qKnown = false;                 // false at a ring's first segment
    long double S = 0;
    long double L = 0;
    r.XMin = r.XMax = pts[0].X;
    r.YMin = r.YMax = pts[0].Y;
    double firstNumber = pts[0].Number;
    size_t cur = 1;
    const ContourPoint* R = &pts[cur < n ? cur : n - 1]; // the ring's second point
    // The sum when the ring began, and its distinct places: a ring of fewer
    // than three places encloses nothing and adds no area.
    long double ringS = 0;
    RingPlaces places;
    places.add(pX, pY);
    auto closeRing = [&] {
        if (places.encloses())
            S += (long double)pX * ((long double)R->Y - qY);
        else
            S = ringS;
    };

    while (cur < n) {
        ContourPoint& C = pts[cur];
        if (cur < typed)
            shape.Points[cur] = blobPoint(C);
        const double len = Round2(std::hypot(C.X - pX, C.Y - pY));
        L += len;
        C.LenLine = len;
        if (qKnown)
            S += (long double)pX * ((long double)C.Y - qY);
        qY = pY;
        qKnown = true;
        pX = C.X;
        pY = C.Y;
        places.add(C.X, C.Y);
        if (C.X < r.XMin)
            r.XMin = C.X;
        if (C.X > r.XMax)
            r.XMax = C.X;
        if (C.Y < r.YMin)
            r.YMin = C.Y;
        if (C.Y > r.YMax)
            r.YMax = C.Y;
        ++cur;
        if (cur < n && C.Number == firstNumber) {
            // C closed its ring; the next point D begins a new one.
            const ContourPoint& D = pts[cur];
            shape.Parts.push_back(int32_t(cur));
            shape.Points[cur] = blobPoint(D);
            closeRing();
            ringS = S;
            places = RingPlaces();
            places.add(D.X, D.Y);
            pX = D.X;
            pY = D.Y;
            qY = 0;
            qKnown = false;
            firstNumber = D.Number;
            ++cur;
            R = &pts[cur < n ? cur : n - 1];
        }
    }
    // Close the last ring; a trailing ring of a single point has nothing to close.
    closeRing();
    if (closeLast)
        pts.pop_back();

    if (o.AreaAbsolute || o.Kind == ContourKind::Note)
        S = std::fabs(S);
    double A = double(S / 2);
    double Lv = double(L);

    // An area of exactly 0 (a line, a point, points on one line) is written
    // too: the record must not keep the values of its earlier points.
    const bool soil = o.Kind == ContourKind::AgroGroup;
    if (soil && o.TypeAreaNegative) {
        // Negated, but a 0 stays +0.
        if (A != 0)
            A = -A;
        if (Lv != 0)
            Lv = -Lv;
    }
    r.WriteArea = typed > 2;
    r.Area = soil ? A : std::fabs(A);
    r.WritePerimetr = typed > 1;
    r.Perimetr = soil ? Lv : std::fabs(Lv);
    if (o.Kind != ContourKind::Note) {
        r.WriteCentre = true;
        r.XCenter = r.XMin + (r.XMax - r.XMin) / 2;
        r.YCenter = r.YMin + (r.YMax - r.YMin) / 2;
    }
    r.A = A;
    r.L = Lv;

    if (hasShape(o.Kind)) {
        r.WriteShape = true;
        shape.ObjType = o.Kind == ContourKind::PlanContour ? ShapeTypeOfKind(o.TypePlan) : 5;
        shape.XMin = r.YMin;
        shape.YMin = r.XMin;
        shape.XMax = r.YMax;
        shape.YMax = r.XMax;
        if (closesRings(o))
            CloseOpenRings(shape);
    } else {
        shape = PolygonShape{};
        shape.Parts.clear();
    }
    return r;
}

ContourResult LeasePolygonFromParcel(const ParcelValues& parcel) {
    ContourResult r;
    r.Shape.Parts.clear();
    if (parcel.Area == 0)
        return r;
    r.HasExtent = true;
    r.A = parcel.Area;
    r.L = parcel.Perimetr;
    r.XMin = parcel.XMin;
    r.YMin = parcel.YMin;
    r.XMax = parcel.XMax;
    r.YMax = parcel.YMax;
    r.WriteCentre = true;
    r.XCenter = r.XMin + (r.XMax - r.XMin) / 2;
    r.YCenter = r.YMin + (r.YMax - r.YMin) / 2;
    return r;
}

LeaseTotals SumLeasePolygons(const std::vector<ContourResult>& polygons) {
    LeaseTotals t;
    bool extentSet = false;
    long double area = 0, perimeter = 0;
    for (const ContourResult& p : polygons) {
        if (p.HasExtent) {
            if (!extentSet) {
                t.XMin = p.XMin;
                t.YMin = p.YMin;
                t.XMax = p.XMax;
                t.YMax = p.YMax;
                extentSet = true;
            } else {
                t.XMin = std::min(t.XMin, p.XMin);
                t.YMin = std::min(t.YMin, p.YMin);
                t.XMax = std::max(t.XMax, p.XMax);
                t.YMax = std::max(t.YMax, p.YMax);
            }
        }
        area += p.A;
        perimeter += p.L;
    }
    t.Area = double(area);
    t.Perimetr = double(perimeter);
    return t;
}
} // namespace Geometry
