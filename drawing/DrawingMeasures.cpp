// Derived values of the model's objects: per vertex the incoming length, the
// outgoing direction and the inner angle; per object area, perimeter, extent.
#include "common/BoundingBox.h"
#include "common/VlmFunctionsGeodesy.h"
#include "drawing/DrawingDocument.h"
#include "geometry/BoundaryRecalc.h"
#include "geometry/RingClosure.h"

#include <cmath>

using namespace VlmTypes;

namespace {
double pointDistance(const TArrPoint& a, const TArrPoint& b) {
    return std::sqrt((b.Y - a.Y) * (b.Y - a.Y) + (b.X - a.X) * (b.X - a.X));
}
// Inner angle at P between the segments to Next and to Prev, 0 to 360.
double innerAngle(const TArrPoint& next, const TArrPoint& p, const TArrPoint& prev) {
    return Geometry::CornerAngle(next.X, next.Y, p.X, p.Y, prev.X, prev.Y);
}
// The extent of a box over (easting, northing).
void setExtent(TCorner& min, TCorner& max, TCorner& centre, const BoundingBox& box) {
    min = TCorner{box.MinX, box.MinY, 0, 0, 0};
    max = TCorner{box.MaxX, box.MaxY, 0, 0, 0};
    centre = TCorner{box.MinX + (box.MaxX - box.MinX) / 2, box.MinY + (box.MaxY - box.MinY) / 2, 0, 0, 0};
}
} // namespace

void DrawingDocument::RecalcObject(int Obj) {
    TArrPoly& o = Model.Items[Obj];
    QVector<TArrPoint>& v = o.Points;
    BoundingBox box;
    long double sum = 0;
    double perimeter = 0;
    // The ring start is a flag of its own: a vertex lying on the display
    // offsets, (0, 0) relative to them, starts and closes its ring like any other.
    bool started = false;
    double startE = 0, startN = 0;
    int count = 0;
    int first = 0;
    Geometry::RingPlaces places;
    for (int i = 0; i < v.size(); ++i) {
        const double dE = v[i].Y - o.Oy;
        const double dN = v[i].X - o.Ox;
        box.Widen(dE, dN);
        if (i > 0 && started)
            perimeter += pointDistance(v[i - 1], v[i]);
        if (count > 0) {
            v[i].LenLine = pointDistance(v[i - 1], v[i]);
            v[i - 1].DCut = VlmFunctions::DirectionAngle(v[i - 1].X, v[i - 1].Y, v[i].X, v[i].Y);
        }
        if (count > 1) {
            v[i - 1].CutIn = innerAngle(v[i], v[i - 1], v[i - 2]);
            sum += (long double)v[i - 1].Y * ((long double)v[i].X - v[i - 2].X);
        }
        ++count;
        places.add(dE, dN);
        if (count > 2 && started && dE == startE && dN == startN) {
            const int f = first;
            started = false;
            count = 0;
            v[i].DCut = v[f].DCut;
            v[i].CutIn = innerAngle(v[f + 1], v[i], v[i - 1]);
            v[f].CutIn = v[i].CutIn;
            sum += (long double)v[i].Y * ((long double)v[f + 1].X - v[i - 1].X);
            first = i + 1;
            places = Geometry::RingPlaces();
        } else if (!started) {
            started = true;
            startE = dE;
            startN = dN;
        }
    }
    // The last ring of an area (a boundary contour, a soil group, a plan
    // contour, a servitude, a restriction) left open is measured as closed
    // back to its first point; its points stay as they are. Runs of the
    // calculation table and notes keep their open ends.
    const bool area =
        o.ObjectKind == ObjectPolygon &&
        ((o.LayerKind == LayerParcel && o.ID_Polygon != 0) || o.LayerKind == LayerSoil ||
         o.LayerKind == LayerPlan || o.LayerKind == LayerServitude || o.LayerKind == LayerRestriction);
    const int last = int(v.size()) - 1;
    if (area && started && places.encloses() && last - first >= 2) {
        const int f = first;
        perimeter += pointDistance(v[last], v[f]);
        sum += (long double)v[last].Y * ((long double)v[f].X - v[last - 1].X);
        sum += (long double)v[f].Y * ((long double)v[f + 1].X - v[last].X);
        v[last].DCut = VlmFunctions::DirectionAngle(v[last].X, v[last].Y, v[f].X, v[f].Y);
        v[last].CutIn = innerAngle(v[f], v[last], v[last - 1]);
        v[f].CutIn = innerAngle(v[f + 1], v[f], v[last]);
    }
    o.Area = v.size() > 1 ? double(std::fabs(sum / 2)) : 0;
    o.Perimeter = perimeter;
    setExtent(o.Min, o.Max, o.Center, box);
}

void DrawingDocument::CalcPolyMeasures(const TArrPoly& Poly, bool AbsArea, TPolyMeasures& Measures) {
    const QVector<TArrPoint>& v = Poly.Points;
    const qsizetype n = v.size();
    BoundingBox box;
    long double sum = 0;
    double perimeter = 0;
    bool started = false;
    double startE = 0, startN = 0;
    for (qsizetype i = 0; i < n; ++i) {
        box.Widen(v[i].Y, v[i].X);
        if (i > 0 && started)
            perimeter += pointDistance(v[i - 1], v[i]);
        if (i > 1)
            sum += (long double)v[i - 1].Y * ((long double)v[i].X - v[i - 2].X);
        if (!started) {
            started = true;
            startE = v[i].Y;
            startN = v[i].X;
        } else if (v[i].Y == startE && v[i].X == startN) {
            started = false;
        }
    }
    if (n > 1) {
        sum += (long double)v[n - 1].Y * ((long double)v[0].X - v[n - 2].X);
        sum += (long double)v[0].Y * ((long double)v[1].X - v[n - 1].X);
        sum /= 2;
        if (AbsArea)
            sum = std::fabs(sum);
    }
    Measures.Area = double(sum);
    Measures.Perimeter = perimeter;
    setExtent(Measures.Min, Measures.Max, Measures.Center, box);
}
