// Adjustment by least squares: a single traverse by correlates (mode 6) and
// a whole system of traverses by the parametric method.
#include "common/PrecisionRounding.h"
#include "common/VlmFunctionsGeodesy.h"
#include "geodesy/CalcGeodeticData.h"
#include "geodesy/CalcGeodeticProject.h"
#include "platform/dialogs/Prompt.h"

#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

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

} // namespace

// The system adjustment's working memory, kept from one run to the next:
// its observations, the triplets and the normal matrix refilled by each
// iteration and the solver's factor. A computation run again (the window's
// command pressed again) touches memory it already has instead of fresh
// pages, whose first writes would cost more than the arithmetic.
struct CalcGeodeticData::SystemWorkspace {
    std::vector<Obs> obs;
    std::vector<Eigen::Triplet<double>> triplets;
    Eigen::SparseMatrix<double> normal;
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> solver;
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
    for (int i = t.StartIndex; i <= t.EndIndex; ++i)
        rows.push_back(
            {i, false, 1, sign * (closing->X - st[i].X) / kRho, -sign * (closing->Y - st[i].Y) / kRho, 1});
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

void CalcGeodeticData::AdjustSystemRigorous() {
    Project& p = *m_project;
    // The count of the system's conditions, shown as it always was.
    int d = 0;
    for (const TMapObject& t : TraverseModel) {
        const int n = int(t.Stations.size());
        if (t.StartIndex < n && p.fixedPoint(t.Stations[t.StartIndex].Name))
            ++d;
        if (t.StartIndex < t.EndIndex && t.EndIndex < n)
            if (const FixedPoint* f = p.fixedPoint(t.Stations[t.EndIndex].Name); f && f->Dcut() != 0)
                ++d;
    }
    Prompt::information(QString::number((d - 1) * 3));
    if (p.SError == 0)
        throw NotAdjusted{QStringLiteral("не задана средняя ошибка измерения углов")};
    if (p.MError == 0)
        throw NotAdjusted{QStringLiteral("не задана относительная ошибка измерения линий")};

    // Points: a fixed point by its name, every other name one unknown pair.
    QHash<QString, int> unknownOf;
    std::vector<double> x;     // X, Y of each unknown, from the raw computation
    std::vector<QString> name; // of each unknown point
    auto pointOf = [&](const TMapStation& s) -> int {
        const QString key = nameKey(s.Name);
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
    };
    // Observations: sides, angles and given first directions.
    if (!m_system)
        m_system = std::make_shared<SystemWorkspace>();
    SystemWorkspace& ws = *m_system;
    std::vector<Obs>& obs = ws.obs;
    obs.clear();
    const double sigmaAngle = p.SError / kSecondsPerRadian;
    for (int ti = 0; ti < TraverseModel.size(); ++ti) {
        const TMapObject& t = TraverseModel[ti];
        const QVector<TMapStation>& st = t.Stations;
        const int n = int(st.size());
        std::vector<int> id(size_t(n), 0);
        std::vector<bool> isFixed(size_t(n), false);
        for (int i = 0; i < n; ++i) {
            auto it = p.fixedByName.constFind(nameKey(st[i].Name));
            isFixed[size_t(i)] = it != p.fixedByName.constEnd();
            if (isFixed[size_t(i)])
                id[size_t(i)] = -1 - *it;
        }
        // A fixed point is known wherever it stands; another point where
        // the raw computation reached it.
        auto reached = [&](int i) {
            return isFixed[size_t(i)] ||
                   (!(i >= 3 && isFixed[size_t(i - 1)]) && (st[i].X != 0 || st[i].Y != 0));
        };
        for (int i = 0; i < n; ++i)
            if (!isFixed[size_t(i)] && reached(i))
                id[size_t(i)] = pointOf(st[i]);
        auto same = [&](int a, int b) { return nameKey(st[a].Name) == nameKey(st[b].Name); };
        for (int i = 0; i + 1 < n; ++i)
            if (st[i].L != 0 && reached(i) && reached(i + 1) && !same(i, i + 1))
                obs.push_back({Side, 0, id[size_t(i)], id[size_t(i + 1)], st[i].L, st[i].L / p.MError});
        for (int i = 1; i + 1 < n; ++i)
            if (reached(i - 1) && reached(i) && reached(i + 1))
                obs.push_back({Angle, id[size_t(i - 1)], id[size_t(i)], id[size_t(i + 1)],
                               st[i].Lcut * M_PI / 180.0, sigmaAngle, i, ti});
        // The first side's given direction, unless two fixed points start the traverse.
        if (n > 1 && st[0].L != 0 && !isFixed[1] && reached(0) && reached(1))
            obs.push_back({Azimuth, 0, id[0], id[1], st[0].Dcut * M_PI / 180.0, sigmaAngle});
    }
    const int unknowns = int(name.size());
    if (unknowns == 0)
        return;

    // Every part of the system must hold a fixed point.
    std::vector<int> parent(size_t(unknowns) + 1);
    std::iota(parent.begin(), parent.end(), 0);
    std::function<int(int)> root = [&](int a) {
        return parent[size_t(a)] == a ? a : parent[size_t(a)] = root(parent[size_t(a)]);
    };
    const int fixedNode = unknowns;
    auto node = [&](int id) { return id < 0 ? fixedNode : id; };
    for (const Obs& o : obs) {
        const int a = root(node(o.at)), b = root(node(o.to));
        parent[size_t(a)] = b;
        if (o.kind == Angle)
            parent[size_t(root(node(o.from)))] = root(b);
    }
    for (int u = 0; u < unknowns; ++u)
        if (root(u) != root(fixedNode))
            throw NotAdjusted{QStringLiteral("часть системы ходов не связана с твёрдыми пунктами (пункт %1)")
                                  .arg(name[size_t(u)])};

    auto coord = [&](int id, double& px, double& py, int& u) {
        if (id < 0) {
            const FixedPoint& f = p.fixed[size_t(-1 - id)];
            px = f.X;
            py = f.Y;
            u = -1;
        } else {
            u = id;
            px = x[size_t(2 * u)];
            py = x[size_t(2 * u + 1)];
        }
    };
    using Triplet = Eigen::Triplet<double>;
    const int dim = 2 * unknowns;
    auto& solver = ws.solver;
    bool analysed = false;
    m_iterations = 0;
    // Each iteration refills the same memory.
    std::vector<Triplet>& triplets = ws.triplets;
    triplets.reserve(obs.size() * 21);
    Eigen::SparseMatrix<double>& normal = ws.normal;
    normal.resize(dim, dim);
    for (int iter = 0; iter < 5; ++iter) {
        triplets.clear();
        Eigen::VectorXd rhs = Eigen::VectorXd::Zero(dim);
        for (const Obs& o : obs) {
            int idx[6];
            double g[6];
            int count = 0;
            double f = 0;
            auto add = [&](int u, double gx, double gy) {
                if (u < 0)
                    return;
                idx[count] = 2 * u;
                g[count++] = gx;
                idx[count] = 2 * u + 1;
                g[count++] = gy;
            };
            double xa, ya, xb, yb;
            int ua, ub;
            coord(o.at, xa, ya, ua);
            coord(o.to, xb, yb, ub);
            const double dx = xb - xa, dy = yb - ya, d2 = dx * dx + dy * dy;
            if (o.kind == Side) {
                const double dist = std::sqrt(d2);
                f = o.value - dist;
                add(ua, -dx / dist, -dy / dist);
                add(ub, dx / dist, dy / dist);
            } else if (o.kind == Azimuth) {
                f = wrapPi(o.value - std::atan2(dy, dx));
                add(ua, dy / d2, -dx / d2);
                add(ub, -dy / d2, dx / d2);
            } else {
                double xp, yp;
                int up;
                coord(o.from, xp, yp, up);
                const double px = xp - xa, py = yp - ya, p2 = px * px + py * py;
                // Angles to the right: back direction less forward one; to the left the reverse.
                const double s = TBLeft ? 1 : -1;
                const double computed = s * (std::atan2(py, px) - std::atan2(dy, dx));
                f = wrapPi(o.value - computed);
                // d(back)/d(at) = (py, -px)/p2, d(back)/d(from) = (-py, px)/p2.
                add(up, s * (-py / p2), s * (px / p2));
                add(ub, -s * (-dy / d2), -s * (dx / d2));
                add(ua, s * (py / p2 - dy / d2), s * (-px / p2 + dx / d2));
            }
            const double w = 1.0 / (o.sigma * o.sigma);
            for (int i = 0; i < count; ++i) {
                rhs[idx[i]] += w * g[i] * f;
                // The solver reads the lower triangle only.
                for (int j = 0; j < count; ++j)
                    if (idx[i] >= idx[j])
                        triplets.emplace_back(idx[i], idx[j], w * g[i] * g[j]);
            }
        }
        normal.setFromTriplets(triplets.begin(), triplets.end());
        if (!analysed) {
            solver.analyzePattern(normal);
            analysed = true;
        }
        solver.factorize(normal);
        if (solver.info() != Eigen::Success)
            throw NotAdjusted{QStringLiteral("система нормальных уравнений вырождена")};
        const Eigen::VectorXd dxs = solver.solve(rhs);
        if (solver.info() != Eigen::Success || !dxs.allFinite())
            throw NotAdjusted{QStringLiteral("система нормальных уравнений вырождена")};
        for (int i = 0; i < dim; ++i)
            x[size_t(i)] += dxs[i];
        ++m_iterations;
        if (dxs.cwiseAbs().maxCoeff() < 1e-4)
            break;
    }

    // Corrections: the adjusted angles less the measured ones, then the
    // increments that put each station on its adjusted place.
    QHash<int, std::pair<double, double>> targets;
    for (int ti = 0; ti < TraverseModel.size(); ++ti)
        for (TMapStation& s : TraverseModel[ti].Stations) {
            s.EdL = s.EdLcut = s.EdX = s.EdY = 0;
            // A fixed point reached by a side lands on its own coordinates.
            if (const FixedPoint* f = p.fixedPoint(s.Name)) {
                targets.insert(int(s.Key), {f->X, f->Y});
                continue;
            }
            auto it = unknownOf.constFind(nameKey(s.Name));
            if (it != unknownOf.constEnd())
                targets.insert(int(s.Key), {x[size_t(2 * *it)], x[size_t(2 * *it + 1)]});
        }
    for (const Obs& o : obs) {
        if (o.kind != Angle)
            continue;
        double xa, ya, xb, yb, xp, yp;
        int u;
        coord(o.at, xa, ya, u);
        coord(o.to, xb, yb, u);
        coord(o.from, xp, yp, u);
        const double s = TBLeft ? 1 : -1;
        const double adjusted = s * (direction(xa, ya, xp, yp) - direction(xa, ya, xb, yb));
        TraverseModel[o.traverse].Stations[o.station].EdLcut =
            round2(wrapPi(adjusted - o.value) * kSecondsPerRadian);
    }
    m_targets = &targets;
    try {
        ComputeTraverses(1, 1, 1);
    } catch (...) {
        m_targets = nullptr;
        throw;
    }
    m_targets = nullptr;
}
