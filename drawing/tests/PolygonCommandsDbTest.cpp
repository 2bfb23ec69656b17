// The polygon commands of the drawing editor on a register: the coordinate
// cross-check's control annotation, the cuts and the parts stored as new
// parcels or contours, the calculation-table outputs and the annotation of
// points on a line.
#include "common/GreedGauges.h"
#include "drawing/CrossCheck.h"
#include "drawing/PolygonCommands.h"
#include "drawing/tests/DrawingFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {
struct Marked {
    double X, Y;
};

std::vector<Marked> controlMarks(DrawDb& t, int idObject) {
    std::vector<Marked> out;
    QSqlQuery q =
        TestDb::runOn(t.conn,
                      QStringLiteral("SELECT P.X, P.Y FROM NotePoint P, Note N WHERE P.ID_Note = N.ID_Note "
                                     "AND N.ID_Object = ? AND N.Note = ? ORDER BY P.SortNumber"),
                      {idObject, CrossCheck::ControlText()});
    while (q.next())
        out.push_back({q.value(0).toDouble(), q.value(1).toDouble()});
    return out;
}

int controlNotes(DrawDb& t, int idObject) {
    return t.count(QStringLiteral("Note"), QStringLiteral("ID_Object = ? AND Note = ?"),
                   {idObject, CrossCheck::ControlText()});
}

bool marks(const std::vector<Marked>& m, double x, double y) {
    return std::any_of(m.begin(), m.end(), [&](const Marked& p) { return p.X == x && p.Y == y; });
}

// A 10 m square parcel at the origin (north up, clockwise).
int squareParcel(DrawDb& t) {
    const int id = t.addParcel();
    t.addBoundary(t.addContour(id), SquareRing(0, 0, 10));
    return id;
}

void runCheck(DrawDb& t) {
    CrossCheck::CheckParcelCoordinates(*t.doc, GreedGauges::instance());
    EXPECT_FALSE(GreedGauges::instance().state().Visible);
}
} // namespace

VLM_BOTH_BACKENDS(CrossCheck, MarksOfTheComparedLayers, DrawDb& t) {
    struct Case {
        const char* name;
        std::vector<std::vector<RowPoint>> plans;
        std::vector<Marked> expected; // each must be marked; none marked when empty
    };
    const std::vector<RowPoint> offByMm{{1, 0.001, 0}, {2, 10, 0}, {3, 10, 10}, {4, 0, 10}, {1, 0.001, 0}};
    // A plan square on the parcel's northern half: its corners (5, 0) and
    // (5, 10) lie inside the parcel's edges.
    const std::vector<RowPoint> tJunction{{1, 5, 0}, {2, 10, 0}, {3, 10, 10}, {4, 5, 10}, {1, 5, 0}};
    const Case cases[] = {
        {"none", {}, {}},
        {"on the parcel's vertices", {SquareRing(0, 0, 10)}, {}},
        {"1 mm off", {offByMm}, {{0.001, 0}, {0, 0}}},
        {"T-junction", {tJunction}, {{5, 0}, {5, 10}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = squareParcel(t);
        for (const auto& plan : c.plans)
            t.plan(id, QStringLiteral("план"), plan);
        runCheck(t);
        const std::vector<Marked> m = controlMarks(t, id);
        EXPECT_EQ(controlNotes(t, id), c.expected.empty() ? 0 : 1);
        for (const Marked& e : c.expected)
            EXPECT_TRUE(marks(m, e.X, e.Y)) << e.X << " " << e.Y;
        if (c.expected.empty()) {
            EXPECT_TRUE(m.empty());
        }
        t.rows = {};
    }
}

VLM_BOTH_BACKENDS(CrossCheck, OnceAVertexTouchingContoursAndTheNoteItself, DrawDb& t) {
    // Two plan contours elsewhere, equal to each other: every parcel vertex
    // is marked once however many of them lack it; the plans mark nothing.
    const int id = squareParcel(t);
    t.plan(id, QStringLiteral("a"), SquareRing(50, 50, 5));
    t.plan(id, QStringLiteral("b"), SquareRing(50, 50, 5));
    runCheck(t);
    EXPECT_EQ(controlMarks(t, id).size(), 5u);
    QSqlQuery q =
        TestDb::runOn(t.conn,
                      QStringLiteral("SELECT ID_Layer, ID_Type, TextSymbol, FontName, FontSize, TextColor "
                                     "FROM Note WHERE ID_Object = ?"),
                      {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("l"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("Wingdings"));
    EXPECT_EQ(q.value(4).toInt(), 10);
    EXPECT_EQ(q.value(5).toInt(), 33023);
    EXPECT_EQ(t.host.ListLayers[EditorHost::RowSituation].ShownImage, EditorHost::ImageShown);

    // Two touching parcel contours are not compared with each other.
    t.rows = {};
    const int other = t.addParcel(QStringLiteral("вул. Польова, 2"));
    t.addBoundary(t.addContour(other), SquareRing(0, 0, 10));
    t.addBoundary(t.addContour(other, 2), SquareRing(0, 10, 5));
    runCheck(t);
    EXPECT_EQ(controlNotes(t, other), 0);
}

VLM_BOTH_BACKENDS(CrossCheck, SecondRunReplacesAStopOrFailureKeeps, DrawDb& t) {
    const int id = squareParcel(t);
    t.plan(id, QStringLiteral("план"), SquareRing(50, 50, 5));
    // An old control annotation in other letters goes too.
    t.note(id, 2, 1, CrossCheck::ControlText().toUpper(), {{1, 7, 7}});
    runCheck(t);
    runCheck(t);
    EXPECT_EQ(t.count(QStringLiteral("Note"), QStringLiteral("ID_Object = ?"), {id}), 1);
    EXPECT_EQ(controlMarks(t, id).size(), 10u);

    const QStringList notes = t.snapshot(QStringLiteral("Note"));
    const QStringList points = t.snapshot(QStringLiteral("NotePoint"));
    // A stop asked for while it runs.
    GreedGauges& gauges = GreedGauges::instance();
    gauges.Pump = [&gauges] { gauges.RequestStop(); };
    runCheck(t);
    gauges.Pump = nullptr;
    EXPECT_EQ(t.snapshot(QStringLiteral("Note")), notes);
    EXPECT_EQ(t.snapshot(QStringLiteral("NotePoint")), points);
    // A failure while the marks are written.
    t.failOn(QStringLiteral("NotePoint"), QStringLiteral("INSERT"));
    EXPECT_THROW(CrossCheck::CheckParcelCoordinates(*t.doc, gauges), VlmError);
    EXPECT_FALSE(gauges.state().Visible);
    t.stopFailing(QStringLiteral("NotePoint"), QStringLiteral("INSERT"));
    EXPECT_EQ(t.snapshot(QStringLiteral("Note")), notes);
    EXPECT_EQ(t.snapshot(QStringLiteral("NotePoint")), points);
}
