// Adjustment by least squares: a single traverse by correlates (mode 6) and
// a whole system of traverses by the parametric method.
#include "common/PrecisionRounding.h"
#include "common/VlmFunctionsGeodesy.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "geodesy/traverse/CalcGeodeticProject.h"
#include "platform/dialogs/Prompt.h"

#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <numeric>
#include <suitesparse/amd.h>

using namespace GeodeticRows;
using VlmTypes::TMapObject;
using VlmTypes::TMapStation;

namespace {

// An observation of the system adjustment: a side, an angle or a given
// first direction. Points are numbered once: an unknown by its index, a
// fixed point as -1 - its row.
enum Kind { Side, Angle, Azimuth };
struct Obs {
    Kind kind;
    int from, at, to; // from-at-to for an angle, at-to otherwise
    double value;     // metres or radians
    double sigma;
    int station = -1, traverse = -1; // the angle's station
};

// Gauss-Newton steps of the system adjustment at the most, and a step (in
// metres) beyond which the iteration has run off.
constexpr int kMaxSystemSteps = 30;
constexpr double kRunOff = 1e7;

// Millimetres of displacement per second of arc and metre of distance.
constexpr double kRho = 206.2648;
constexpr double kSecondsPerRadian = 206264.80624709636;

double round2(double v) {
    if (!std::isfinite(v))
        return 0;
    return Precision::RoundByPrecision(v, Precision::AnyDecimals, 2, Precision::PrecisionSettings{});
}

double wrapPi(double a) {
    while (a > M_PI)
        a -= 2 * M_PI;
    while (a <= -M_PI)
        a += 2 * M_PI;
    return a;
}

// Direction from P1 to P2 in radians, from +X towards +Y.
double direction(double x1, double y1, double x2, double y2) {
    return std::atan2(y2 - y1, x2 - x1);
}

// The pattern of the normal matrix N = AᵀPA of the system adjustment: its
// upper triangle by columns, each point's X and Y next to each other. The
// points are renumbered once a run by approximate minimum degree
// (SuiteSparse AMD) on the graph of points observed together, so that the
// factor stays sparse and is factorized in the matrix's own order; every
// iteration then adds its products into the same entries instead of sorting
// a list of them again. Its buffers are kept from one run to the next.
struct NormalPattern {
    Eigen::SparseMatrix<double> matrix;
    std::vector<int> rank; // the new number of each point
    // Points observed together with each point (adjacency by points,
    // without the point itself).
    std::vector<int> start, adjacent;
    // The ordering's working memory.
    std::vector<int> iw, pe, len, nv, next, last, head, elen, degree, w;
    std::vector<int> lower;

    void build(const std::vector<Obs>& obs, int points) {
        // The graph of points, both ways.
        start.assign(size_t(points) + 1, 0);
        forEachPair(obs, [&](int a, int b) {
            ++start[size_t(a) + 1];
            ++start[size_t(b) + 1];
        });
        for (int u = 0; u < points; ++u)
            start[size_t(u) + 1] += start[size_t(u)];
        adjacent.resize(size_t(start[size_t(points)]));
        {
            std::vector<int>& fill = next; // borrowed before the ordering
            fill.assign(start.begin(), start.end() - 1);
            forEachPair(obs, [&](int a, int b) {
                adjacent[size_t(fill[size_t(a)]++)] = b;
                adjacent[size_t(fill[size_t(b)]++)] = a;
            });
        }
        // Sorted and each neighbour once.
        int out = 0;
        for (int u = 0; u < points; ++u) {
            const auto from = adjacent.begin() + start[size_t(u)],
                       to = adjacent.begin() + start[size_t(u) + 1];
            std::sort(from, to);
            const int begin = out;
            for (auto it = from; it != to; ++it)
                if (it == from || *it != *(it - 1))
                    adjacent[size_t(out++)] = *it;
            start[size_t(u)] = begin;
        }
        start[size_t(points)] = out;
        adjacent.resize(size_t(out));
        order(points);

        // The upper triangle in the new order: column 2q holds the rows
        // 2r, 2r + 1 of every neighbour r < q, then 2q; column 2q + 1 the
        // same rows, then 2q and 2q + 1.
        const int dim = 2 * points;
        matrix.resize(dim, dim);
        matrix.resizeNonZeros(Eigen::Index(2 * out + 3 * points));
        int* outer = matrix.outerIndexPtr();
        int* inner = matrix.innerIndexPtr();
        outer[0] = 0;
        int size = 0;
        for (int q = 0; q < points; ++q) {
            const int u = last[size_t(q)];
            lower.clear();
            for (int k = start[size_t(u)]; k < start[size_t(u) + 1]; ++k)
                if (rank[size_t(adjacent[size_t(k)])] < q)
                    lower.push_back(rank[size_t(adjacent[size_t(k)])]);
            std::sort(lower.begin(), lower.end());
            for (int c = 0; c < 2; ++c) {
                for (int r : lower) {
                    inner[size++] = 2 * r;
                    inner[size++] = 2 * r + 1;
                }
                inner[size++] = 2 * q;
                if (c == 1)
                    inner[size++] = 2 * q + 1;
                outer[2 * q + c + 1] = size;
            }
        }
        clearValues();
    }

    // rank by approximate minimum degree on the graph: amd_2 works on a
    // copy of it with room to grow, as its documentation asks, and leaves
    // the points in their new order in last. A point observed with very
    // many others (a node of dozens of traverses) it puts at the end.
    void order(int points) {
        rank.resize(size_t(points));
        if (points == 0)
            return;
        const int nz = start[size_t(points)];
        const int iwlen = nz + nz / 5 + 2 * points + 1;
        iw.resize(size_t(iwlen));
        std::copy(adjacent.begin(), adjacent.end(), iw.begin());
        pe.assign(start.begin(), start.end() - 1);
        len.resize(size_t(points));
        for (int u = 0; u < points; ++u)
            len[size_t(u)] = start[size_t(u) + 1] - start[size_t(u)];
        for (std::vector<int>* v : {&nv, &next, &last, &head, &elen, &degree, &w})
            v->resize(size_t(points));
        amd_2(points, pe.data(), iw.data(), len.data(), iwlen, nz, nv.data(), next.data(), last.data(),
              head.data(), elen.data(), degree.data(), w.data(), nullptr, nullptr);
        for (int k = 0; k < points; ++k)
            rank[size_t(last[size_t(k)])] = k;
    }

    void clearValues() { std::fill_n(matrix.valuePtr(), matrix.nonZeros(), 0.0); }

    // Adds the block of points a <= b: (wgxa, wgya)ᵀ · (gxb, gyb).
    void addBlock(int a, int b, double wgxa, double wgya, double gxb, double gyb) {
        const int* outer = matrix.outerIndexPtr();
        const int* inner = matrix.innerIndexPtr();
        double* v = matrix.valuePtr();
        const int c0 = outer[2 * b], c1 = outer[2 * b + 1], c2 = outer[2 * b + 2];
        if (a == b) {
            v[c1 - 1] += wgxa * gxb; // (2b, 2b)
            v[c2 - 2] += wgxa * gyb; // (2b, 2b + 1)
            v[c2 - 1] += wgya * gyb; // (2b + 1, 2b + 1)
            return;
        }
        const int k = int(std::lower_bound(inner + c0, inner + c1, 2 * a) - inner);
        v[k] += wgxa * gxb;               // (2a, 2b)
        v[k + 1] += wgya * gxb;           // (2a + 1, 2b)
        v[k + c1 - c0] += wgxa * gyb;     // (2a, 2b + 1)
        v[k + c1 - c0 + 1] += wgya * gyb; // (2a + 1, 2b + 1)
    }

private:
    // Each pair of distinct unknown points of an observation.
    template <class F> static void forEachPair(const std::vector<Obs>& obs, F f) {
        for (const Obs& o : obs) {
            const int pts[3] = {o.at, o.to, o.kind == Angle ? o.from : -1};
            for (int i = 0; i < 3; ++i)
                for (int j = i + 1; j < 3; ++j)
                    if (pts[i] >= 0 && pts[j] >= 0 && pts[i] != pts[j])
                        f(pts[i], pts[j]);
        }
    }
};

// The sparse LDLᵀ factorization of the normal matrix, whose points come in
// the pattern's order already. Its pattern is analysed once a run as the
// matrix stands: the solver's own analysis would copy the matrix twice
// (once whole, once as its upper triangle) for an ordering that keeps it.
class Solver
    : public Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Upper, Eigen::NaturalOrdering<int>> {
public:
    void analyzeOrdered(const Eigen::SparseMatrix<double>& upper) {
        m_P.resize(0);
        m_Pinv.resize(0);
        analyzePattern_preordered(upper, true);
    }
};

// A station not reached by the raw computation.
constexpr int kNoPoint = std::numeric_limits<int>::min();

// One observation linearised: its misclosure f and its gradient by the X
// and Y of each of its unknown points (each once).
struct Linearised {
    int pt[3] = {};
    double gx[3] = {}, gy[3] = {};
    int count = 0;
    double f = 0;
    void add(int u, double dgx, double dgy) {
        if (u < 0)
            return;
        for (int k = 0; k < count; ++k)
            if (pt[k] == u) {
                gx[k] += dgx;
                gy[k] += dgy;
                return;
            }
        pt[count] = u;
        gx[count] = dgx;
        gy[count++] = dgy;
    }
};

} // namespace

// The system adjustment's working memory, kept from one run to the next:
// its observations, the normal matrix refilled by each iteration, the
// right-hand side and the solver's factor. A computation run again (the
// window's command pressed again) touches memory it already has instead of
// fresh pages, whose first writes would cost more than the arithmetic.
struct CalcGeodeticData::SystemWorkspace {
    std::vector<Obs> obs;
    NormalPattern pattern;
    Eigen::VectorXd rhs, dx;
    Solver solver;
};

void CalcGeodeticData::adjustSingleRigorous() {
    Project& p = *m_project;
    if (TraverseModel.isEmpty())
        return;
    TMapObject& t = TraverseModel[0];
    QVector<TMapStation>& st = t.Stations;
    const int n = int(st.size());
    if (p.SError == 0)
        throw NotAdjusted{QStringLiteral("не задана средняя ошибка измерения углов")};
    const FixedPoint* closing =
        (t.EndIndex > 0 && t.EndIndex < n) ? p.fixedPoint(st[t.EndIndex].Name) : nullptr;
    if (!closing)
        throw NotAdjusted{QStringLiteral("не найден конечный твёрдый пункт хода")};

    // The angular misclosure from the direction at the closing point.
    double r = st[t.EndIndex].Dcut, q = 0;
    if (t.EndIndex > 1)
        q = closing->Dcut();
    if (t.EndIndex == n - 1 && nameKey(st[t.StartIndex].Name) == nameKey(st[t.EndIndex].Name)) {
        // A closed traverse: back at its start.
        const int e = t.EndIndex;
        q = st[0].Dcut;
        r = TBLeft ? st[e - 1].Dcut + 180 - st[e].Lcut : st[e].Lcut + st[e - 1].Dcut - 180;
        if (r > 360)
            r -= 360;
        else if (r < 0)
            r += 360;
    }
    fixedPointMessage(0);
    t.TheoreticalSum = within(q, r, 90, 180);
    t.AngleSum = r;
    t.AngleMisclosure = r - t.TheoreticalSum;
    if (TBLeft)
        t.AngleMisclosure = -t.AngleMisclosure;
    t.AnglePermissible = std::sqrt(double(t.AngleCount)) / 60.0;
    angleMessage(0);

    // The linear misclosures, computed less known.
    double dx0 = 0, dy0 = 0;
    if (n > 1)
        if (const FixedPoint* a = p.fixedPoint(st[t.StartIndex].Name)) {
            dx0 = closing->X - a->X;
            dy0 = closing->Y - a->Y;
        }
    t.MisclosureX = t.SumDX - dx0;
    t.MisclosureY = t.SumDY - dy0;
    t.LinearMisclosure = std::hypot(t.MisclosureX, t.MisclosureY);
    t.RelativeDenominator = t.LinearMisclosure == 0 ? 0 : t.LengthSum / t.LinearMisclosure;

    // Observation rows: the angles first, then the sides. An angle row's b
    // and c are the changes of the closing point's Y and X in millimetres a
    // second of that angle makes under the traverse's rule.
    struct Row {
        int station;
        bool side;
        double a, b, c, q;
    };
    std::vector<Row> rows;
    const double sign = TBLeft ? -1 : 1;
    // Only a measured angle is an observation: a station without one (the
    // first station of a closed traverse, its direction given) has no row.
    for (int i = t.StartIndex; i <= t.EndIndex; ++i)
        if (st[i].Lcut != 0 || (i > 0 && i < n - 1))
            rows.push_back({i, false, 1, sign * (closing->X - st[i].X) / kRho,
                            -sign * (closing->Y - st[i].Y) / kRho, 1});
    for (int i = t.StartIndex; i <= t.EndIndex; ++i) {
        if (st[i].L == 0 || p.MError == 0)
            continue;
        const double alpha = st[i].Dcut * M_PI / 180.0;
        const double ms = st[i].L / p.MError * 1000;
        rows.push_back({i, true, 0, std::sin(alpha), std::cos(alpha), ms * ms / (p.SError * p.SError)});
    }
    double N[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (const Row& row : rows) {
        const double v[3] = {row.a, row.b, row.c};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                N[i][j] += row.q * v[i] * v[j];
    }
    double w[3] = {t.AngleMisclosure * 3600, t.MisclosureY * 1000, t.MisclosureX * 1000};
    // N·k + w = 0 by elimination with partial pivoting.
    double m[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = N[i][j];
        m[i][3] = -w[i];
    }
    double scale = 0;
    for (auto& rowN : N)
        for (double x : rowN)
            scale = std::max(scale, std::fabs(x));
    for (int col = 0; col < 3; ++col) {
        int piv = col;
        for (int i = col + 1; i < 3; ++i)
            if (std::fabs(m[i][col]) > std::fabs(m[piv][col]))
                piv = i;
        if (std::fabs(m[piv][col]) <= 1e-12 * std::max(scale, 1.0))
            throw NotAdjusted{QStringLiteral("система нормальных уравнений вырождена")};
        std::swap(m[piv], m[col]);
        for (int i = col + 1; i < 3; ++i) {
            const double f = m[i][col] / m[col][col];
            for (int j = col; j < 4; ++j)
                m[i][j] -= f * m[col][j];
        }
    }
    double k[3];
    for (int i = 2; i >= 0; --i) {
        double s = m[i][3];
        for (int j = i + 1; j < 3; ++j)
            s -= m[i][j] * k[j];
        k[i] = s / m[i][i];
    }
    for (const Row& row : rows) {
        const double v = row.q * (row.a * k[0] + row.b * k[1] + row.c * k[2]);
        if (!row.side) {
            st[row.station].EdLcut = round2(v);
        } else if (row.station + 1 < n) {
            const double alpha = st[row.station].Dcut * M_PI / 180.0;
            st[row.station + 1].EdX = round2(std::cos(alpha) * v / 10);
            st[row.station + 1].EdY = round2(std::sin(alpha) * v / 10);
        }
    }
    SaveTraverseMisclosures(0, 1);
    SaveTraverseMisclosures(0, 2);
}

// The unknown points of the system adjustment: a fixed point by its name,
// every other name one unknown pair, with where each station of the
// traverse model stands among them.
struct CalcGeodeticData::SystemPoints {
    explicit SystemPoints(const Project& p) : project(p) {}
    const Project& project;
    QHash<QString, int> unknownOf; // by name key
    std::vector<double> x;         // X, Y of each unknown, from the raw computation
    std::vector<QString> name;     // of each unknown point
    // Each station of the model, one after another: its fixed point as
    // -1 - its row, its unknown point, or kNoPoint when not reached here.
    std::vector<int> pointAt;

    int unknowns() const { return int(name.size()); }

    // The unknown of a name key, made at the station's raw coordinates when
    // first met; one still at 0, 0 takes them from a later station.
    int unknownFor(const QString& key, const TMapStation& s) {
        auto it = unknownOf.constFind(key);
        if (it != unknownOf.constEnd()) {
            if (x[size_t(2 * *it)] == 0 && x[size_t(2 * *it + 1)] == 0) {
                x[size_t(2 * *it)] = s.X;
                x[size_t(2 * *it + 1)] = s.Y;
            }
            return *it;
        }
        const int u = int(name.size());
        unknownOf.insert(key, u);
        name.push_back(key);
        x.push_back(s.X);
        x.push_back(s.Y);
        return u;
    }

    // The coordinates of a point id, and its unknown (-1 for a fixed point).
    void coord(int id, double& px, double& py, int& u) const {
        if (id < 0) {
            const FixedPoint& f = project.fixed[size_t(-1 - id)];
            px = f.X;
            py = f.Y;
            u = -1;
        } else {
            u = id;
            px = x[size_t(2 * u)];
            py = x[size_t(2 * u + 1)];
        }
    }

    // The observation's misclosure at the current coordinates and its
    // gradient by the X and Y of its unknown points. Angles to the right
    // unless left.
    Linearised linearise(const Obs& o, bool left) const {
        Linearised l;
        double xa, ya, xb, yb;
        int ua, ub;
        coord(o.at, xa, ya, ua);
        coord(o.to, xb, yb, ub);
        const double dx = xb - xa, dy = yb - ya, d2 = dx * dx + dy * dy;
        if (o.kind == Side) {
            const double dist = std::sqrt(d2);
            l.f = o.value - dist;
            l.add(ua, -dx / dist, -dy / dist);
            l.add(ub, dx / dist, dy / dist);
        } else if (o.kind == Azimuth) {
            l.f = wrapPi(o.value - std::atan2(dy, dx));
            l.add(ua, dy / d2, -dx / d2);
            l.add(ub, -dy / d2, dx / d2);
        } else {
            double xp, yp;
            int up;
            coord(o.from, xp, yp, up);
            const double px = xp - xa, py = yp - ya, p2 = px * px + py * py;
            // Angles to the right: back direction less forward one; to the left the reverse.
            const double s = left ? 1 : -1;
            const double computed = s * (std::atan2(py, px) - std::atan2(dy, dx));
            l.f = wrapPi(o.value - computed);
            // d(back)/d(at) = (py, -px)/p2, d(back)/d(from) = (-py, px)/p2.
            l.add(up, s * (-py / p2), s * (px / p2));
            l.add(ub, -s * (-dy / d2), -s * (dx / d2));
            l.add(ua, s * (py / p2 - dy / d2), s * (-px / p2 + dx / d2));
        }
        return l;
    }
};

void CalcGeodeticData::AdjustSystemRigorous() {
    Project& p = *m_project;
    // The approximations reach every traverse connected to a fixed point,
    // whatever the order of their numbers; one that stays unreached would
    // silently drop out of the system.
    computeReachingAllTraverses(0, 0, 0);
    requireComputedStart(NotAdjusted{}.heading);
    showSystemConditionCount();
    if (p.SError == 0)
        throw NotAdjusted{QStringLiteral("не задана средняя ошибка измерения углов")};
    if (p.MError == 0)
        throw NotAdjusted{QStringLiteral("не задана относительная ошибка измерения линий")};

    SystemPoints points(p);
    collectSystemObservations(points);
    if (points.unknowns() == 0)
        return;
    requireFixedPointInEveryPart(points);
    m_solveMs = 0;
    const auto ordering = std::chrono::steady_clock::now();
    orderSystemUnknowns(points);
    m_solveMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ordering).count();
    solveSystem(points);
    const Targets targets = systemTargets(points);
    writeAdjustedAngles(points);
    m_targets = &targets;
    try {
        computeReachingAllTraverses(1, 1, 1);
    } catch (...) {
        m_targets = nullptr;
        throw;
    }
    m_targets = nullptr;
}

void CalcGeodeticData::showSystemConditionCount() const {
    const Project& p = *m_project;
    // The count of the system's conditions shown before the adjustment: three
    // for each fixed end (a traverse's fixed start, its fixed end with a
    // direction) beyond the first.
    int d = 0;
    for (const TMapObject& t : TraverseModel) {
        const int n = int(t.Stations.size());
        if (t.StartIndex < n && p.fixedPoint(t.Stations[t.StartIndex].Name))
            ++d;
        // A closing point with a direction: a direction of its own, or an
        // orientation point that gives it one (due north is 0).
        if (t.StartIndex < t.EndIndex && t.EndIndex < n)
            if (const FixedPoint* f = p.fixedPoint(t.Stations[t.EndIndex].Name);
                f && (f->Dcut() != 0 || (!f->NSubPoint.trimmed().isEmpty() && p.fixedPoint(f->NSubPoint))))
                ++d;
    }
    Prompt::information(QString::number((d - 1) * 3));
}

// Observations: sides, angles and given first directions, traverse by
// traverse; the unknown points as the stations name them. A station the
// raw computation did not reach (a point sighted at a node or at a closing
// fixed point, whose coordinates another traverse gives) is the point of
// its name when one was reached anywhere in the system, so the angle
// measured onto it is kept.
void CalcGeodeticData::collectSystemObservations(SystemPoints& points) {
    const Project& p = *m_project;
    if (!m_system)
        m_system = std::make_shared<SystemWorkspace>();
    std::vector<Obs>& obs = m_system->obs;
    obs.clear();
    const double sigmaAngle = p.SError / kSecondsPerRadian;
    // Each station of the model, one after another: its point id, whether
    // it is a fixed point, whether the raw computation reached it, its name key.
    const size_t total = p.stations.size();
    std::vector<int> id;
    std::vector<char> isFixed, reachedAt;
    std::vector<const QString*> keys;
    std::deque<QString> scratch; // the keys may point into it
    id.reserve(total);
    isFixed.reserve(total);
    reachedAt.reserve(total);
    keys.reserve(total);
    int next = 0; // the row the next station likely comes from
    points.pointAt.reserve(total);
    points.unknownOf.reserve(qsizetype(total));
    points.x.reserve(2 * total);
    points.name.reserve(total);
    std::vector<size_t> first; // each traverse's first station in the arrays above
    for (int ti = 0; ti < TraverseModel.size(); ++ti) {
        const QVector<TMapStation>& st = TraverseModel[ti].Stations;
        const int n = int(st.size());
        const size_t base = id.size();
        first.push_back(base);
        for (int i = 0; i < n; ++i) {
            const int row = stationRow(st[i], next);
            if (row >= 0)
                next = row + 1;
            scratch.emplace_back();
            keys.push_back(nullptr);
            const FixedPoint* f = stationFixed(st[i], row);
            isFixed.push_back(f != nullptr);
            id.push_back(f ? -1 - int(f - p.fixed.data()) : 0);
            reachedAt.push_back(false);
            keys.back() = &stationKey(st[i], row, scratch.back());
        }
        // A fixed point is known wherever it stands; another point where
        // the raw computation reached it.
        for (int i = 0; i < n; ++i) {
            const size_t k = base + size_t(i);
            reachedAt[k] = isFixed[k] || (!(i >= 3 && isFixed[k - 1]) &&
                                          (StationKnown(ti, i) || st[i].X != 0 || st[i].Y != 0));
            if (!isFixed[k] && reachedAt[k])
                id[k] = points.unknownFor(*keys[k], st[i]);
        }
    }
    first.push_back(id.size());
    // Stations not reached: the point of their name, when the system has one.
    std::vector<char> known(reachedAt.begin(), reachedAt.end());
    for (size_t k = 0; k < id.size(); ++k) {
        if (known[k])
            continue;
        auto it = points.unknownOf.constFind(*keys[k]);
        if (it != points.unknownOf.constEnd()) {
            id[k] = *it;
            known[k] = true;
        }
    }
    for (size_t k = 0; k < id.size(); ++k)
        points.pointAt.push_back(reachedAt[k] ? id[k] : kNoPoint);

    for (int ti = 0; ti < TraverseModel.size(); ++ti) {
        const QVector<TMapStation>& st = TraverseModel[ti].Stations;
        const int n = int(st.size());
        const size_t base = first[size_t(ti)];
        auto at = [&](int i) { return id[base + size_t(i)]; };
        auto has = [&](int i) { return known[base + size_t(i)] != 0; };
        auto same = [&](int a, int b) { return *keys[base + size_t(a)] == *keys[base + size_t(b)]; };
        for (int i = 0; i + 1 < n; ++i)
            if (st[i].L != 0 && reachedAt[base + size_t(i)] && reachedAt[base + size_t(i) + 1] &&
                !same(i, i + 1))
                obs.push_back({Side, 0, at(i), at(i + 1), st[i].L, st[i].L / p.MError});
        for (int i = 1; i + 1 < n; ++i)
            if (has(i - 1) && has(i) && has(i + 1) && !same(i - 1, i) && !same(i, i + 1))
                obs.push_back(
                    {Angle, at(i - 1), at(i), at(i + 1), st[i].Lcut * M_PI / 180.0, sigmaAngle, i, ti});
        // A closed loop back at its first point: the angle measured there,
        // from the last side to the first one, kept on the last station (or
        // on the first), closes the loop's directions.
        if (n > 3 && same(0, n - 1) && has(0) && has(1) && has(n - 2) && has(n - 1))
            for (int i : {n - 1, 0})
                if (st[i].Lcut != 0)
                    obs.push_back(
                        {Angle, at(n - 2), at(i), at(1), st[i].Lcut * M_PI / 180.0, sigmaAngle, i, ti});
        // The first side's given direction, unless two fixed points start the traverse.
        if (n > 1 && st[0].L != 0 && !isFixed[base + 1] && has(0) && has(1))
            obs.push_back({Azimuth, 0, at(0), at(1), st[0].Dcut * M_PI / 180.0, sigmaAngle});
    }
}

// Every part of the system must hold a fixed point.
void CalcGeodeticData::requireFixedPointInEveryPart(const SystemPoints& points) const {
    const int unknowns = points.unknowns();
    std::vector<int> parent(size_t(unknowns) + 1);
    std::iota(parent.begin(), parent.end(), 0);
    std::function<int(int)> root = [&](int a) {
        return parent[size_t(a)] == a ? a : parent[size_t(a)] = root(parent[size_t(a)]);
    };
    const int fixedNode = unknowns;
    auto node = [&](int id) { return id < 0 ? fixedNode : id; };
    for (const Obs& o : m_system->obs) {
        const int a = root(node(o.at)), b = root(node(o.to));
        parent[size_t(a)] = b;
        if (o.kind == Angle)
            parent[size_t(root(node(o.from)))] = root(b);
    }
    for (int u = 0; u < unknowns; ++u)
        if (root(u) != root(fixedNode))
            throw NotAdjusted{QStringLiteral("часть системы ходов не связана с твёрдыми пунктами (пункт %1)")
                                  .arg(points.name[size_t(u)])};
}

// The points renumbered in the order that keeps the factor sparse, and the
// normal matrix's pattern in that order (NormalPattern).
void CalcGeodeticData::orderSystemUnknowns(SystemPoints& points) {
    SystemWorkspace& ws = *m_system;
    const int unknowns = points.unknowns();
    ws.pattern.build(ws.obs, unknowns);
    const std::vector<int>& rank = ws.pattern.rank;
    for (Obs& o : ws.obs) {
        if (o.at >= 0)
            o.at = rank[size_t(o.at)];
        if (o.to >= 0)
            o.to = rank[size_t(o.to)];
        if (o.kind == Angle && o.from >= 0)
            o.from = rank[size_t(o.from)];
    }
    std::vector<double> ordered(points.x.size());
    for (int u = 0; u < unknowns; ++u) {
        ordered[size_t(2 * rank[size_t(u)])] = points.x[size_t(2 * u)];
        ordered[size_t(2 * rank[size_t(u)] + 1)] = points.x[size_t(2 * u + 1)];
    }
    points.x.swap(ordered);
    for (auto it = points.unknownOf.begin(); it != points.unknownOf.end(); ++it)
        *it = rank[size_t(*it)];
}

// The unknowns moved by Gauss-Newton steps until a step moves no point by
// 0.1 mm. Approximations far from the solution (a traverse turned by a
// wrong starting direction) take more steps; when the steps have not died
// away after kMaxSystemSteps, or run off, the adjustment is refused rather
// than written half-way.
void CalcGeodeticData::solveSystem(SystemPoints& points) {
    SystemWorkspace& ws = *m_system;
    const int dim = 2 * points.unknowns();
    Eigen::SparseMatrix<double>& normal = ws.pattern.matrix;
    auto& solver = ws.solver;
    auto solving = std::chrono::steady_clock::now();
    solver.analyzeOrdered(normal);
    m_solveMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - solving).count();
    m_iterations = 0;
    Eigen::VectorXd& rhs = ws.rhs;
    Eigen::VectorXd& dxs = ws.dx;
    // The normal matrix is built and factorized anew until the points have
    // moved less than a centimetre in all since its last factorization (the
    // first steps take the raw coordinates' metres and millimetres off). A
    // later step is solved with the factor kept: the matrix has changed by
    // about that move over the sides' lengths, some ten-thousandths, and the
    // step, of micrometres, is off by that share of itself. Its right-hand
    // side is always computed anew, so the iteration still ends on the
    // least-squares solution. A kept factor that no longer halves the step
    // (made far from the solution) is made anew at the next step.
    constexpr double kKeepFactor = 0.01;
    constexpr double kConverged = 1e-4;
    double moved = std::numeric_limits<double>::infinity();
    double step = std::numeric_limits<double>::infinity();
    for (int iter = 0; iter < kMaxSystemSteps; ++iter) {
        const bool refactor = !(moved < kKeepFactor);
        if (refactor)
            ws.pattern.clearValues();
        rhs.setZero(dim);
        for (const Obs& o : ws.obs) {
            const Linearised l = points.linearise(o, TBLeft);
            const double w = 1.0 / (o.sigma * o.sigma);
            for (int i = 0; i < l.count; ++i) {
                rhs[2 * l.pt[i]] += w * l.gx[i] * l.f;
                rhs[2 * l.pt[i] + 1] += w * l.gy[i] * l.f;
                if (refactor)
                    for (int j = 0; j < l.count; ++j)
                        if (l.pt[i] <= l.pt[j])
                            ws.pattern.addBlock(l.pt[i], l.pt[j], w * l.gx[i], w * l.gy[i], l.gx[j], l.gy[j]);
            }
        }
        solving = std::chrono::steady_clock::now();
        if (refactor) {
            solver.factorize(normal);
            moved = 0;
        }
        if (solver.info() != Eigen::Success)
            throw NotAdjusted{QStringLiteral("система нормальных уравнений вырождена")};
        dxs = solver.solve(rhs);
        if (iter == 0)
            m_solveMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - solving).count();
        if (solver.info() != Eigen::Success || !dxs.allFinite())
            throw NotAdjusted{QStringLiteral("система нормальных уравнений вырождена")};
        for (int i = 0; i < dim; ++i)
            points.x[size_t(i)] += dxs[i];
        ++m_iterations;
        const double last = step;
        step = dim > 0 ? dxs.cwiseAbs().maxCoeff() : 0.0;
        if (step < kConverged)
            return;
        // A step of more than the earth is no approach to a solution.
        if (step > kRunOff)
            break;
        moved = !refactor && step > last / 2 ? std::numeric_limits<double>::infinity() : moved + step;
    }
    throw NotAdjusted{
        QStringLiteral("приближения не сошлись (итераций: %1, последняя поправка координат %2 м); "
                       "проверьте начальные дирекционные углы и измерения ходов")
            .arg(m_iterations)
            .arg(QString::number(step, 'f', 4).replace(QLatin1Char('.'), QLatin1Char(',')))};
}

// Where each station of the model goes: its adjusted point, a fixed point's
// own coordinates, or nowhere. Clears the stations' corrections.
CalcGeodeticData::Targets CalcGeodeticData::systemTargets(const SystemPoints& points) {
    const Project& p = *m_project;
    const std::vector<int>& rank = m_system->pattern.rank;
    Targets targets(size_t(TraverseModel.size()));
    size_t at = 0;
    QString key;
    for (int ti = 0; ti < TraverseModel.size(); ++ti) {
        QVector<TMapStation>& st = TraverseModel[ti].Stations;
        targets[size_t(ti)].resize(size_t(st.size()));
        for (int i = 0; i < st.size(); ++i, ++at) {
            TMapStation& s = st[i];
            s.EdL = s.EdLcut = s.EdX = s.EdY = 0;
            int point = points.pointAt[at];
            if (point == kNoPoint) {
                // Not reached here: where the point of its name went, if anywhere.
                auto it = points.unknownOf.constFind(stationKey(s, stationRow(s), key));
                if (it == points.unknownOf.constEnd())
                    continue;
                point = *it;
            } else if (point >= 0) {
                point = rank[size_t(point)];
            }
            // A fixed point reached by a side lands on its own coordinates.
            if (point < 0) {
                const FixedPoint& f = p.fixed[size_t(-1 - point)];
                targets[size_t(ti)][size_t(i)] = std::pair{f.X, f.Y};
            } else {
                targets[size_t(ti)][size_t(i)] =
                    std::pair{points.x[size_t(2 * point)], points.x[size_t(2 * point + 1)]};
            }
        }
    }
    return targets;
}

// Each measured angle's correction: the adjusted angle less the measured one.
void CalcGeodeticData::writeAdjustedAngles(const SystemPoints& points) {
    for (const Obs& o : m_system->obs) {
        if (o.kind != Angle)
            continue;
        double xa, ya, xb, yb, xp, yp;
        int u;
        points.coord(o.at, xa, ya, u);
        points.coord(o.to, xb, yb, u);
        points.coord(o.from, xp, yp, u);
        const double s = TBLeft ? 1 : -1;
        const double adjusted = s * (direction(xa, ya, xp, yp) - direction(xa, ya, xb, yb));
        TraverseModel[o.traverse].Stations[o.station].EdLcut =
            round2(wrapPi(adjusted - o.value) * kSecondsPerRadian);
    }
}
