// The drawing editor's polygon commands through the whole program: a parcel
// with two plan contours sharing an edge opens in the editor (F6); with both
// selected the pick-operations menu offers the merge, which writes one
// outline into the calculation table; a chosen command becomes NPick's
// current item; F10 runs the coordinate cross-check and leaves its control
// annotation with the progress window closed.
#include "app/Program.h"
#include "app/tests/ProgramFixture.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "drawing/CrossCheck.h"
#include "drawing/FDrawVlm.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "register/main/FMain.h"
#include "shell/FStart.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

TEST(GuiDrawingEditor, PolygonCommandsRoad) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    SquareParcel square;
    TDrawVlm* editor = EditorOnSquareParcel(
        QStringLiteral("вул. Польова, 5"), 20, square, [](RegisterBuilder& b, const SquareParcel& s) {
            b.plan(s.parcel, QStringLiteral("a"), SquareRing(5000, 1000, 10));
            b.plan(s.parcel, QStringLiteral("b"), SquareRing(5000, 1010, 10));
        });
    ASSERT_NE(editor, nullptr);
    DrawingDocument& doc = editor->Doc;

    // Both plan contours selected: merge and cut offered, the cut by a line not.
    doc.Selection.Items.clear();
    for (int i = 0; i < doc.Model.Items.size(); ++i)
        if (doc.Model.Items[i].LayerKind == LayerPlan) {
            VlmTypes::TSelObjectItem item;
            item.ObjectIndex = i;
            doc.Selection.Items.append(item);
        }
    ASSERT_EQ(doc.Selection.Items.size(), 2);
    QMenu* menu = editor->findChild<QMenu*>(QStringLiteral("PMenuTbPick"));
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    auto item = [editor](const char* name) { return editor->findChild<QAction*>(QString::fromLatin1(name)); };
    EXPECT_TRUE(item("nSplit")->isEnabled());
    EXPECT_TRUE(item("nSecant")->isEnabled());
    EXPECT_FALSE(item("nSecantPolygon")->isEnabled());
    item("nSplit")->trigger();
    int rows = 0;
    while (!editor->Host.StringGrid1[size_t(2 + rows)][6].isEmpty())
        ++rows;
    EXPECT_EQ(rows, 7) << "one outline round both contours";

    // A command chosen from the menu becomes NPick's current item.
    QAction* npick = item("NPick");
    {
        ScriptedPrompt prompt; // two touching squares cross nowhere: no question
        item("NPickIntersect")->trigger();
    }
    EXPECT_EQ(npick->data().toString(), QStringLiteral("NPickIntersect"));
    EXPECT_EQ(npick->text(), item("NPickIntersect")->text());

    // F10: the cross-check. The plan contours lack the parcel's far corners.
    QApplication::setActiveWindow(editor);
    QTest::keyClick(editor, Qt::Key_F10);
    QApplication::processEvents();
    EXPECT_FALSE(GreedGauges::instance().state().Visible);
    QSqlQuery q(DbConnection::current().database());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Note WHERE ID_Object = ? AND Note = ?"));
    q.addBindValue(square.parcel);
    q.addBindValue(CrossCheck::ControlText());
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    editor->close();
}
