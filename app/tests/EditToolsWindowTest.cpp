// The road of the tools that change the drawing through the whole program:
// a 10 m square parcel in the editor with "участок" editable; "Длина" on
// two vertex clicks with 5 typed moves the first vertex; "Добавить
// смежество" on a vertex and a click east of it stores a vector and keeps
// the tool; "Преобразование по ключу" on two vertices converts them in the
// key window and opens the rotation window with both pairs.
#include "app/Program.h"
#include "app/tests/ProgramFixture.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "drawing/EditorViewUi.h"
#include "drawing/FDrawVlm.h"
#include "drawing/calc/CalcTableUi.h"
#include "geodesy/transform/FCalcRotate.h"
#include "geodesy/transform/FCalcShift.h"
#include "platform/sql/DbConnection.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
QVariantList row(const QString& sql, const QVariantList& binds = {}) {
    QSqlQuery q(DbConnection::current().database());
    q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    EXPECT_TRUE(q.exec()) << sql.toStdString();
    QVariantList out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out << q.value(i);
    return out;
}

void editTools(bool postgres) {
    RunningProgram program(postgres);
    ASSERT_TRUE(program.up());
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(
        QStringLiteral("вул. Польова, 3"), 10, square, [](RegisterBuilder&, const SquareParcel& s) {
            QSqlQuery(DbConnection::current().database())
                .exec(QStringLiteral("UPDATE Object SET Scale = 500 WHERE ID_Object = %1").arg(s.parcel));
        });
    const std::vector<int>& keys = square.points;
    ASSERT_NE(editor, nullptr);
    DrawingDocument& doc = editor->Doc;
    QWidget* obj = editor->View->OBJImage;

    // "участок" made active and editable.
    editor->MapLayersPanel->show();
    QApplication::processEvents();
    QTreeWidget* list = editor->ListLayers;
    Click(list->viewport(), QPoint(20, list->visualItemRect(list->topLevelItem(0)).center().y()));
    Click(editor->LVLayer->viewport(), QPoint(200, 5));
    ASSERT_EQ(editor->Host.LVLayer.EditImage, EditorHost::ImageEditable);
    editor->MapLayersPanel->hide();
    // The layer rows show their icons, the status bar the parcel's default
    // scale, and Splitter3 keeps the information panel at most 100 pixels.
    ASSERT_GT(list->topLevelItemCount(), 0);
    EXPECT_FALSE(list->topLevelItem(0)->icon(1).isNull());
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("DBText1"))->text(), QStringLiteral("500"));
    auto* splitter = editor->findChild<QSplitter*>(QStringLiteral("Splitter3"));
    ASSERT_NE(splitter, nullptr);
    editor->show();
    QApplication::processEvents();
    splitter->setSizes({50, 400});
    QApplication::processEvents();
    EXPECT_LE(splitter->widget(1)->height(), 100);

    // The side from the first vertex to the second (10 m north) set to 5 m.
    QStringList asked;
    editor->Calc.AskLine = [&asked](const QString& caption, QString& text) {
        asked << caption + QLatin1Char(' ') + text;
        text = QStringLiteral("5");
        return true;
    };
    editor->findChild<QAction*>(QStringLiteral("TbEdit"))->trigger();
    editor->findChild<QAction*>(QStringLiteral("NEditLength"))->trigger();
    EXPECT_EQ(editor->CalcTable->NEdit->text(), QStringLiteral("Длина"));
    Click(obj, doc.WorldToScreen(1000, 5000));
    Click(obj, doc.WorldToScreen(1000, 5010));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Длина, м 10")});
    // The vertex picked (the first or the closing one) now lies 5 m from the second.
    EXPECT_GE(row(QStringLiteral("SELECT COUNT(*) FROM Point WHERE ID_Polygon = ? AND X > 5004.999 AND "
                                 "X < 5005.001 AND Y > 999.999 AND Y < 1000.001"),
                  {square.contour})
                  .value(0)
                  .toInt(),
              1);
    EXPECT_EQ(editor->CalcTable->NEdit->text(), QStringLiteral("Перемещение"));

    // A vector at the second vertex towards a click east of it; the tool
    // stays chosen.
    QSqlQuery(DbConnection::current().database())
        .exec(QStringLiteral("UPDATE Point SET DCut = 90, CutIn = 270 WHERE ID_Point = %1").arg(keys[1]));
    editor->findChild<QAction*>(QStringLiteral("nNewVector"))->trigger();
    Click(obj, doc.WorldToScreen(1000, 5010));
    Click(obj, doc.WorldToScreen(1004, 5010));
    const QVariantList vector =
        row(QStringLiteral("SELECT Vector, Gradus, Litera FROM Vector WHERE ID_Point = ?"), {keys[1]});
    ASSERT_EQ(vector.size(), 3);
    EXPECT_EQ(vector[0].toInt(), 4);
    EXPECT_NEAR(vector[1].toDouble(), 90, 1) << "the click lies east within a pixel";
    EXPECT_EQ(row(QStringLiteral("SELECT Litera FROM Point WHERE ID_Point = ?"), {keys[1]}).value(0),
              vector[2]);
    EXPECT_EQ(editor->CalcTable->NEdit->text(), QStringLiteral("Добавить смежество"));

    // The key conversion of two vertices, then the rotation with both pairs.
    ScriptedModalRunner runner;
    runner.expect("CalcShift", [](QDialog* d) {
        auto* w = static_cast<TCalcShift*>(d);
        w->edCx->setText(QStringLiteral("1000"));
        w->edCy->setText(QStringLiteral("2000"));
        w->SpeedButton4->click();
        return w->result();
    });
    runner.expect("CalcRotate", [](QDialog* d) {
        auto* w = static_cast<TCalcRotate*>(d);
        EXPECT_EQ(w->LX1->text(), QStringLiteral("5010"));
        EXPECT_EQ(w->LY1->text(), QStringLiteral("1000"));
        EXPECT_EQ(w->EX1->text(), QStringLiteral("6010"));
        EXPECT_EQ(w->EY1->text(), QStringLiteral("3000"));
        EXPECT_EQ(w->EX2->text(), QStringLiteral("6010"));
        EXPECT_EQ(w->EY2->text(), QStringLiteral("3010"));
        return int(QDialog::Rejected);
    });
    editor->findChild<QAction*>(QStringLiteral("nEditTransform"))->trigger();
    Click(obj, doc.WorldToScreen(1000, 5010));
    Click(obj, doc.WorldToScreen(1010, 5010));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(editor->CalcTable->NEdit->text(), QStringLiteral("Перемещение"));
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM Point WHERE X >= 6000")).value(0).toInt(), 0)
        << "the rotation window was cancelled";
    editor->close();
}
} // namespace

TEST(GuiEditToolsWindow, LengthVectorAndKeySqlite) {
    editTools(false);
}

TEST(GuiEditToolsWindow, LengthVectorAndKeyPostgres) {
    VLM_REQUIRE_PG();
    editTools(true);
}
