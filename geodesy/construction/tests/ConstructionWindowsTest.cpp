// The construction windows on their main roads, offscreen, through the
// drawing editor's and the register's links.
#include "drawing/DrawingLinks.h"
#include "drawing/EditorHost.h"
#include "drawing/tests/RecordingEditorServices.h"
#include "geodesy/construction/ConstructionLinksUi.h"
#include "geodesy/construction/FCalcBazis.h"
#include "geodesy/construction/FCalcBuffer.h"
#include "geodesy/construction/FCalcLine.h"
#include "geodesy/construction/FMarkCalc.h"
#include "geodesy/construction/FPutToRound.h"
#include "geodesy/points/LstPoint.h"
#include "register/CommandMap.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// The installed links reach the counter, the pane and the written lines through this, so a Linked
// has to stay where it was built: in a copy the links would still point at the old object. A test
// may fill pane after construction, since the link returns it when asked, not when installed.
struct Linked {
    EditorHost host;
    RecordingEditorServices table;
    int recalcs = 0;
    PointCircle::ImportPane pane;
    QStringList written;
    Linked() {
        table.InstallIn(host.Table);
        ConstructionLinks::Install(
            [this] {
                return ConstructionTable::Link{&host, {}, {}, {}, [this] { ++recalcs; }};
            },
            [this] { return pane; }, [this](const QStringList& l) { written = l; });
    }
    // The links are taken down in the destructor's body, before the members they point to go, so
    // that the next test starts without them.
    ~Linked() {
        ConstructionLinks::Reset();
        ListPointWindow::Reset();
    }
    QString cell(int row, int col) const { return host.StringGrid1[size_t(row)][size_t(col)]; }
};

// The picker answers with the vertex of the key.
ScriptedModalRunner::Handler pickKey(RegisterDb& db, int key) {
    // The key is held by value because the handler runs later, after pickKey has returned; db is
    // held by reference and must outlive the queued handler. The button takes the current row of
    // QiPoint, so locate has to come before the click.
    return [&db, key](QDialog* d) {
        auto* w = static_cast<TListPoint*>(d);
        w->show();
        EXPECT_TRUE(db.dm().QiPoint->locate(QStringLiteral("ID_Point"), key));
        w->SpeedButton1->click();
        return w->result();
    };
}
ScriptedModalRunner::Handler cancelPick() {
    return [](QDialog* d) {
        d->reject();
        return d->result();
    };
}

// The keys come in ring order, the closing point's last, so keys[i] belongs to the i-th corner
// given to addContour. The contour 0,0 100,0 101,10 0,10 0,0 gives five keys, and keys[3] is the
// corner 0,10.
std::vector<int> keysOf(RegisterDb& db, int contour) {
    std::vector<int> keys;
    QSqlQuery q = db.m.run("Select ID_Point From Point Where ID_Polygon = ? Order By SortNumber", {contour});
    while (q.next())
        keys.push_back(q.value(0).toInt());
    return keys;
}
} // namespace

VLM_BOTH_BACKENDS(ConstructionWindows, IntersectionDistances, DbKind kind) {
    RegisterDb db(kind, QList<int>{1, 22});
    ASSERT_TRUE(db.startOn(db.addParcel(QStringLiteral("1"), 0)));
    Linked links;
    ScriptedModalRunner runner;
    ScriptedPrompt prompt;
    runner.expect("MarkCalc", [&](QDialog* d) {
        auto* w = static_cast<TMarkCalc*>(d);
        w->Edit1->setText(QStringLiteral("4"));
        w->Edit2->setText(QStringLiteral("5"));
        // 4 and 5 make 9, short of the base of 10, so the circles cannot meet. The message is
        // expected before the click because it comes up while the click is being handled.
        prompt.expect(QStringLiteral("больше суммарного расстояния"));
        w->btnCalc->click();
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_FALSE(w->isVisible() && w->result() == QDialog::Accepted);
        // 6 and 5 make 11 and differ by 1, so with a base of 10 the circles cross; the same
        // window, still open after the refusal, takes the new value.
        w->Edit1->setText(QStringLiteral("6"));
        w->btnCalc->click();
        return w->result();
    });
    const auto distances = DrawingLinks::MarkCalc(QStringLiteral("Enter"), 10);
    ASSERT_TRUE(distances);
    EXPECT_EQ(*distances, std::make_pair(6.0, 5.0));
    EXPECT_EQ(links.cell(1, 2), QStringLiteral("30"));
    EXPECT_EQ(links.cell(2, 2), QStringLiteral("90"));
    EXPECT_EQ(links.cell(1, 1), QStringLiteral("6"));
    EXPECT_EQ(links.cell(2, 1), QStringLiteral("5"));

    // One circle inside the other: refused, and cancelled.
    runner.expect("MarkCalc", [&](QDialog* d) {
        auto* w = static_cast<TMarkCalc*>(d);
        // 15 less 2 is 13, more than the base of 10, so the smaller circle lies wholly inside the
        // larger.
        w->Edit1->setText(QStringLiteral("2"));
        w->Edit2->setText(QStringLiteral("15"));
        prompt.expect(QStringLiteral("меньше разности расстояний"));
        w->btnCalc->click();
        w->btnCancel->click();
        return w->result();
    });
    EXPECT_FALSE(DrawingLinks::MarkCalc(QStringLiteral("Enter"), 10));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// The line 0-100 fitted to the base 0-101 from the middle and written back;
// a cancelled second pick goes back to the first.
VLM_BOTH_BACKENDS(ConstructionWindows, BaseFittedAndRewritten, DbKind kind) {
    // Both runs pick and calculate alike; only the rewrite differs, so the checks on the grid are
    // unconditional and those on the stored points depend on right.
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "with the right" : "without the right");
        RegisterDb db(kind, right ? QList<int>{1, 22} : QList<int>{1});
        const int parcel = db.addParcel(QStringLiteral("1"), 0);
        const int contour = db.addContour(
            parcel, {QPointF(0, 0), QPointF(100, 0), QPointF(101, 10), QPointF(0, 10), QPointF(0, 0)});
        ASSERT_TRUE(db.startOn(parcel));
        const std::vector<int> keys = keysOf(db, contour);
        Linked links;
        ScriptedModalRunner runner;
        ScriptedPrompt prompt;
        // Six picks for four points: the first corner, a cancelled second pick that returns to the
        // first, the first corner again, then its partner keys[1]. The base follows as keys[3] to
        // keys[2], from 0,10 to 101,10, so that it runs the same way as the line.
        runner.expect("ListPoint", pickKey(db, keys[0]))
            .expect("ListPoint", cancelPick())
            .expect("ListPoint", pickKey(db, keys[0]))
            .expect("ListPoint", pickKey(db, keys[1]))
            .expect("ListPoint", pickKey(db, keys[3]))
            .expect("ListPoint", pickKey(db, keys[2]));
        runner.expect("CalcBazis", [&](QDialog* d) {
            auto* w = static_cast<TCalcBazis*>(d);
            EXPECT_EQ(w->Edit25->text(), QStringLiteral("101"));
            EXPECT_EQ(w->ResultLabels[0][0]->text(), QStringLiteral("-0,500"));
            EXPECT_EQ(w->ResultLabels[1][0]->text(), QStringLiteral("100,500"));
            if (!right)
                prompt.expect(QStringLiteral("Нет прав"));
            w->btnRewrite->click();
            return w->result();
        });
        DrawingLinks::CalcBazis(QStringLiteral("Bazis1"));
        EXPECT_EQ(runner.pending(), 0);
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_EQ(links.cell(2, 6), QStringLiteral("-0,5"));
        EXPECT_EQ(links.cell(3, 6), QStringLiteral("100,5"));
        // An X of -0.5 or 100.5 occurs nowhere in the contour as built, so the count is the number
        // of rows rewritten.
        EXPECT_EQ(db.count("Select Count(*) From Point Where X = -0.5 Or X = 100.5"), right ? 2 : 0);
        EXPECT_EQ(links.recalcs, right ? 1 : 0);
        // Cancelling the first pick closes the window before it shows.
        runner.expect("ListPoint", cancelPick());
        DrawingLinks::CalcBazis(QStringLiteral("Bazis1"));
        EXPECT_EQ(runner.pending(), 0);
        EXPECT_EQ(runner.shown().count(QStringLiteral("CalcBazis")), 1);
        // The ring's closing point is a row of its own and stays.
        EXPECT_EQ(db.count("Select Count(*) From Point Where X = 0 And Y = 0"), right ? 1 : 2);
    }
}

// The secant of a rectangle 50 m by 100 m clockwise along its north side,
// a missing width first.
VLM_BOTH_BACKENDS(ConstructionWindows, SecantAndBuffer, DbKind kind) {
    RegisterDb db(kind, QList<int>{1, 22});
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    const int contour = db.addContour(
        parcel, {QPointF(0, 0), QPointF(50, 0), QPointF(50, 100), QPointF(0, 100), QPointF(0, 0)});
    ASSERT_TRUE(db.startOn(parcel));
    const std::vector<int> keys = keysOf(db, contour);
    Linked links;
    // A text in a row the secant does not fill shows when the result columns are cleared: a
    // refused calculation must leave it, a successful one removes it.
    links.host.StringGrid1[5][6] = QStringLiteral("kept");
    ScriptedModalRunner runner;
    ScriptedPrompt prompt;
    runner.expect("CalcLine", [&](QDialog* d) {
        auto* w = static_cast<TCalcLine*>(d);
        EXPECT_EQ(w->Row1[0]->text(), QString::number(keys[1]));
        w->Edit1->clear();
        prompt.expect(QStringLiteral("необходимо выбрать координаты двух точек"));
        w->btnCalc->click();
        EXPECT_EQ(links.cell(5, 6), QStringLiteral("kept"));
        w->Edit1->setText(QStringLiteral("4"));
        // The side runs from 50,0 to 50,100. A width of 4 moves it inward to X = 46, and rbBeyond
        // carries each end 10 past its corner, to Y = -10 and 110.
        w->rbBeyond->setChecked(true);
        w->btnCalc->click();
        return w->result();
    });
    DrawingLinks::ChosenPoint a{keys[1], 2, 2, 50, 0}, b{keys[2], 3, 3, 50, 100};
    DrawingLinks::CalcLine(a, b);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(links.cell(2, 6), QStringLiteral("46"));
    EXPECT_EQ(links.cell(2, 7), QStringLiteral("-10"));
    EXPECT_EQ(links.cell(3, 6), QStringLiteral("46"));
    EXPECT_EQ(links.cell(3, 7), QStringLiteral("110"));
    EXPECT_TRUE(links.cell(5, 6).isEmpty());
    EXPECT_EQ(links.table.count("RedrawTableOverlay"), 1);

    // The buffer once round the ring at 1 m stays open until cancelled.
    runner.expect("CalcBuffer", [&](QDialog* d) {
        auto* w = static_cast<TCalcBuffer*>(d);
        w->Edit1->setText(QStringLiteral("1"));
        w->btnCalc->click();
        EXPECT_NE(w->result(), QDialog::Accepted);
        w->btnCancel->click();
        return w->result();
    });
    // The same point as start and end means the whole ring, not an empty stretch.
    DrawingLinks::ChosenPoint s{keys[0], 1, 1, 0, 0};
    DrawingLinks::CalcBuffer(s, s);
    // Each corner goes outward by 1 on both axes: 0,0 becomes -1,-1 and 50,100 becomes 51,101. The
    // fifth row repeats the first to close the ring. The rows start at grid row 2, as the secant's
    // did, so they overwrite it.
    const QStringList want[] = {{"-1,000", "-1,000"},
                                {"51,000", "-1,000"},
                                {"51,000", "101,000"},
                                {"-1,000", "101,000"},
                                {"-1,000", "-1,000"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(links.cell(2 + i, 6), want[i][0]) << i;
        EXPECT_EQ(links.cell(2 + i, 7), want[i][1]) << i;
    }
}

// The register's plan contour of one point made a circle of four, and the
// import pane's points made circles.
VLM_BOTH_BACKENDS(ConstructionWindows, PointToCircle, DbKind kind) {
    RegisterDb db(kind, QList<int>{1, 22});
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    const int land = db.build.plan(parcel, QStringLiteral("П"), {{1, 100, 200, 0}});
    ASSERT_TRUE(db.startOn(parcel));
    Linked links;
    ScriptedModalRunner runner;
    ScriptedPrompt prompt;
    runner.expect("PutToRound", [&](QDialog* d) {
        auto* w = static_cast<TPutToRound*>(d);
        EXPECT_EQ(w->Rows[4][0]->text(), QStringLiteral("100"));
        EXPECT_EQ(w->Rows[4][1]->text(), QStringLiteral("200"));
        EXPECT_TRUE(w->Memo1->toPlainText().isEmpty()) << "nothing computed until asked";
        EXPECT_EQ(w->SpeedButton3->text(), QStringLiteral("Преобразовать"));
        w->Edit1->setText(QStringLiteral("0"));
        w->SpeedButton1->click();
        EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());
        w->Edit1->setText(QStringLiteral("10"));
        // With a good radius the count of -1 is stopped on its own, and the check below finds the
        // single row still there, so the refusal comes before anything is written.
        w->Edit2->setText(QStringLiteral("-1"));
        prompt.expect(QStringLiteral("Количество точек"));
        w->SpeedButton3->click();
        EXPECT_EQ(db.count("Select Count(*) From LandPoint"), 1);
        w->Edit2->setText(QStringLiteral("4"));
        w->SpeedButton3->click();
        return w->result();
    });
    CommandMap::PutToRound();
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    // Four points on the circle and one more that closes it, in place of the single point: 4 + 1 =
    // 5.
    EXPECT_EQ(db.count("Select Count(*) From LandPoint Where ID_Land = ?", {land}), 5);

    // A radius of "0" converts nothing: the contour stays as it is.
    runner.expect("PutToRound", [&](QDialog* d) {
        auto* w = static_cast<TPutToRound*>(d);
        // The circle's four points give back its radius.
        EXPECT_NEAR(w->Edit1->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 10, 1e-6);
        w->Edit1->setText(QStringLiteral("0"));
        w->SpeedButton3->click();
        return w->result();
    });
    CommandMap::PutToRound();
    EXPECT_EQ(runner.pending(), 0);
    // Number 1 stands on the first point and again on the closing one, hence two rows for one
    // ring.
    EXPECT_EQ(db.count("Select Count(*) From LandPoint Where ID_Land = ? And Number = 1", {land}), 2);

    links.pane.Lines = {QStringLiteral("00001 10 20 0"), QStringLiteral("00002 30 40 0")};
    runner.expect("PutToRound", [&](QDialog* d) {
        auto* w = static_cast<TPutToRound*>(d);
        EXPECT_EQ(w->SpeedButton3->text(), QStringLiteral("Сохранить"));
        EXPECT_FALSE(w->SpeedButton9->isEnabled());
        w->Edit1->setText(QStringLiteral("1"));
        w->Edit2->setText(QStringLiteral("4"));
        w->SpeedButton3->click();
        return w->result();
    });
    ConstructionLinks::ShowPutToRound(QStringLiteral("Memo1"));
    ASSERT_EQ(links.written.size(), 10);
    EXPECT_EQ(links.written[4], links.written[0]);
}
