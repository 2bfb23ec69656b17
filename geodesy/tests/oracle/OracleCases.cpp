// Writes generated traverses, systems and levelling lines with this
// program's results as JSON, for check_with_oracle.py to recompute from
// textbook formulas with numpy and scipy:
//  - exact observations under both angle rules: the raw computation;
//  - perturbed observations adjusted as a closed traverse (mode 0), an open
//    one with connecting angles (mode 1), without them (mode 2, run twice)
//    and by least squares (mode 6);
//  - three traverses into one nodal point (mode 5);
//  - systems of traverses by least squares, with loops at nodal points and
//    a node of many traverses;
//  - levelling lines and the shares of their misclosure.
// Usage: vlm_geodesy_oracle_cases <output.json>. The seed is fixed.
#include "data/Data3.h"
#include "geodesy/CalcGeodeticData.h"
#include "geodesy/CalcGeodeticProject.h"
#include "geodesy/tests/oracle/GeneratedNetworks.h"
#include "platform/dialogs/Prompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

using Project = CalcGeodeticData::Project;

using namespace GeneratedNetworks;

Random gen(4242);
double uniform(double a, double b) {
    return gen.uniform(a, b);
}
double normal(double sigma) {
    return gen.normal(sigma);
}

// A random walk of count points from start, sides of 80 to 250 m.
std::vector<Pt> walk(const Pt& start, double heading, int count, const QString& prefix) {
    return GeneratedNetworks::walk(gen, start, heading, count, prefix, 50, 80, 250);
}

struct Obs {
    QString name;
    double lcut, l, dcut;
};

// The observations of a traverse through pts; sighted ends have no side.
std::vector<Obs> observe(const std::vector<Pt>& pts, bool right, bool sightedStart, bool sightedEnd,
                         double angleSigma, double sideSigma, bool closing = false) {
    const int n = int(pts.size());
    std::vector<Obs> obs;
    for (int i = 0; i < n; ++i) {
        Obs o{pts[i].name, 0, 0, 0};
        const bool hasAngle = (i > 0 && i < n - 1) || (closing && i == n - 1);
        if (hasAngle) {
            const Pt& next = (closing && i == n - 1) ? pts[1] : pts[i + 1];
            const double back = dir(pts[i], pts[i - 1]), fwd = dir(pts[i], next);
            o.lcut = std::fmod((right ? back - fwd : fwd - back) + 720, 360) + normal(angleSigma) / 3600;
        }
        const bool sighted = (i == 0 && sightedStart) || (i == n - 2 && sightedEnd);
        if (i < n - 1 && !sighted)
            o.l = std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y) + normal(sideSigma);
        if (i == 0)
            o.dcut = dir(pts[0], pts[1]);
        obs.push_back(o);
    }
    return obs;
}

QJsonArray obsJson(const std::vector<Obs>& obs) {
    QJsonArray a;
    for (const Obs& o : obs)
        a.append(QJsonObject{{"name", o.name}, {"lcut", o.lcut}, {"l", o.l}, {"dcut", o.dcut}});
    return a;
}

QJsonArray ptsJson(const std::vector<Pt>& pts) {
    QJsonArray a;
    for (const Pt& p : pts)
        a.append(QJsonObject{{"name", p.name}, {"x", p.x}, {"y", p.y}});
    return a;
}

QJsonArray modelJson(const CalcGeodeticData& calc) {
    QJsonArray traverses;
    for (const VlmTypes::TMapObject& t : calc.TraverseModel) {
        QJsonArray st;
        for (const VlmTypes::TMapStation& s : t.Stations)
            st.append(QJsonObject{{"name", s.Name},
                                  {"x", s.X},
                                  {"y", s.Y},
                                  {"dcut", s.Dcut},
                                  {"edlcut", s.EdLcut},
                                  {"edx", s.EdX},
                                  {"edy", s.EdY}});
        traverses.append(QJsonObject{{"stations", st},
                                     {"angle_misclosure", t.AngleMisclosure},
                                     {"misclosure_x", t.MisclosureX},
                                     {"misclosure_y", t.MisclosureY}});
    }
    return traverses;
}

struct Case {
    QJsonObject json;
    std::unique_ptr<Project> project;
};

std::unique_ptr<Project> newProject(bool right) {
    auto p = std::make_unique<Project>();
    p->HV = right;
    p->Degree = 1;
    p->SError = 5;
    p->MError = 5000;
    return p;
}

void addTraverse(Project& p, int move, const std::vector<Obs>& obs) {
    for (const Obs& o : obs)
        p.addStation(move, o.name, o.lcut, o.l, o.dcut);
}

// Runs the steps on the project and records the model after them.
QJsonObject run(TDM3& dm, std::unique_ptr<Project> project,
                const std::function<void(CalcGeodeticData&)>& steps) {
    CalcGeodeticData calc(dm);
    calc.UseProject(std::move(project));
    calc.LoadTraverseModel(false);
    calc.ComputeTraverses(0, 0, 0);
    steps(calc);
    return QJsonObject{{"model", modelJson(calc)}};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.json>\n", argv[0]);
        return 2;
    }
    QuietPrompt quiet;
    Prompt::install(&quiet);
    TDM3 dm;
    QJsonArray cases;
    auto record = [&](const char* kind, bool right, QJsonObject extra, const QJsonObject& result) {
        extra.insert("kind", kind);
        extra.insert("right", right);
        extra.insert("result", result);
        cases.append(extra);
    };
    int serial = 0;
    for (int round = 0; round < 12; ++round)
        for (bool right : {true, false}) {
            ++serial;
            const QString tag = QStringLiteral("c%1_").arg(serial);
            const int k = 1 + int(gen.next() % 38);
            const Pt B{tag + "B", uniform(4000, 6000), uniform(4000, 6000)};
            const double h0 = uniform(0, 360);
            const Pt A{tag + "A", B.x + 150 * std::cos(h0 * M_PI / 180),
                       B.y + 150 * std::sin(h0 * M_PI / 180)};
            std::vector<Pt> path = walk(A, h0, k + 1, tag + "P");
            Pt C = path.back();
            C.name = tag + "C";
            path.pop_back();
            const double hd = uniform(0, 360);
            const Pt D{tag + "D", C.x + 120 * std::cos(hd * M_PI / 180),
                       C.y + 120 * std::sin(hd * M_PI / 180)};
            std::vector<Pt> full{B, A};
            full.insert(full.end(), path.begin(), path.end());
            full.push_back(C);
            full.push_back(D);
            auto fixedProject = [&] {
                auto p = newProject(right);
                p->addFixed(B.name, B.x, B.y);
                p->addFixed(A.name, A.x, A.y);
                p->addFixed(C.name, C.x, C.y, dir(C, D));
                p->addFixed(D.name, D.x, D.y);
                return p;
            };
            // Exact observations: the true coordinates.
            {
                const auto obs = observe(full, right, true, true, 0, 0);
                auto p = fixedProject();
                addTraverse(*p, 1, obs);
                record("raw", right, {{"truth", ptsJson(full)}, {"observations", obsJson(obs)}},
                       run(dm, std::move(p), [](CalcGeodeticData&) {}));
            }
            const auto obs = observe(full, right, true, true, 5, 0.01);
            QJsonObject open{{"truth", ptsJson(full)},
                             {"observations", obsJson(obs)},
                             {"fixed", ptsJson({B, A, C, D})},
                             {"closing_dcut", dir(C, D)},
                             {"serror", 5},
                             {"merror", 5000}};
            for (int mode : {1, 6}) {
                auto p = fixedProject();
                addTraverse(*p, 1, obs);
                record(mode == 1 ? "mode1" : "mode6", right, open,
                       run(dm, std::move(p), [mode](CalcGeodeticData& c) { c.AdjustTraverses(mode); }));
            }
            // Without connecting angles: the start's direction is off by 0.05°.
            {
                std::vector<Pt> bare{A};
                bare.insert(bare.end(), path.begin(), path.end());
                bare.push_back(C);
                auto o = observe(bare, right, false, false, 5, 0.01);
                o[0].dcut += 0.05;
                auto p = newProject(right);
                p->addFixed(A.name, A.x, A.y);
                p->addFixed(C.name, C.x, C.y);
                addTraverse(*p, 1, o);
                record("mode2", right,
                       {{"truth", ptsJson(bare)}, {"observations", obsJson(o)}, {"fixed", ptsJson({A, C})}},
                       run(dm, std::move(p), [](CalcGeodeticData& c) {
                           c.AdjustTraverses(2);
                           c.AdjustTraverses(2);
                       }));
            }
            // A closed polygon through A and back.
            {
                std::vector<Pt> ring{A};
                const int m = 3 + int(gen.next() % 12);
                const Pt centre{QString(), A.x + 300, A.y};
                for (int i = 1; i < m; ++i) {
                    const double a = M_PI + 2 * M_PI * i / m + uniform(-0.1, 0.1);
                    const double r = uniform(250, 350);
                    ring.push_back({tag + "R" + QString::number(i), centre.x + r * std::cos(a),
                                    centre.y + r * std::sin(a)});
                }
                ring.push_back(A);
                auto o = observe(ring, right, false, false, 5, 0.01, true);
                auto p = newProject(right);
                p->addFixed(A.name, A.x, A.y);
                addTraverse(*p, 1, o);
                record("mode0", right, {{"truth", ptsJson(ring)}, {"observations", obsJson(o)}},
                       run(dm, std::move(p), [](CalcGeodeticData& c) { c.AdjustTraverses(0); }));
            }
        }

    // Three traverses into one nodal point, and systems of three traverses
    // with four fixed points and two nodal points.
    for (int round = 0; round < 6; ++round)
        for (bool right : {true, false}) {
            ++serial;
            const QString tag = QStringLiteral("n%1_").arg(serial);
            const Pt N{tag + "N", 5000 + uniform(-50, 50), 5000 + uniform(-50, 50)};
            const Pt M{tag + "M", N.x + 80, N.y + 60};
            auto p = newProject(right);
            QJsonArray traverses;
            for (int t = 0; t < 3; ++t) {
                const double a = 2 * M_PI * t / 3 + uniform(-0.3, 0.3);
                const Pt A{tag + QStringLiteral("A%1").arg(t), N.x + 800 * std::cos(a),
                           N.y + 800 * std::sin(a)};
                const Pt B{tag + QStringLiteral("B%1").arg(t), A.x + 150 * std::cos(a),
                           A.y + 150 * std::sin(a)};
                std::vector<Pt> pts{B, A};
                for (int s = 1; s <= 4; ++s)
                    pts.push_back({tag + QStringLiteral("T%1_%2").arg(t).arg(s),
                                   A.x + (N.x - A.x) * s / 5 + uniform(-40, 40),
                                   A.y + (N.y - A.y) * s / 5 + uniform(-40, 40)});
                pts.push_back(N);
                pts.push_back(M);
                p->addFixed(B.name, B.x, B.y);
                p->addFixed(A.name, A.x, A.y);
                const auto o = observe(pts, right, true, true, 5, 0.01);
                addTraverse(*p, t + 1, o);
                traverses.append(QJsonObject{{"truth", ptsJson(pts)}, {"observations", obsJson(o)}});
            }
            record("nodal", right, {{"traverses", traverses}, {"node", N.name}},
                   run(dm, std::move(p), [](CalcGeodeticData& c) { c.AdjustTraverses(5); }));

            const Pt A{tag + "SA", 1000, 1000}, B{tag + "SB", 900 + uniform(-20, 20), 880},
                C{tag + "SC", 1040 + uniform(-20, 20), 1600}, D{tag + "SD", 1140, 1700 + uniform(-20, 20)},
                N1{tag + "N1", 1100 + uniform(-10, 10), 1200}, N2{tag + "N2", 1080, 1400 + uniform(-10, 10)},
                t1{tag + "t1", 1030, 1100}, t2{tag + "t2", 1110, 1300}, t3{tag + "t3", 1060, 1500},
                u1{tag + "u1", 1180, 1260}, u2{tag + "u2", 1170, 1360}, v1{tag + "v1", 1000, 1500};
            auto s = newProject(right);
            for (const Pt& f : {A, B, C, D})
                s->addFixed(f.name, f.x, f.y, f.name == C.name ? dir(C, D) : 0);
            const std::vector<std::vector<Pt>> lines{
                {B, A, t1, N1, t2, N2, t3, C, D}, {t1, N1, u1, u2, N2}, {D, C, v1, N2}};
            const bool sightedEnd[] = {true, false, false};
            QJsonArray sys;
            for (size_t t = 0; t < lines.size(); ++t) {
                const auto o = observe(lines[t], right, true, sightedEnd[t], 5, 0.01);
                addTraverse(*s, int(t) + 1, o);
                sys.append(QJsonObject{{"truth", ptsJson(lines[t])}, {"observations", obsJson(o)}});
            }
            record("system", right,
                   {{"traverses", sys}, {"fixed", ptsJson({A, B, C, D})}, {"serror", 5}, {"merror", 5000}},
                   run(dm, std::move(s), [](CalcGeodeticData& c) { c.AdjustSystemRigorous(); }));
        }

    // Levelling lines between two fixed heights.
    for (int round = 0; round < 20; ++round) {
        auto p = newProject(true);
        const int n = 2 + int(gen.next() % 8);
        const double h0 = std::round((100 + uniform(-5, 5)) * 1000) / 1000;
        p->addFixed("LA", 0, 0, 0, h0);
        QJsonArray pts;
        double h = h0;
        for (int i = 0; i < n - 1; ++i) {
            const double exces = std::round(uniform(-900, 900));
            const int support = int(gen.next() % 4);
            p->addLevel(1, i == 0 ? QStringLiteral("LA") : QStringLiteral("L%1").arg(i), exces, support);
            pts.append(QJsonObject{{"exces", exces}, {"support", support}});
            h += exces / 1000;
        }
        const double closing = std::round((h + normal(0.004)) * 1000) / 1000;
        p->addFixed("LB", 0, 0, 0, closing);
        p->addLevel(1, "LB", 0, 0);
        pts.append(QJsonObject{{"exces", 0}, {"support", 0}});
        CalcGeodeticData calc(dm);
        calc.UseProject(std::move(p));
        calc.LoadLevellingModel();
        calc.ResetLevellingCorrections();
        calc.ComputeLevellingLines();
        calc.DistributeLevellingMisclosure();
        QJsonArray corrections, heights;
        for (const auto& e : calc.LevellingModel.front().Points) {
            corrections.append(e.Correction);
            heights.append(e.Z);
        }
        cases.append(
            QJsonObject{{"kind", "levelling"},
                        {"points", pts},
                        {"h0", h0},
                        {"h1", closing},
                        {"result", QJsonObject{{"corrections", corrections}, {"heights", heights}}}});
    }

    // Systems whose points need reordering to keep the factor sparse: a
    // chain of loops, each pair of traverses leaving a nodal point and
    // meeting at the next, and a star of sixty traverses into one node,
    // observed with more points than the ordering keeps in its degree lists.
    for (bool right : {true, false}) {
        const QString tag = right ? QStringLiteral("cr") : QStringLiteral("cl");
        const Pt B{tag + "B", 2000, 1850}, A{tag + "A", 2000, 2000};
        auto p = newProject(right);
        p->addFixed(B.name, B.x, B.y);
        p->addFixed(A.name, A.x, A.y);
        QJsonArray sys;
        int move = 0;
        auto add = [&](const std::vector<Pt>& pts, bool sightedEnd) {
            const auto o = observe(pts, right, true, sightedEnd, 5, 0.01);
            addTraverse(*p, ++move, o);
            sys.append(QJsonObject{{"truth", ptsJson(pts)}, {"observations", obsJson(o)}});
        };
        Pt prev = B, start = A;
        for (int k = 0; k < 3; ++k) {
            std::vector<Pt> main = walk(start, 90 + uniform(-20, 20), 6, tag + QStringLiteral("m%1_").arg(k));
            main.back().name = tag + QStringLiteral("N%1").arg(k);
            const Pt node = main.back();
            std::vector<Pt> side{prev, start};
            for (int i = 1; i <= 4; ++i)
                side.push_back({tag + QStringLiteral("s%1_%2").arg(k).arg(i),
                                start.x + (node.x - start.x) * i / 5 + 120 + uniform(-20, 20),
                                start.y + (node.y - start.y) * i / 5 + uniform(-20, 20)});
            side.push_back(node);
            std::vector<Pt> line{prev, start};
            line.insert(line.end(), main.begin(), main.end());
            add(line, false);
            add(side, false);
            prev = main[main.size() - 2];
            start = node;
        }
        const Pt C{tag + "C", start.x + 150, start.y + 60}, D{tag + "D", start.x + 300, start.y + 140};
        p->addFixed(C.name, C.x, C.y, dir(C, D));
        p->addFixed(D.name, D.x, D.y);
        add({prev, start, C, D}, true);
        record("system", right,
               {{"traverses", sys}, {"fixed", ptsJson({A, B, C, D})}, {"serror", 5}, {"merror", 5000}},
               run(dm, std::move(p), [](CalcGeodeticData& c) { c.AdjustSystemRigorous(); }));

        const Pt N{tag + "star", 5000, 5000};
        auto star = newProject(right);
        QJsonArray rays;
        std::vector<Pt> fixedPts;
        for (int t = 0; t < 60; ++t) {
            const double a = 2 * M_PI * t / 60;
            const Pt S{tag + QStringLiteral("A%1").arg(t), N.x + 400 * std::cos(a), N.y + 400 * std::sin(a)};
            const Pt R{tag + QStringLiteral("B%1").arg(t), N.x + 550 * std::cos(a), N.y + 550 * std::sin(a)};
            star->addFixed(R.name, R.x, R.y);
            star->addFixed(S.name, S.x, S.y);
            fixedPts.push_back(R);
            fixedPts.push_back(S);
            std::vector<Pt> pts{R, S};
            for (int i = 1; i <= 2; ++i)
                pts.push_back({tag + QStringLiteral("r%1_%2").arg(t).arg(i),
                               S.x + (N.x - S.x) * i / 3 + uniform(-30, 30),
                               S.y + (N.y - S.y) * i / 3 + uniform(-30, 30)});
            pts.push_back(N);
            const auto o = observe(pts, right, true, false, 5, 0.01);
            addTraverse(*star, t + 1, o);
            rays.append(QJsonObject{{"truth", ptsJson(pts)}, {"observations", obsJson(o)}});
        }
        record("system", right,
               {{"traverses", rays}, {"fixed", ptsJson(fixedPts)}, {"serror", 5}, {"merror", 5000}},
               run(dm, std::move(star), [](CalcGeodeticData& c) { c.AdjustSystemRigorous(); }));

        // One unknown point between two pairs of fixed points: a graph of
        // points without an edge.
        const Pt E{tag + "E", 3000, 3000}, F{tag + "F", 3000, 3150}, P{tag + "P", 3060, 3260},
            G{tag + "G", 3010, 3380}, H{tag + "H", 2900, 3470};
        auto one = newProject(right);
        for (const Pt& f : {E, F, G, H})
            one->addFixed(f.name, f.x, f.y, f.name == G.name ? dir(G, H) : 0);
        const std::vector<Pt> pts{E, F, P, G, H};
        const auto o = observe(pts, right, true, true, 5, 0.01);
        addTraverse(*one, 1, o);
        record("system", right,
               {{"traverses", QJsonArray{QJsonObject{{"truth", ptsJson(pts)}, {"observations", obsJson(o)}}}},
                {"fixed", ptsJson({E, F, G, H})},
                {"serror", 5},
                {"merror", 5000}},
               run(dm, std::move(one), [](CalcGeodeticData& c) { c.AdjustSystemRigorous(); }));
    }

    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    out.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    return 0;
}
