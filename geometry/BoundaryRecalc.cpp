#include "geometry/BoundaryRecalc.h"

#include "common/VlmFunctionsGeodesy.h"
#include "geometry/RingClosure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Geometry {
namespace {
void rebuildLitera(BoundaryPoint& p) {
    p.Litera = p.VectorLiteras.join(QString()).left(5);
}

// The cosine of 30 degrees: a segment steeper than that is marked.
constexpr double kSteep = 0.866025404;
} // namespace

namespace {
// The direction of the line (X1, Y1) -> (X2, Y2) in degrees, a zero
// difference replaced by 0.001 as the angle between two lines takes it; a
// line starting at (0, 0) is a line like any other.
long double lineDirection(long double X1, long double Y1, long double X2, long double Y2) {
    const long double dX = X2 - X1;
    const long double dY = Y2 - Y1;
    long double a;
    if (dX != 0 && dY != 0)
        a = std::fabs(std::atan(dY / dX));
    else if (dX == 0 && dY == 0)
        a = std::fabs(std::atan((dY + 0.001L) / (dX + 0.001L)));
    else if (dY == 0)
        a = std::fabs(std::atan((dY + 0.001L) / dX));
    else
        a = std::fabs(std::atan(dY / (dX + 0.001L)));
    a *= 180.0L / std::numbers::pi_v<long double>;
    if (dX < 0)
        return dY >= 0 ? 180.0L - a : 180.0L + a;
    return dY < 0 ? 360.0L - a : a;
}
} // namespace

double CornerAngle(double nextX, double nextY, double pX, double pY, double prevX, double prevY) {
    // The angle between the lines Next -> P and Prev -> P, -180 to 180.
    const long double A = lineDirection(nextX, nextY, pX, pY);
    const long double B = lineDirection(prevX, prevY, pX, pY);
    const long double C = B > 180 ? B - 180 : B + 180;
    double a = double((A <= C ? C - A : C + 360.0L - A) - 180.0L);
    if (a < 0)
        a += 360;
    return a;
}

ParcelTotals RecalcBoundaryContours(std::vector<BoundaryContour>& contours, bool polygonParcel,
                                    const PrecisionSettings& settings, const BoundaryOptions& options,
                                    BoundaryRings* rings) {
    ParcelTotals t;
    long double A1 = 0, A2 = 0, Ltotal = 0;
    bool parcelExtentSet = false;
    int32_t pointIndex = 0;       // over all contours
    long double previousHalf = 0; // the previous ring's signed half sum

    for (BoundaryContour& contour : contours) {
        std::vector<BoundaryPoint>& pts = contour.Points;
        const size_t typed = pts.size();
        if (typed == 0)
            continue;
        // An open last ring is walked with its closing point added for the
        // time of the walk; the point is taken away again afterwards.
        const bool closeLast = polygonParcel && LastRingOpen(pts);
        if (closeLast) {
            const BoundaryPoint& f = pts[LastRingStart(pts)];
            BoundaryPoint closing;
            closing.Number = f.Number;
            closing.X = f.X;
            closing.Y = f.Y;
            closing.Z = f.Z;
            pts.push_back(closing);
        }
        const size_t n = pts.size();

        size_t first = 0; // the ring's first point
        double firstNumber = pts[0].Number;
        size_t P = 0;            // previous point
        std::optional<size_t> Q; // the point two places back
        long double S1 = 0, S2 = 0, C = 0;
        // The sums when the ring began, and its distinct places: a ring of
        // fewer than three places encloses nothing and adds no area.
        long double ringS1 = 0, ringS2 = 0;
        RingPlaces places;
        places.add(pts[0].X, pts[0].Y);
        double xMin = pts[0].X, xMax = pts[0].X, yMin = pts[0].Y, yMax = pts[0].Y;
        if (!parcelExtentSet) {
            t.XMin = t.XMax = pts[0].X;
            t.YMin = t.YMax = pts[0].Y;
            parcelExtentSet = true;
        }
        pts[0].LenLine.reset();
        pts[0].CutIn.reset();
        pts[0].DCut.reset();
        rebuildLitera(pts[0]);
        if (rings)
            rings->PartStarts.push_back(pointIndex);
        // The point type in force and its part count, for line buffers.
        int pointType = pts[0].ID_TypePoint.value_or(0);
        int partCount = pts[0].Part;
        size_t cur = 1;
        size_t R = cur < n ? cur : n - 1; // the ring's second point
        int ringPoints = 1;

        // A ring counted on its own: its entry, its totals, the contour's values.
        auto finishRing = [&] {
            const long double half = S1 / 2;
            if (rings)
                rings->Entries.push_back(double(rings->Entries.empty() ? half : half - previousHalf));
            previousHalf = half;
            if (options.AreaAbsolute) {
                S1 = std::fabs(S1);
                S2 = std::fabs(S2);
            }
            if (polygonParcel) {
                S1 /= 2;
                S2 /= 2;
            }
            A1 += S1;
            A2 += S2;
            Ltotal += C;
            contour.Area = double(S1);
            contour.Perimetr = double(C);
            contour.XMin = xMin;
            contour.YMin = yMin;
            contour.XMax = xMax;
            contour.YMax = yMax;
        };
        auto closeRing = [&](size_t K) {
            // A ring of a single point has no segment to close.
            if (polygonParcel && ringPoints >= 2) {
                const double qX = Q ? pts[*Q].X : 0, qY = Q ? pts[*Q].Y : 0;
                if (places.encloses()) {
                    S1 += (long double)pts[P].X * ((long double)pts[R].Y - qY);
                    S2 += (long double)pts[P].Y * ((long double)qX - pts[R].X);
                } else {
                    S1 = ringS1;
                    S2 = ringS2;
                }
                const double corner = CornerAngle(pts[R].X, pts[R].Y, pts[K].X, pts[K].Y, qX, qY);
                pts[K].CutIn = corner;
                pts[first].CutIn = corner;
                pts[K].DCut = pts[first].DCut;
            }
            if (options.RingTotals)
                finishRing();
        };

        while (cur < n) {
            const size_t K = cur;
            BoundaryPoint& k = pts[K];
            rebuildLitera(k);
            if (polygonParcel || k.Number != firstNumber) {
                const double h = std::hypot(k.X - pts[P].X, k.Y - pts[P].Y);
                const double len = Round2(h);
                C += len;
                k.LenLine = len;
                const double space = std::hypot(h, k.Z - pts[P].Z);
                k.Flag = (space == 0 || h / space < kSteep) ? QStringLiteral("Y") : QStringLiteral("");
                pts[P].DCut = VlmFunctions::DirectionAngle(pts[P].X, pts[P].Y, k.X, k.Y);
            }
            if (polygonParcel && Q) {
                const BoundaryPoint& q = pts[*Q];
                const BoundaryPoint& p = pts[P];
                S1 += (long double)p.X * ((long double)k.Y - q.Y);
                S2 += (long double)p.Y * ((long double)q.X - k.X);
                pts[P].CutIn = CornerAngle(k.X, k.Y, p.X, p.Y, q.X, q.Y);
            }
            if (!polygonParcel && options.Buffers && pointType > 0) {
                const auto it = options.Buffers->find(pointType);
                if (it != options.Buffers->end())
                    S1 += partCount < 2 ? it->second : it->second / partCount;
            }
            Q = P;
            P = K;
            ++ringPoints;
            places.add(k.X, k.Y);
            t.XMin = std::min(t.XMin, k.X);
            t.XMax = std::max(t.XMax, k.X);
            t.YMin = std::min(t.YMin, k.Y);
            t.YMax = std::max(t.YMax, k.Y);
            xMin = std::min(xMin, k.X);
            xMax = std::max(xMax, k.X);
            yMin = std::min(yMin, k.Y);
            yMax = std::max(yMax, k.Y);
            if (k.ID_TypePoint) {
                pointType = *k.ID_TypePoint;
                partCount = k.Part;
            }
            ++cur;
            if (cur < n && k.Number == firstNumber) {
                closeRing(K);
                // The next point D begins a new ring.
                const size_t D = cur;
                P = D;
                Q.reset();
                first = D;
                firstNumber = pts[D].Number;
                pts[D].LenLine.reset();
                pts[D].CutIn.reset();
                pts[D].DCut.reset();
                rebuildLitera(pts[D]);
                if (rings)
                    rings->PartStarts.push_back(pointIndex + int32_t(D));
                if (options.RingTotals) {
                    S1 = S2 = C = 0;
                    xMin = xMax = pts[D].X;
                    yMin = yMax = pts[D].Y;
                    pointType = pts[D].ID_TypePoint.value_or(0);
                    partCount = pts[D].Part;
                }
                ringPoints = 1;
                ringS1 = S1;
                ringS2 = S2;
                places = RingPlaces();
                places.add(pts[D].X, pts[D].Y);
                ++cur;
                R = cur < n ? cur : n - 1;
            }
        }
        closeRing(P);
        if (closeLast)
            pts.pop_back();
        pointIndex += int32_t(typed);
        contour.Written = true;
        if (!options.RingTotals) {
            if (polygonParcel) {
                S1 /= 2;
                S2 /= 2;
            }
            contour.Area = double(S1);
            contour.Perimetr = double(C);
            contour.XMin = xMin;
            contour.YMin = yMin;
            contour.XMax = xMax;
            contour.YMax = yMax;
            A1 += S1;
            A2 += S2;
            Ltotal += C;
        }
        contour.XCenter = contour.XMin + (contour.XMax - contour.XMin) / 2;
        contour.YCenter = contour.YMin + (contour.YMax - contour.YMin) / 2;
    }

    if (A1 != 0 || A2 != 0) {
        t.Write = true;
        t.Area = RoundByPrecision(double(std::fabs(A1)), ParcelArea, 0, settings);
        t.Area_Control = RoundByPrecision(double(std::fabs(A2)), ParcelArea, 0, settings);
        t.Perimetr = Round2(double(Ltotal));
        t.XCenter = t.XMin + (t.XMax - t.XMin) / 2;
        t.YCenter = t.YMin + (t.YMax - t.YMin) / 2;
    }
    return t;
}
} // namespace Geometry
