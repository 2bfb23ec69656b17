// The coordinate tools' windows on their main roads, offscreen, through the
// register's and the drawing editor's links.
#include "drawing/DrawingLinks.h"
#include "drawing/EditorHost.h"
#include "drawing/tests/RecordingEditorServices.h"
#include "geodesy/transform/CommonPoints.h"
#include "geodesy/transform/CoordinateLinksUi.h"
#include "geodesy/transform/FCalcRotate.h"
#include "geodesy/transform/FCalcShift.h"
#include "geodesy/transform/FTransformXY.h"
#include "register/CommandMap.h"
#include "register/tests/RegisterFixture.h"
#include "shell/StartData.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
struct Linked {
    int recalcs = 0;
    EditorHost host;
    Linked() {
        CoordinateLinks::Install(
            [this]() -> CoordinateCommands::EditorRecalc { return [this] { ++recalcs; }; },
            [] { return qMakePair(QStringLiteral("12,5"), QStringLiteral("7,25")); },
            [this] { return &host; });
    }
    ~Linked() { CoordinateLinks::Reset(); }
};
} // namespace

// The register's coordinate command: the window with "5", the shift by the
// typed one million metres of every object, the message; then the editor's
// items run without the window and a new point from its cursor.
TEST(CoordinateWindows, ShiftFromTheRegisterAndEditorItems) {
    RegisterDb db(DbKind::SQLite, QList<int>{1, 22});
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    const int contour =
        db.addContour(parcel, {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 0)});
    db.build.plan(parcel, QStringLiteral("П"), {{1, 5, 5, 0}});
    ASSERT_TRUE(db.startOn(parcel));
    Linked links;
    ScriptedModalRunner runner;
    ScriptedPrompt prompt;
    runner.expect("TransformXY", [&](QDialog* d) {
        auto* w = static_cast<TTransformXY*>(d);
        EXPECT_TRUE(w->mShiftPoints->isEnabled());
        EXPECT_FALSE(w->mAddPlanMinPoly->isEnabled());
        EXPECT_EQ(w->Edit1->text(), QStringLiteral("1000000"));
        prompt.expect("по заданной величине", MbOk).expect("успешно выполнено");
        w->mShiftPoints->trigger();
        return w->result();
    });
    CommandMap::TransformXY(CommandMap::TransformOf::ParcelVertices);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(db.count("Select Count(*) From Point Where X >= 1000000 And Y >= 1000000"), 4);
    EXPECT_EQ(db.count("Select Count(*) From LandPoint Where X = 1000005 And Y = 1000005"), 1);
    EXPECT_EQ(links.recalcs, 1);

    // The editor's "first point" item on the current vertex, no window.
    db.dm().TbPoint->locate(QStringLiteral("SortNumber"), 2);
    DrawingLinks::TransformXY(QStringLiteral("5"), QStringLiteral("mPointToUp"));
    EXPECT_EQ(db.m.value("Select SortNumber From Point Where ID_Polygon = ? And X = 1000010 And Y = 1000000 "
                         "Order By SortNumber",
                         {contour})
                  .toInt(),
              1);

    // A new point at the editor's cursor.
    runner.expect("ClickPoint", [](QDialog* d) {
        auto* w = static_cast<TClickPoint*>(d);
        EXPECT_EQ(w->Edit1->text(), QStringLiteral("12,5"));
        w->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"))->click();
        return w->result();
    });
    DrawingLinks::ClickPoint();
    EXPECT_EQ(db.count("Select Count(*) From Point Where X = 12.5 And Y = 7.25"), 1);
}

// The editor's key command: the common points pasted into the key window,
// fitted and taken over, the current parcel converted, the key saved.
TEST(CoordinateWindows, KeyFittedFromPastedPointsAndApplied) {
    RegisterDb db(DbKind::SQLite, QList<int>{1, 22});
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    db.addContour(parcel, {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 0)});
    ASSERT_TRUE(db.startOn(parcel));
    QTemporaryDir folder;
    TStartData start;
    start.StartPath = start.WorkPath = folder.path();
    SetStartData(&start);
    Linked links;
    ScriptedModalRunner runner;
    ScriptedPrompt prompt;
    runner.expect("CalcShift", [&](QDialog* d) {
        auto* w = static_cast<TCalcShift*>(d);
        EXPECT_TRUE(w->SpeedButton7->isEnabled());
        EXPECT_FALSE(w->SpeedButton4->isEnabled());
        EXPECT_EQ(w->cbGeoSystems->count(), 1);
        runner.expect("CalcTransform", [](QDialog* t) {
            auto* k = static_cast<TCalcTransform*>(t);
            // A pure shift by (1000, 2000) between the systems.
            k->Paste(
                QStringLiteral("1 0 0 0 1000 2000 0\r\n2 100 0 0 1100 2000 0\r\n3 0 100 0 1000 2100 0\r\n"));
            EXPECT_EQ(k->DBGrid1->rowCount(), 3);
            k->findChild<QAbstractButton*>(QStringLiteral("SpeedButton2"))->click();
            EXPECT_EQ(k->edKof->text(), QStringLiteral("1"));
            return k->result();
        });
        w->SpeedButton3->click();
        EXPECT_EQ(w->edCx->text(), QStringLiteral("1000"));
        EXPECT_EQ(w->edCy->text(), QStringLiteral("2000"));
        w->edName->setText(QStringLiteral("Місцева"));
        w->SpeedButton2->click();
        prompt.expect("преобразовать координаты ?", MbOk).expect("успешно выполнено");
        w->SpeedButton7->click();
        return w->result();
    });
    DrawingLinks::CalcShift(QStringLiteral("Full"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(db.count("Select Count(*) From Point Where X >= 1000 And Y >= 2000"), 4);
    EXPECT_EQ(QFileInfo(CalcShift::KeysFile(folder.path())).size(), 296);
    EXPECT_TRUE(QFileInfo::exists(CommonPointStore::FileIn(folder.path())));
}

// The editor's conversion between rectangular systems: a typed rotation of
// 90° about the station, computed into the calculation table from row 2,
// then written over the parcel.
TEST(CoordinateWindows, RotationComputedIntoTheTableAndWritten) {
    RegisterDb db(DbKind::SQLite, QList<int>{1, 22});
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    db.addContour(parcel, {QPointF(100, 200), QPointF(110, 200), QPointF(110, 210), QPointF(100, 200)});
    ASSERT_TRUE(db.startOn(parcel));
    Linked links;
    RecordingEditorServices table;
    table.InstallIn(links.host.Table);
    links.host.StringGrid1[900][6] = QStringLiteral("old");
    ScriptedModalRunner runner;
    ScriptedPrompt prompt;
    runner.expect("CalcRotate", [&](QDialog* d) {
        auto* w = static_cast<TCalcRotate*>(d);
        EXPECT_EQ(w->EdRound->text(), QStringLiteral("3"));
        w->LX1->setText(QStringLiteral("100"));
        w->LY1->setText(QStringLiteral("200"));
        w->LX2->setText(QStringLiteral("100"));
        w->LY2->setText(QStringLiteral("200"));
        w->ED2->setText(QStringLiteral("90"));
        w->SpeedButton2->click();
        EXPECT_EQ(table.count("RedrawTableOverlay"), 1);
        EXPECT_EQ(links.host.StringGrid1[900][6], QString());
        EXPECT_EQ(links.host.StringGrid1[1][6], QString());
        EXPECT_EQ(links.host.StringGrid1[3][6], QStringLiteral("100"));
        EXPECT_EQ(links.host.StringGrid1[3][7], QStringLiteral("210"));
        EXPECT_EQ(links.host.StringGrid1[3][8], QStringLiteral("0"));
        prompt.expect("перезаписать трансформированные координаты", MbOk);
        w->SpeedButton7->click();
        return w->result();
    });
    DrawingLinks::CalcRotate();
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    // The point 10 m north of the station is now 10 m east of it.
    EXPECT_EQ(db.count("Select Count(*) From Point Where X = 100 And Y = 210"), 1);
    EXPECT_EQ(db.count("Select Count(*) From Point Where X = 90 And Y = 210"), 1);
    EXPECT_EQ(links.recalcs, 1);
}

// The drawing editor's transformation by key: cancelled, the key window
// hands back nothing; "Рассчитать" converts the two points alone (no table
// written) and hands them back; the rotation window then shows both pairs.
TEST(CoordinateWindows, TwoPointsConvertedByKeyIntoTheRotation) {
    RegisterDb db(DbKind::SQLite, QList<int>{1, 22});
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    db.addContour(parcel, {QPointF(100, 200), QPointF(110, 200), QPointF(110, 210), QPointF(100, 200)});
    ASSERT_TRUE(db.startOn(parcel));
    QTemporaryDir folder;
    TStartData start;
    start.StartPath = start.WorkPath = folder.path();
    SetStartData(&start);
    Linked links;
    ScriptedModalRunner runner;
    const VlmTypes::TCalcPoint p1{1, 100, 200, 5}, p2{1, 110, 200, 6};

    runner.expect("CalcShift", [](QDialog* d) {
        auto* w = static_cast<TCalcShift*>(d);
        EXPECT_TRUE(w->SpeedButton4->isEnabled());
        EXPECT_FALSE(w->SpeedButton7->isEnabled());
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(DrawingLinks::ConvertByKey(parcel, p1, p2).has_value());

    runner.expect("CalcShift", [](QDialog* d) {
        auto* w = static_cast<TCalcShift*>(d);
        w->edCx->setText(QStringLiteral("1000"));
        w->edCy->setText(QStringLiteral("2000"));
        w->SpeedButton4->click();
        return w->result();
    });
    const auto converted = DrawingLinks::ConvertByKey(parcel, p1, p2);
    EXPECT_EQ(runner.pending(), 0);
    ASSERT_TRUE(converted.has_value());
    EXPECT_DOUBLE_EQ(converted->first.X, 1100);
    EXPECT_DOUBLE_EQ(converted->first.Y, 2200);
    EXPECT_DOUBLE_EQ(converted->first.H, 5);
    EXPECT_DOUBLE_EQ(converted->second.X, 1110);
    EXPECT_DOUBLE_EQ(converted->second.H, 6);
    EXPECT_EQ(db.count("Select Count(*) From Point Where X >= 1000"), 0) << "no table is written";

    runner.expect("CalcRotate", [](QDialog* d) {
        auto* w = static_cast<TCalcRotate*>(d);
        EXPECT_EQ(w->LX1->text(), QStringLiteral("100"));
        EXPECT_EQ(w->LY2->text(), QStringLiteral("200"));
        EXPECT_EQ(w->LZ2->text(), QStringLiteral("6"));
        EXPECT_EQ(w->EX1->text(), QStringLiteral("1100"));
        EXPECT_EQ(w->EY1->text(), QStringLiteral("2200"));
        EXPECT_EQ(w->EX2->text(), QStringLiteral("1110"));
        return int(QDialog::Rejected);
    });
    auto arr = [](const VlmTypes::TCalcPoint& p) {
        VlmTypes::TArrPoint a;
        a.X = p.X;
        a.Y = p.Y;
        a.H = p.H;
        return a;
    };
    DrawingLinks::CalcRotateReduced(arr(p1), arr(p2), arr(converted->first), arr(converted->second));
    EXPECT_EQ(runner.pending(), 0);
    SetStartData(nullptr);
}

// The conversion over two points chosen in the drawing: the window opens
// with them as the station and the target of the conditional system, and a
// typed rotation about the station is written over the parcel.
TEST(CoordinateWindows, RotationOverTwoChosenPoints) {
    RegisterDb db(DbKind::SQLite, QList<int>{1, 22});
    const int parcel = db.addParcel(QStringLiteral("1"), 0);
    db.addContour(parcel, {QPointF(100, 200), QPointF(110, 200), QPointF(110, 210), QPointF(100, 200)});
    ASSERT_TRUE(db.startOn(parcel));
    Linked links;
    ScriptedModalRunner runner;
    ScriptedPrompt prompt;
    runner.expect("CalcRotate", [&](QDialog* d) {
        auto* w = static_cast<TCalcRotate*>(d);
        QStringList boxes;
        for (QLineEdit* e : {w->LX1, w->LY1, w->LZ1, w->LX2, w->LY2, w->LZ2})
            boxes << e->text();
        EXPECT_EQ(boxes, (QStringList{QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("1,25"),
                                      QStringLiteral("110,5"), QStringLiteral("200"), QStringLiteral("0")}));
        // The window is kept: the second system's boxes of an earlier use stay.
        for (QLineEdit* e : {w->EX1, w->EY1, w->EZ1, w->EX2, w->EY2, w->EZ2})
            e->clear();
        w->ED2->setText(QStringLiteral("90"));
        w->SpeedButton2->click();
        prompt.expect("перезаписать трансформированные координаты", MbOk);
        w->SpeedButton7->click();
        return w->result();
    });
    VlmTypes::TArrPoint first, second;
    first.X = 100;
    first.Y = 200;
    first.H = 1.25;
    second.X = 110.5;
    second.Y = 200;
    DrawingLinks::CalcRotatePoints(first, second);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(db.count("Select Count(*) From Point Where X = 100 And Y = 210"), 1);
    EXPECT_EQ(links.recalcs, 1);
}

// The common points: "Пометить" toggles the current row and moves on; rows
// not active are left out of the fit; a kept table is emptied on "Yes";
// "X, Y -> U,V" swaps the systems.
TEST(CoordinateWindows, CommonPointsMarkedSwappedAndKept) {
    QTemporaryDir folder;
    ScriptedPrompt prompt;
    {
        TCalcTransform w;
        w.Open(folder.path());
        w.Paste(QStringLiteral("1 0 0 0 1000 2000 0\n2 100 0 0 1100 2000 0\n3 0 100 0 1000 2100 0\n"
                               "4 50 50 0 9999 9999 0"));
        ASSERT_EQ(w.DBGrid1->rowCount(), 4);
        w.DBGrid1->setCurrentCell(3, 1);
        w.N3->trigger();
        EXPECT_EQ(w.DBGrid1->item(3, 0)->text(), QString());
        w.Calculate();
        EXPECT_EQ(w.edCx->text(), QStringLiteral("1000"));
        w.DBGrid1->setCurrentCell(0, 1);
        w.N3->trigger();
        w.N3->trigger();
        EXPECT_EQ(w.DBGrid1->currentRow(), 2);
        EXPECT_EQ(w.DBGrid1->item(0, 0)->text(), QString());
        EXPECT_EQ(w.DBGrid1->item(1, 0)->text(), QString());
        prompt.expect("Недостаточно параметров");
        w.Calculate();
        EXPECT_EQ(w.edCx->text(), QString());
        w.findChild<QAbstractButton*>(QStringLiteral("SpeedButton5"))->click();
        EXPECT_EQ(w.DBGrid1->item(2, 2)->text(), QStringLiteral("1000"));
        EXPECT_EQ(w.DBGrid1->item(2, 5)->text(), QStringLiteral("0"));
    }
    TCalcTransform kept;
    prompt.expect("Очистить базу данных вычисления ключа перевода", MbNo);
    kept.Open(folder.path());
    EXPECT_EQ(kept.DBGrid1->rowCount(), 4);
    TCalcTransform emptied;
    prompt.expect("Очистить базу данных", MbYes);
    emptied.Open(folder.path());
    EXPECT_EQ(emptied.DBGrid1->rowCount(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}
