#include "geometry/BoundaryRecalc.h"

#include "common/VlmFunctionsGeodesy.h"
#include "geometry/RingClosure.h"

#include <algorithm>
#include <cmath>

namespace Geometry {
namespace {
void rebuildLitera(BoundaryPoint& p) {
    p.Litera = p.VectorLiteras.join(QString()).left(5);
}

// The cosine of 30 degrees: a segment steeper than that is marked.
constexpr double kSteep = 0.866025404;
} // namespace

double CornerAngle(double nextX, double nextY, double pX, double pY, double prevX, double prevY) {
    // The angle between the lines Next -> P and Prev -> P, -180 to 180.
    // Sides along the axes take their exact directions, a side of no length
    // the direction 0; a side from (0, 0) is a side like any other.
    const long double A = VlmFunctions::SideDirection(nextX, nextY, pX, pY);
    const long double B = VlmFunctions::SideDirection(prevX, prevY, pX, pY);
    const long double C = B > 180 ? B - 180 : B + 180;
    double a = double((A <= C ? C - A : C + 360.0L - A) - 180.0L);
    if (a < 0)
        a += 360;
    return a;
}

BoundaryWalk::BoundaryWalk(bool polygonParcel, const BoundaryOptions& options, BoundaryRings* rings)
    : m_polygon(polygonParcel), m_options(options), m_rings(rings) {}

BoundaryPoint& BoundaryWalk::at(size_t index) {
    if (m_first && m_first->index == index)
        return m_first->point;
    return m_prev->point;
}

// Hands the previous point, or the ring's first point, over to the sink:
// no later point changes it. The closing point of an open last ring is no
// stored point and goes to no one.
void BoundaryWalk::takePrev() {
    if (m_prev && m_prev->index < m_count)
        m_sink(m_prev->index, m_prev->point);
    m_prev.reset();
}

void BoundaryWalk::takeFirst() {
    if (m_first)
        m_sink(m_first->index, m_first->point);
    m_first.reset();
}

void BoundaryWalk::BeginContour(Sink sink) {
    m_sink = std::move(sink);
    m_count = 0;
    m_first.reset();
    m_prev.reset();
    m_ringEndsAtP = false;
    m_measures = BoundaryContour();
}

void BoundaryWalk::Add(BoundaryPoint point) {
    if (m_count == 0) {
        ++m_count;
        // The contour's first point begins its first ring.
        m_S1 = m_S2 = m_C = 0;
        m_ringS1 = m_ringS2 = 0;
        m_places = RingPlaces();
        m_places.add(point.X, point.Y);
        m_xMin = m_xMax = point.X;
        m_yMin = m_yMax = point.Y;
        if (!m_parcelExtentSet) {
            m_totals.XMin = m_totals.XMax = point.X;
            m_totals.YMin = m_totals.YMax = point.Y;
            m_parcelExtentSet = true;
        }
        point.LenLine.reset();
        point.CutIn.reset();
        point.DCut.reset();
        rebuildLitera(point);
        if (m_rings)
            m_rings->PartStarts.push_back(m_pointIndex);
        m_pointType = point.ID_TypePoint.value_or(0);
        m_partCount = point.Part;
        m_firstNumber = point.Number;
        m_walked.push_back({});
        if (m_polygon)
            m_walked.back().rings.push_back({{point.X, point.Y}});
        m_first = Slot{0, std::move(point)};
        m_P = 0;
        m_hasQ = false;
        m_hasR = false;
        m_ringPoints = 1;
        return;
    }
    ++m_count;
    if (m_ringEndsAtP) {
        // The point after the one that ends a ring begins the next ring.
        closeRing();
        startRing(std::move(point));
        return;
    }
    step(std::move(point));
}

void BoundaryWalk::startRing(BoundaryPoint d) {
    const size_t D = m_count - 1;
    takePrev();
    takeFirst();
    m_ringEndsAtP = false;
    m_hasQ = false;
    m_hasR = false;
    m_firstNumber = d.Number;
    d.LenLine.reset();
    d.CutIn.reset();
    d.DCut.reset();
    rebuildLitera(d);
    if (m_rings)
        m_rings->PartStarts.push_back(m_pointIndex + int32_t(D));
    // The point type in force starts afresh with the ring; its first point
    // counts in the extent through its closing point.
    m_pointType = d.ID_TypePoint.value_or(0);
    m_partCount = d.Part;
    m_ringPoints = 1;
    m_ringS1 = m_S1;
    m_ringS2 = m_S2;
    m_places = RingPlaces();
    m_places.add(d.X, d.Y);
    if (m_polygon)
        m_walked.back().rings.push_back({{d.X, d.Y}});
    m_first = Slot{D, std::move(d)};
    m_P = D;
}

// Point K after P (and Q) of the ring.
void BoundaryWalk::step(BoundaryPoint k) {
    const size_t K = m_count - 1;
    if (!m_hasR) {
        m_rX = k.X;
        m_rY = k.Y;
        m_hasR = true;
    }
    BoundaryPoint& p = at(m_P);
    rebuildLitera(k);
    if (m_polygon || k.Number != m_firstNumber) {
        const double h = std::hypot(k.X - p.X, k.Y - p.Y);
        const double len = Round2(h);
        m_C += len;
        k.LenLine = len;
        const double space = std::hypot(h, k.Z - p.Z);
        k.Flag = (space == 0 || h / space < kSteep) ? QStringLiteral("Y") : QStringLiteral("");
        p.DCut = VlmFunctions::DirectionAngle(p.X, p.Y, k.X, k.Y);
    }
    if (m_polygon && m_hasQ) {
        m_S1 += (long double)p.X * ((long double)k.Y - m_qY);
        m_S2 += (long double)p.Y * ((long double)m_qX - k.X);
        p.CutIn = CornerAngle(k.X, k.Y, p.X, p.Y, m_qX, m_qY);
    }
    if (!m_polygon && m_options.Buffers && m_pointType > 0) {
        const auto it = m_options.Buffers->find(m_pointType);
        if (it != m_options.Buffers->end())
            m_S1 += m_partCount < 2 ? it->second : it->second / m_partCount;
    }
    m_hasQ = true;
    m_qX = p.X;
    m_qY = p.Y;
    // P is final now unless it is the ring's first point.
    takePrev();
    ++m_ringPoints;
    m_places.add(k.X, k.Y);
    if (m_polygon)
        m_walked.back().rings.back().push_back({k.X, k.Y});
    m_totals.XMin = std::min(m_totals.XMin, k.X);
    m_totals.XMax = std::max(m_totals.XMax, k.X);
    m_totals.YMin = std::min(m_totals.YMin, k.Y);
    m_totals.YMax = std::max(m_totals.YMax, k.Y);
    m_xMin = std::min(m_xMin, k.X);
    m_xMax = std::max(m_xMax, k.X);
    m_yMin = std::min(m_yMin, k.Y);
    m_yMax = std::max(m_yMax, k.Y);
    if (k.ID_TypePoint) {
        m_pointType = *k.ID_TypePoint;
        m_partCount = k.Part;
    }
    m_ringEndsAtP = k.Number == m_firstNumber;
    m_P = K;
    m_prev = Slot{K, std::move(k)};
}

// The ring's entry: its own signed area, less the previous ring's.
void BoundaryWalk::recordRing() {
    if (!m_rings)
        return;
    const long double half = (m_S1 - m_ringS1) / 2;
    m_rings->Entries.push_back(double(m_rings->Entries.empty() ? half : half - m_previousHalf));
    m_previousHalf = half;
}

// The ring ends at P.
void BoundaryWalk::closeRing() {
    // A ring of a single point has no segment to close.
    if (m_polygon && m_ringPoints >= 2) {
        const double qX = m_hasQ ? m_qX : 0, qY = m_hasQ ? m_qY : 0;
        BoundaryPoint& k = at(m_P);
        BoundaryPoint& first = at(m_first->index);
        if (m_places.encloses()) {
            m_S1 += (long double)k.X * ((long double)m_rY - qY);
            m_S2 += (long double)k.Y * ((long double)qX - m_rX);
        } else {
            m_S1 = m_ringS1;
            m_S2 = m_ringS2;
        }
        const double corner = CornerAngle(m_rX, m_rY, k.X, k.Y, qX, qY);
        k.CutIn = corner;
        first.CutIn = corner;
        k.DCut = first.DCut;
    }
    recordRing();
}

void BoundaryWalk::EndContour(BoundaryContour& contour) {
    const size_t typed = m_count;
    if (typed == 0)
        return;
    if (!m_hasR) {
        // The ring's second point is the last point when there is no other.
        const BoundaryPoint& last = at(m_P);
        m_rX = last.X;
        m_rY = last.Y;
    }
    // An open last ring is walked with its closing point added: its first
    // point's number and place, handed to no one. The closing side's length
    // goes to the ring's first point, which has no incoming side of its own.
    const BoundaryPoint& first = m_first->point;
    const BoundaryPoint& last = at(m_P);
    if (m_polygon && typed >= 3 && !m_ringEndsAtP && last.Number != first.Number &&
        !(last.X == first.X && last.Y == first.Y) && m_places.encloses()) {
        BoundaryPoint closing;
        closing.Number = first.Number;
        closing.X = first.X;
        closing.Y = first.Y;
        closing.Z = first.Z;
        ++m_count;
        step(std::move(closing));
        --m_count;
        m_first->point.LenLine = m_prev->point.LenLine;
    }
    closeRing();
    takePrev();
    takeFirst();
    m_pointIndex += int32_t(typed);
    m_measures.Written = true;
    // The rings were summed with their signs: a cut-out drawn against the
    // outer ring's direction subtracts before any absolute value is taken.
    m_walked.back().S1 = m_polygon ? m_S1 / 2 : m_S1;
    m_walked.back().S2 = m_polygon ? m_S2 / 2 : m_S2;
    if (m_options.AreaAbsolute) {
        m_S1 = std::fabs(m_S1);
        m_S2 = std::fabs(m_S2);
    }
    if (m_polygon) {
        m_S1 /= 2;
        m_S2 /= 2;
    }
    m_measures.Area = double(m_S1);
    m_measures.Perimetr = double(m_C);
    m_measures.XMin = m_xMin;
    m_measures.YMin = m_yMin;
    m_measures.XMax = m_xMax;
    m_measures.YMax = m_yMax;
    m_Ltotal += m_C;
    m_measures.XCenter = m_measures.XMin + (m_measures.XMax - m_measures.XMin) / 2;
    m_measures.YCenter = m_measures.YMin + (m_measures.YMax - m_measures.YMin) / 2;
    contour.Written = true;
    contour.Area = m_measures.Area;
    contour.Perimetr = m_measures.Perimetr;
    contour.XMin = m_measures.XMin;
    contour.YMin = m_measures.YMin;
    contour.XMax = m_measures.XMax;
    contour.YMax = m_measures.YMax;
    contour.XCenter = m_measures.XCenter;
    contour.YCenter = m_measures.YCenter;
    m_count = 0;
}

ParcelTotals BoundaryWalk::Finish(const PrecisionSettings& settings) {
    ParcelTotals t = m_totals;
    const size_t count = m_walked.size();
    // The rings of all contours nested together decide which contours are
    // cut-outs of others (ContourGroups); lines and points have none.
    std::vector<PlaceRing> rings;
    std::vector<size_t> ringContour;
    for (size_t i = 0; i < count; ++i)
        for (PlaceRing& ring : m_walked[i].rings) {
            rings.push_back(std::move(ring));
            ringContour.push_back(i);
        }
    const std::vector<size_t> groups = ContourGroups(rings, ringContour, count);
    std::vector<long double> a1(count), a2(count);
    for (size_t i = 0; i < count; ++i) {
        a1[i] = m_walked[i].S1;
        a2[i] = m_walked[i].S2;
    }
    const long double A1 = NestedAreaSum(groups, a1);
    const long double A2 = NestedAreaSum(groups, a2);
    if (A1 != 0 || A2 != 0) {
        t.Write = true;
        t.Area = RoundByPrecision(double(A1), ParcelArea, 0, settings);
        t.Area_Control = RoundByPrecision(double(A2), ParcelArea, 0, settings);
        t.Perimetr = Round2(double(m_Ltotal));
        t.XCenter = t.XMin + (t.XMax - t.XMin) / 2;
        t.YCenter = t.YMin + (t.YMax - t.YMin) / 2;
    }
    return t;
}

ParcelTotals RecalcBoundaryContours(std::vector<BoundaryContour>& contours, bool polygonParcel,
                                    const PrecisionSettings& settings, const BoundaryOptions& options,
                                    BoundaryRings* rings) {
    BoundaryWalk walk(polygonParcel, options, rings);
    for (BoundaryContour& contour : contours) {
        std::vector<BoundaryPoint>& pts = contour.Points;
        walk.BeginContour([&pts](size_t i, BoundaryPoint& p) { pts[i] = std::move(p); });
        for (BoundaryPoint& p : pts)
            walk.Add(std::move(p));
        walk.EndContour(contour);
    }
    return walk.Finish(settings);
}
} // namespace Geometry
