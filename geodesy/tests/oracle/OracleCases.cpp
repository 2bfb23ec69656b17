// Writes generated traverses, systems and levelling lines with this
// program's results as JSON, for check_with_oracle.py to recompute from
// textbook formulas with numpy and scipy:
//  - exact observations under both angle rules: the raw computation;
//  - perturbed observations adjusted as a closed traverse (mode 0), an open
//    one with connecting angles (mode 1), without them (mode 2, run twice)
//    and by least squares (mode 6);
//  - three traverses into one nodal point (mode 5);
//  - systems of traverses by least squares, with loops at nodal points and
//    a node of many traverses, some also numbered so that traverses start
//    on points of later-numbered ones;
//  - levelling lines and the shares of their misclosure;
//  - the layouts a surveyor closes on a fixed point: the polygon A, 1, ...,
//    A walked either way, with angles to the right and to the left and a
//    misclosure of either sign, and the polygon oriented on B (B, A, 1, ...,
//    A, B), each under the commands N34, N36, N59 and N60, and each again
//    with A at the origin (0, 0); networks of a polygon and a traverse
//    across it under N60, one ending at a node with the angle measured
//    there onto a point of the polygon (a sight, no side), also at the origin;
//    branches and a long chain of traverses starting on two points of
//    another traverse, their first direction typed exactly, roughly or not
//    at all, under N60.
// Usage: vlm_geodesy_oracle_cases <output.json> [--db sqlite|postgresql].
// With --db only the layouts are written, run by the commands through a
// database as the window runs them (rows inserted, the project computed, the
// command, the rows read back); exit code 77 when no PostgreSQL server is
// given. The seeds are fixed.
#include "data/Data3.h"
#include "data/tests/ModulesFixture.h"
#include "geodesy/tests/oracle/GeneratedNetworks.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "geodesy/traverse/CalcGeodeticProject.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/Transaction.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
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

// Every message shown, answered with OK.
class RecordingPrompt : public PromptService {
public:
    QStringList texts;
    MsgButton message(MsgType, const QString& text, MsgButtons) override {
        texts << text;
        return MbOk;
    }
};

int writeCases(const QJsonArray& cases, const char* path) {
    QFile out(QString::fromLocal8Bit(path));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    out.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    return 0;
}

// A project as the surveyor types it: fixed points (with the point their
// direction is taken to, when any) and traverses of observations.
struct Layout {
    QString name; // "loop", "oriented" or "network"
    bool right = true;
    struct Fixed {
        Pt p;
        QString sub;
    };
    std::vector<Fixed> fixed;
    std::vector<std::vector<Obs>> traverses;
    QJsonObject json; // what the checker needs besides the observations
};

using LayoutRunner = std::function<QJsonObject(const Layout&, const QString&)>;

double fixedDirection(const Layout& l, const Layout::Fixed& f) {
    for (const Layout::Fixed& g : l.fixed)
        if (!f.sub.isEmpty() && g.p.name == f.sub)
            return dir(f.p, g.p);
    return 0;
}

// The command on the project held in memory.
QJsonObject runInMemory(TDM3& dm, const Layout& l, const QString& command, RecordingPrompt& prompt) {
    auto p = newProject(l.right);
    for (const Layout::Fixed& f : l.fixed)
        p->addFixed(f.p.name, f.p.x, f.p.y, fixedDirection(l, f));
    for (size_t t = 0; t < l.traverses.size(); ++t)
        addTraverse(*p, int(t) + 1, l.traverses[t]);
    CalcGeodeticData calc(dm);
    calc.UseProject(std::move(p));
    calc.LoadTraverseModel(false);
    calc.ComputeTraverses(0, 0, 0);
    prompt.texts.clear();
    QJsonObject result;
    try {
        if (command == QLatin1String("N34"))
            calc.AdjustTraverses(0);
        else if (command == QLatin1String("N36"))
            calc.AdjustTraverses(1);
        else if (command == QLatin1String("N59"))
            calc.AdjustTraverses(6);
        else
            calc.AdjustSystemRigorous();
    } catch (const GeodeticRows::NotAdjusted& e) {
        result.insert("refused", e.heading + e.reason);
    }
    // The misclosures as the command stored them on the traverses' rows.
    QJsonArray model = modelJson(calc);
    for (int t = 0; t < model.size(); ++t)
        if (const GeodeticRows::MoveRow* mv = calc.CurrentProject()->move(0, t + 1)) {
            QJsonObject o = model[t].toObject();
            o.insert("angle_misclosure", mv->now[1].toDouble());
            o.insert("misclosure_x", mv->now[3].toDouble());
            o.insert("misclosure_y", mv->now[4].toDouble());
            model[t] = o;
        }
    result.insert("model", model);
    result.insert("messages", QJsonArray::fromStringList(prompt.texts));
    return result;
}

// The commands through a database, one project a run.
struct Database {
    Modules m;
    TDM3 dm3;
    RecordingPrompt& prompt;
    int serial = 0;

    Database(DbKind kind, RecordingPrompt& p) : m(kind), prompt(p) {
        m.startWorking();
        DM3 = &dm3;
        dm3.Create();
    }
    ~Database() { DM3 = nullptr; }

    // The project's station and traverse rows as text.
    QStringList snapshot(int project) const {
        QStringList rows;
        for (const char* t : {"Geoproject", "Geomove"}) {
            QSqlQuery q = m.run(
                QStringLiteral("Select * From %1 Where ID_Geodetic = ?").arg(QLatin1String(t)), {project});
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                rows << cells.join(QLatin1Char('|'));
            }
        }
        rows.sort();
        return rows;
    }

    QJsonObject run(const Layout& l, const QString& command) {
        // The rows typed in, written at once (a long chain has hundreds).
        Transaction typing(m.conn());
        m.run("Insert Into Geodetic (Name, HV, Round, Degree, SError, MError, Lens) Values (?, ?, 3, 1, 5, "
              "5000, 3)",
              {QStringLiteral("oracle %1").arg(++serial), l.right});
        const int project = m.value("Select Max(ID_Geodetic) From Geodetic").toInt();
        int sort = 0;
        for (const Layout::Fixed& f : l.fixed)
            m.run("Insert Into Geostation (ID_Geodetic, SortNumber, NPoint, NSubPoint, X, Y, Z) "
                  "Values (?, ?, ?, ?, ?, ?, 0)",
                  {project, ++sort, f.p.name,
                   f.sub.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(f.sub), f.p.x,
                   f.p.y});
        for (size_t t = 0; t < l.traverses.size(); ++t) {
            sort = 0;
            for (const Obs& o : l.traverses[t])
                m.run("Insert Into Geoproject (ID_Geodetic, Move, SortNumber, NPoint, Lcut, L, Dcut) "
                      "Values (?, ?, ?, ?, ?, ?, ?)",
                      {project, int(t) + 1, ++sort, o.name, o.lcut, o.l, o.dcut});
        }
        typing.commit();
        dm3.TGeodetic->refresh();
        dm3.TGeodetic->locate(QStringLiteral("ID_Geodetic"), project);
        CalcGeodeticData calc(dm3);
        calc.Install();
        calc.Recalculate(true, false);
        const QStringList before = snapshot(project);
        prompt.texts.clear();
        if (command == QLatin1String("N34"))
            calc.AdjustClosedTraverse();
        else if (command == QLatin1String("N36"))
            calc.AdjustOpenTraverseWithConnectingAngles();
        else if (command == QLatin1String("N59"))
            calc.AdjustSingleTraverseRigorously();
        else
            calc.AdjustTraverseSystemRigorously();
        QJsonObject result;
        const QString refusal = QStringLiteral("не выполнено: ");
        for (const QString& text : std::as_const(prompt.texts))
            if (text.contains(refusal))
                result.insert("refused", text);
        result.insert("unchanged", snapshot(project) == before);
        result.insert("messages", QJsonArray::fromStringList(prompt.texts));
        // The rows as the command left them, by traverse.
        QJsonArray traverses;
        for (size_t t = 0; t < l.traverses.size(); ++t) {
            QJsonArray st;
            QSqlQuery q = m.run("Select NPoint, X, Y, Dcut, EdLcut, EdX, EdY From Geoproject "
                                "Where ID_Geodetic = ? And Move = ? Order By SortNumber",
                                {project, int(t) + 1});
            while (q.next())
                st.append(QJsonObject{{"name", q.value(0).toString()},
                                      {"x", q.value(1).toDouble()},
                                      {"y", q.value(2).toDouble()},
                                      {"dcut", q.value(3).toDouble()},
                                      {"edlcut", q.value(4).toDouble()},
                                      {"edx", q.value(5).toDouble()},
                                      {"edy", q.value(6).toDouble()}});
            QSqlQuery mv = m.run("Select DifAngular, DifX, DifY From Geomove "
                                 "Where ID_Geodetic = ? And Type = 0 And Number = ?",
                                 {project, int(t) + 1});
            const bool found = mv.next();
            traverses.append(QJsonObject{{"stations", st},
                                         {"angle_misclosure", found ? mv.value(0).toDouble() : 0.0},
                                         {"misclosure_x", found ? mv.value(1).toDouble() : 0.0},
                                         {"misclosure_y", found ? mv.value(2).toDouble() : 0.0}});
        }
        result.insert("model", traverses);
        return result;
    }
};

// The observations along pts: the angle at every station listed in
// `angleAt` (back to the station before, forward to the one after, or to
// `closingNext` at the last station), with the given errors in seconds;
// sides of every station but those listed as sighted, with side errors;
// the first station's direction.
std::vector<Obs> observeWith(Random& r, const std::vector<Pt>& pts, bool right,
                             const std::vector<int>& angleAt, const std::vector<double>& angleErrors,
                             const std::vector<int>& sighted, const Pt* closingNext) {
    const int n = int(pts.size());
    std::vector<Obs> obs;
    for (int i = 0; i < n; ++i)
        obs.push_back({pts[i].name, 0, 0, i == 0 ? dir(pts[0], pts[1]) : 0});
    for (size_t k = 0; k < angleAt.size(); ++k) {
        const int i = angleAt[k];
        const Pt& next = i == n - 1 ? *closingNext : pts[i + 1];
        const double back = dir(pts[i], pts[i - 1]), fwd = dir(pts[i], next);
        obs[i].lcut = std::fmod((right ? back - fwd : fwd - back) + 720, 360) + angleErrors[k] / 3600;
    }
    for (int i = 0; i + 1 < n; ++i)
        if (std::find(sighted.begin(), sighted.end(), i) == sighted.end())
            obs[i].l = std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y) + r.normal(0.01);
    return obs;
}

// k angle errors of about 5" that sum to `total` seconds.
std::vector<double> errorsSumming(Random& r, int k, double total) {
    std::vector<double> e(static_cast<size_t>(k), 0.0);
    double sum = 0;
    for (double& x : e)
        sum += x = r.normal(5);
    for (double& x : e)
        x += (total - sum) / k;
    return e;
}

// The polygon A, 1, ..., m-1 about a centre 300 m north of A, clockwise (the
// direction angle growing) or counter-clockwise.
std::vector<Pt> polygon(Random& r, const Pt& A, int m, bool clockwise, const QString& prefix) {
    const Pt centre{QString(), A.x + 300, A.y};
    std::vector<Pt> pts{A};
    for (int i = 1; i < m; ++i) {
        const double a = M_PI + (clockwise ? 1 : -1) * 2 * M_PI * i / m + r.uniform(-0.1, 0.1);
        const double radius = r.uniform(250, 350);
        pts.push_back(
            {prefix + QString::number(i), centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return pts;
}

// The layout moved by (dx, dy): its fixed points and the true points; the
// observations do not change.
void moveLayout(Layout& l, double dx, double dy) {
    for (Layout::Fixed& f : l.fixed) {
        f.p.x += dx;
        f.p.y += dy;
    }
    QJsonArray truth;
    for (const QJsonValue& v : l.json.value("truth").toArray()) {
        QJsonObject o = v.toObject();
        o.insert("x", o.value("x").toDouble() + dx);
        o.insert("y", o.value("y").toDouble() + dy);
        truth.append(o);
    }
    l.json.insert("truth", truth);
    l.json.insert("origin", dx != 0 || dy != 0);
}

QJsonObject layoutJson(const Layout& l) {
    QJsonObject o = l.json;
    QJsonArray fixed, traverses;
    for (const Layout::Fixed& f : l.fixed)
        fixed.append(QJsonObject{{"name", f.p.name}, {"x", f.p.x}, {"y", f.p.y}, {"sub", f.sub}});
    for (const auto& t : l.traverses)
        traverses.append(QJsonObject{{"observations", obsJson(t)}});
    o.insert("layout", l.name);
    o.insert("right", l.right);
    o.insert("fixed", fixed);
    o.insert("traverses", traverses);
    o.insert("serror", 5);
    o.insert("merror", 5000);
    return o;
}

// How the traverse across a network ends: at the polygon's point 5 by a
// side; at 5 with the angle measured there onto the polygon's point 6; at a
// point N of its own with the angle measured there onto 6.
enum class Sight { None, AtNode, AtOwnEnd };

// The polygon A, 1, ..., 8, A about A at (3000, 3000) and a traverse across
// it from the side 1 - 2 (sighted at 1) towards the point 5, ending as
// `sight` says.
Layout network(Random& r, bool right, const QString& tag, Sight sight) {
    const Pt A{tag + "A", 3000, 3000};
    const int m = 8;
    std::vector<Pt> pts = polygon(r, A, m, true, tag + "P");
    std::vector<Pt> ring = pts;
    ring.push_back(A);
    std::vector<int> at;
    for (int i = 1; i <= m; ++i)
        at.push_back(i);
    std::vector<double> errors;
    for (int i = 0; i < m; ++i)
        errors.push_back(r.normal(5));
    const Pt q1{tag + "Q1", pts[2].x + (pts[5].x - pts[2].x) / 3 + 15, pts[2].y + (pts[5].y - pts[2].y) / 3},
        q2{tag + "Q2", pts[2].x + 2 * (pts[5].x - pts[2].x) / 3 - 10,
           pts[2].y + 2 * (pts[5].y - pts[2].y) / 3};
    const Pt N{tag + "N", q2.x + (pts[5].x - q2.x) * 0.6 + 20, q2.y + (pts[5].y - q2.y) * 0.6};
    std::vector<Pt> across{pts[1], pts[2], q1, q2, sight == Sight::AtOwnEnd ? N : pts[5]};
    std::vector<int> acrossAngles{1, 2, 3}, sighted{0};
    if (sight != Sight::None) {
        across.push_back(pts[6]);
        acrossAngles.push_back(4);
        sighted.push_back(4);
    }
    std::vector<double> acrossErrors;
    for (size_t i = 0; i < acrossAngles.size(); ++i)
        acrossErrors.push_back(r.normal(5));
    Layout l;
    l.name = QStringLiteral("network");
    l.right = right;
    l.fixed = {{A, QString()}};
    l.traverses = {observeWith(r, ring, right, at, errors, {m}, &pts[1]),
                   observeWith(r, across, right, acrossAngles, acrossErrors, sighted, nullptr)};
    QJsonArray truth = ptsJson(ring);
    for (const Pt& p : {q1, q2})
        truth.append(QJsonObject{{"name", p.name}, {"x", p.x}, {"y", p.y}});
    if (sight == Sight::AtOwnEnd)
        truth.append(QJsonObject{{"name", N.name}, {"x", N.x}, {"y", N.y}});
    l.json = {{"truth", truth}};
    if (sight != Sight::None)
        l.json.insert("node_sight", true);
    return l;
}

// How the first direction of a traverse that starts on two known points is
// typed: exactly, not at all (0), or off by some degrees.
struct Typed {
    bool given;
    double off; // degrees
    QString text() const {
        return given ? QStringLiteral("typed %1 deg off").arg(off) : QStringLiteral("not typed");
    }
};

// Observations along pts sighted from the first point onto the second
// (no side between them) and, with sightedEnd, from the last but one onto
// the last; every interior angle measured; the first direction as typed.
std::vector<Obs> observeFrom(Random& r, const std::vector<Pt>& pts, bool right, bool sightedEnd,
                             const Typed& typed) {
    const int n = int(pts.size());
    std::vector<int> at;
    std::vector<double> errors;
    for (int i = 1; i < n - 1; ++i) {
        at.push_back(i);
        errors.push_back(r.normal(5));
    }
    std::vector<int> sighted{0};
    if (sightedEnd)
        sighted.push_back(n - 2);
    std::vector<Obs> obs = observeWith(r, pts, right, at, errors, sighted, nullptr);
    obs[0].dcut = typed.given ? std::fmod(obs[0].dcut + typed.off + 360, 360) : 0;
    return obs;
}

// A traverse from the fixed point A (oriented on B) to C (oriented on D),
// a branch from two of its points (not fixed) back onto it, and a branch
// of the branch from two of its points to the fixed point E (oriented on
// F): every branch starts on points another traverse computes.
Layout branches(Random& r, bool right, const QString& tag, const Typed& typed) {
    const Pt B{tag + "B", 2850, 3000}, A{tag + "A", 3000, 3000};
    std::vector<Pt> main = GeneratedNetworks::walk(r, A, 90, 12, tag + "P", 20, 120, 200);
    Pt C = main.back();
    C.name = tag + "C";
    main.pop_back();
    const Pt D{tag + "D", C.x + 130, C.y + 70};
    std::vector<Pt> line{B, A};
    line.insert(line.end(), main.begin(), main.end());
    line.push_back(C);
    line.push_back(D);
    // Out of the main line's side P2 - P3 and back onto its point P8.
    const Pt &p2 = main[1], &p3 = main[2], &p8 = main[7];
    std::vector<Pt> branch{p2, p3};
    for (int i = 1; i <= 6; ++i)
        branch.push_back({tag + QStringLiteral("Q%1").arg(i),
                          p3.x + (p8.x - p3.x) * i / 7 + 260 * std::sin(M_PI * i / 7) + r.uniform(-15, 15),
                          p3.y + (p8.y - p3.y) * i / 7 + r.uniform(-15, 15)});
    branch.push_back(p8);
    // Out of the branch's side Q3 - Q4 to E, sighting F.
    const Pt &q3 = branch[4], &q4 = branch[5];
    std::vector<Pt> twig{q3, q4};
    const std::vector<Pt> out = GeneratedNetworks::walk(r, q4, 0, 5, tag + "R", 25, 110, 170);
    twig.insert(twig.end(), out.begin(), out.end() - 1);
    Pt E = out.back();
    E.name = tag + "E";
    const Pt F{tag + "F", E.x + 90, E.y - 110};
    twig.push_back(E);
    twig.push_back(F);

    Layout l;
    l.name = QStringLiteral("branches");
    l.right = right;
    l.fixed = {{B, QString()}, {A, B.name}, {C, D.name}, {D, QString()}, {E, F.name}, {F, QString()}};
    l.traverses = {observeFrom(r, line, right, true, typed), observeFrom(r, branch, right, false, typed),
                   observeFrom(r, twig, right, true, typed)};
    QJsonArray truth = ptsJson(line);
    for (const auto* pts : {&branch, &twig})
        for (size_t i = 2; i < pts->size(); ++i)
            if (pts->at(i).name != p8.name)
                truth.append(
                    QJsonObject{{"name", pts->at(i).name}, {"x", pts->at(i).x}, {"y", pts->at(i).y}});
    l.json = {{"truth", truth}, {"typed", typed.text()}};
    return l;
}

// A chain of links, each a traverse of some 40 stations to a nodal point
// and a second traverse beside it to the same node, both starting on the
// last side of the link before (on A, oriented on B, at first); the last
// link closes on C, oriented on D.
Layout chainOfLinks(Random& r, bool right, const QString& tag, const Typed& typed) {
    const Pt B{tag + "B", 2000, 1850}, A{tag + "A", 2000, 2000};
    Layout l;
    l.name = QStringLiteral("chain");
    l.right = right;
    QJsonArray truth;
    auto add = [&](const std::vector<Pt>& pts, bool sightedEnd) {
        l.traverses.push_back(observeFrom(r, pts, right, sightedEnd, typed));
        for (const Pt& p : pts)
            truth.append(QJsonObject{{"name", p.name}, {"x", p.x}, {"y", p.y}});
    };
    Pt prev = B, start = A;
    for (int k = 0; k < 5; ++k) {
        std::vector<Pt> main =
            GeneratedNetworks::walk(r, start, 90, 40, tag + QStringLiteral("m%1_").arg(k), 25, 90, 160);
        main.back().name = tag + QStringLiteral("N%1").arg(k);
        const Pt node = main.back();
        std::vector<Pt> side{prev, start};
        for (int i = 1; i <= 36; ++i) {
            const double f = i / 37.0;
            side.push_back({tag + QStringLiteral("s%1_%2").arg(k).arg(i),
                            start.x + (node.x - start.x) * f + 70 * std::sin(M_PI * f) + r.uniform(-10, 10),
                            start.y + (node.y - start.y) * f + r.uniform(-10, 10)});
        }
        side.push_back(node);
        std::vector<Pt> line{prev, start};
        line.insert(line.end(), main.begin(), main.end());
        add(line, false);
        add(side, false);
        prev = main[main.size() - 2];
        start = node;
    }
    const Pt C{tag + "C", start.x + 140, start.y + 40}, D{tag + "D", start.x + 260, start.y + 110};
    add({prev, start, C, D}, true);
    l.fixed = {{B, QString()}, {A, B.name}, {C, D.name}, {D, QString()}};
    l.json = {{"truth", truth}, {"typed", typed.text()}};
    return l;
}

// The layouts closed on a fixed point, each run by the commands that take it.
void layoutCases(QJsonArray& cases, const QString& path, const LayoutRunner& run) {
    Random r(9090);
    std::vector<Layout> layouts;
    int serial = 0;
    for (bool clockwise : {true, false})
        for (bool right : {true, false})
            for (double sign : {1.0, -1.0}) {
                const QString tag = QStringLiteral("L%1_").arg(++serial);
                const Pt A{tag + "A", 5000 + r.uniform(-100, 100), 5000 + r.uniform(-100, 100)};
                const int m = 4 + int(r.next() % 7);
                std::vector<Pt> pts = polygon(r, A, m, clockwise, tag + "P");
                // The polygon A, 1, ..., A: the direction of the first side
                // given, the angle at A kept on the last station.
                {
                    std::vector<Pt> ring = pts;
                    ring.push_back(A);
                    const double total = sign * r.uniform(8, 30);
                    std::vector<int> at;
                    for (int i = 1; i <= m; ++i)
                        at.push_back(i);
                    Layout l;
                    l.name = QStringLiteral("loop");
                    l.right = right;
                    l.fixed = {{A, QString()}};
                    l.traverses = {observeWith(r, ring, right, at, errorsSumming(r, m, total), {m}, &pts[1])};
                    l.json = {{"truth", ptsJson(ring)}, {"angle_errors", total}, {"clockwise", clockwise}};
                    layouts.push_back(l);
                }
                // The same polygon oriented on B: B, A, 1, ..., A, B.
                if (sign > 0) {
                    const double h = r.uniform(0, 360);
                    const Pt B{tag + "B", A.x + 180 * std::cos(h * M_PI / 180),
                               A.y + 180 * std::sin(h * M_PI / 180)};
                    std::vector<Pt> ring{B};
                    ring.insert(ring.end(), pts.begin(), pts.end());
                    ring.push_back(A);
                    ring.push_back(B);
                    const double total = r.uniform(-30, 30);
                    std::vector<int> at;
                    for (int i = 1; i <= m + 1; ++i)
                        at.push_back(i);
                    Layout l;
                    l.name = QStringLiteral("oriented");
                    l.right = right;
                    l.fixed = {{B, QString()}, {A, B.name}};
                    l.traverses = {
                        observeWith(r, ring, right, at, errorsSumming(r, m + 1, total), {0, m + 1}, nullptr)};
                    l.json = {{"truth", ptsJson(ring)}, {"angle_errors", total}, {"clockwise", clockwise}};
                    layouts.push_back(l);
                }
            }
    // Local site grids start at the origin: each layout again with its
    // point A at (0, 0).
    const size_t generated = layouts.size();
    for (size_t k = 0; k < generated; ++k) {
        Layout l = layouts[k];
        const Pt a = l.name == QLatin1String("oriented") ? l.fixed[1].p : l.fixed[0].p;
        moveLayout(l, -a.x, -a.y);
        layouts.push_back(l);
    }
    for (const Layout& l : layouts)
        for (const char* command : {"N34", "N36", "N59", "N60"}) {
            QJsonObject c = layoutJson(l);
            c.insert("kind", "layout");
            c.insert("command", command);
            c.insert("path", path);
            c.insert("result", run(l, QString::fromLatin1(command)));
            cases.append(c);
        }

    auto runNetwork = [&](const Layout& l) {
        QJsonObject c = layoutJson(l);
        c.insert("kind", "layout");
        c.insert("command", "N60");
        c.insert("path", path);
        c.insert("result", run(l, QStringLiteral("N60")));
        cases.append(c);
    };
    // A network: the polygon A, 1, ..., A and a traverse across it from the
    // side 1 - 2 (sighted at 1) to the point 5.
    for (bool right : {true, false}) {
        const Layout l =
            network(r, right, right ? QStringLiteral("NR_") : QStringLiteral("NL_"), Sight::None);
        runNetwork(l);
    }

    // The same network whose traverse across ends at the node 5, or at a
    // point N of its own short of it, with the angle measured there onto
    // the polygon's point 6: a sight onto another traverse's point, no side
    // to it. At N that angle alone checks the traverse. Anywhere, and with A
    // at the origin.
    for (bool atOrigin : {false, true})
        for (bool right : {true, false})
            for (Sight sight : {Sight::AtNode, Sight::AtOwnEnd}) {
                const QString tag = QStringLiteral("S%1%2%3_")
                                        .arg(right ? 'R' : 'L')
                                        .arg(atOrigin ? 'O' : 'F')
                                        .arg(sight == Sight::AtOwnEnd ? 'H' : 'N');
                Layout l = network(r, right, tag, sight);
                if (atOrigin)
                    moveLayout(l, -l.fixed[0].p.x, -l.fixed[0].p.y);
                runNetwork(l);
            }

    // Traverses starting on two points of another traverse, their first
    // direction typed exactly, roughly or not at all: branches under both
    // angle rules and a long chain of links.
    const Typed typings[] = {{true, 0}, {false, 0}, {true, 1}, {true, 20}};
    int typing = 0;
    for (const Typed& typed : typings) {
        ++typing;
        for (bool right : {true, false})
            runNetwork(
                branches(r, right, QStringLiteral("B%1%2_").arg(right ? 'R' : 'L').arg(typing), typed));
        runNetwork(chainOfLinks(r, typing % 2 == 0, QStringLiteral("K%1_").arg(typing), typed));
    }
}

} // namespace

int main(int argc, char** argv) {
    // The database path starts the data modules, which want a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool viaDatabase = argc == 4 && QByteArray(argv[2]) == "--db";
    if (argc != 2 && !viaDatabase) {
        std::fprintf(stderr, "usage: %s <output.json> [--db sqlite|postgresql]\n", argv[0]);
        return 2;
    }
    RecordingPrompt quiet;
    Prompt::install(&quiet);
    QJsonArray cases;
    if (viaDatabase) {
        const QByteArray backEnd = argv[3];
        if (backEnd != "sqlite" && backEnd != "postgresql") {
            std::fprintf(stderr, "unknown back end %s\n", argv[3]);
            return 2;
        }
        const bool pg = backEnd == "postgresql";
        if (pg && !PgTestDatabase::available()) {
            std::fprintf(stderr, "no PostgreSQL server given (VLM_TEST_PG is not set)\n");
            return 77;
        }
        Database db(pg ? DbKind::PostgreSQL : DbKind::SQLite, quiet);
        layoutCases(cases, QString::fromLatin1(backEnd),
                    [&](const Layout& l, const QString& command) { return db.run(l, command); });
        return writeCases(cases, argv[1]);
    }
    TDM3 dm;
    layoutCases(cases, QStringLiteral("memory"),
                [&](const Layout& l, const QString& command) { return runInMemory(dm, l, command, quiet); });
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
            std::vector<std::vector<Obs>> observed;
            for (size_t t = 0; t < lines.size(); ++t) {
                const auto o = observe(lines[t], right, true, sightedEnd[t], 5, 0.01);
                addTraverse(*s, int(t) + 1, o);
                observed.push_back(o);
                sys.append(QJsonObject{{"truth", ptsJson(lines[t])}, {"observations", obsJson(o)}});
            }
            const QJsonObject system{
                {"traverses", sys}, {"fixed", ptsJson({A, B, C, D})}, {"serror", 5}, {"merror", 5000}};
            record("system", right, system,
                   run(dm, std::move(s), [](CalcGeodeticData& c) { c.AdjustSystemRigorous(); }));
            // The same system numbered the other way round: the branch from
            // t1 comes before the traverse that reaches t1.
            auto reversed = newProject(right);
            for (const Pt& f : {A, B, C, D})
                reversed->addFixed(f.name, f.x, f.y, f.name == C.name ? dir(C, D) : 0);
            for (size_t t = 0; t < observed.size(); ++t)
                addTraverse(*reversed, int(t) + 1, observed[observed.size() - 1 - t]);
            record("system", right, system,
                   run(dm, std::move(reversed), [](CalcGeodeticData& c) { c.AdjustSystemRigorous(); }));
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
        std::vector<std::vector<Obs>> observed;
        auto add = [&](const std::vector<Pt>& pts, bool sightedEnd) {
            const auto o = observe(pts, right, true, sightedEnd, 5, 0.01);
            addTraverse(*p, ++move, o);
            observed.push_back(o);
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
        const QJsonObject chain{
            {"traverses", sys}, {"fixed", ptsJson({A, B, C, D})}, {"serror", 5}, {"merror", 5000}};
        record("system", right, chain,
               run(dm, std::move(p), [](CalcGeodeticData& c) { c.AdjustSystemRigorous(); }));
        // The chain numbered from its far end: every loop but the first
        // starts on a traverse numbered after it, three links deep.
        auto reversed = newProject(right);
        reversed->addFixed(B.name, B.x, B.y);
        reversed->addFixed(A.name, A.x, A.y);
        reversed->addFixed(C.name, C.x, C.y, dir(C, D));
        reversed->addFixed(D.name, D.x, D.y);
        for (size_t t = 0; t < observed.size(); ++t)
            addTraverse(*reversed, int(t) + 1, observed[observed.size() - 1 - t]);
        record("system", right, chain,
               run(dm, std::move(reversed), [](CalcGeodeticData& c) { c.AdjustSystemRigorous(); }));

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

    return writeCases(cases, argv[1]);
}
