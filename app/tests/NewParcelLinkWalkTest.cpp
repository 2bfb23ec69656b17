// A link chosen in a new parcel's card, through the whole program: kept
// while the parcel has no key, dropped with the parcel on Cancel, stored
// with it on Save; either way the register's later commands and the
// drawing editor's writing commands go through without an error box.
#include "app/tests/ProgramFixture.h"
#include "data/Data1.h"
#include "drawing/FDrawVlm.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "register/main/FMain.h"
#include "register/records/EdObject.h"
#include "register/records/LstObject.h"
#include "register/tests/WindowFixture.h"
#include "shell/FStart.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Runs the one scenario for both endings: saved picks the button pressed in the card and the rows
// expected afterwards. The prompt and modal scripts are declared before the program, so they are
// destroyed after it and still stand while it shuts down.
void walk(bool postgres, bool saved) {
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    RunningProgram program(postgres);
    ASSERT_TRUE(program.up());
    RegisterBuilder b(DbConnection::current());
    const QString otherIkn = QStringLiteral("0512300456:01:001:0007");
    // The parcel to link to goes in through the builder, so both datasets are refreshed before the
    // card and its list look for it.
    const int other = b.parcel({.IKN = otherIkn, .Address = u("вул. Польова, 7"), .ID_State = 0});
    DM1->QbObject->refresh();
    DM1->QsObject->refresh();
    Start->wObjectClick();
    auto* main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    ASSERT_NE(main, nullptr);
    // The ASSERT here leaves only the lambda: a missing menu item is recorded as a failure, but
    // walk carries on.
    const auto press = [main](const char* item) {
        QAction* a = main->Item(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    };

    // The new parcel's card: a parcel chosen with "+", then Cancel or Save.
    const QString ikn = QStringLiteral("0512300456:01:001:0008");
    // Scripted before the command is pressed, because the card is answered while press is still
    // running. The list opens from inside the card, so its own handler is registered in here,
    // ahead of the click that opens it.
    modal.expect("NewObject", [&](QDialog* d) {
        typeInto(child<QLineEdit>(d, "Address"), u("вул. Польова, 8"));
        typeInto(child<QLineEdit>(d, "IKN"), ikn);
        modal.expect("ListObject", [&](QDialog* list) {
            // The current row of QsObject is what the list hands back, so the cursor is moved to
            // the other parcel before the choice is triggered.
            EXPECT_TRUE(DM1->QsObject->locate(QStringLiteral("ID_Object"), other));
            static_cast<TListObject*>(list)->buttons.value(QStringLiteral("ToolButton2"))->trigger();
            return list->result();
        });
        static_cast<TNewObject*>(d)->sbLinkNew->click();
        child<QPushButton>(d, saved ? "SpeedButton1" : "SpeedButton2")->click();
        return d->result();
    });
    // Asked only after a save; answering No keeps the walk out of entering owners.
    if (saved)
        prompt.expect(u("Добавить собственника(ков) для созданного земельного участка"), MbNo);
    press("mObjectNew");
    EXPECT_EQ(modal.pending(), 0);
    // On either ending the link dataset must be out of insert and edit, or a half-entered link
    // would hang over the later commands.
    EXPECT_EQ(DM1->TbObjectLnk->state(), Dataset::State::Browse);
    const QVariant made = ProgramValue(QStringLiteral("Select ID_Object From Object Where IKN = ?"), {ikn});
    if (saved) {
        ASSERT_FALSE(made.isNull());
        EXPECT_EQ(ProgramValue(
                      QStringLiteral("Select Count(*) From ObjectLnk Where ID_Primary = ? And ID_Object = ? "
                                     "And IKN = ?"),
                      {made, other, otherIkn})
                      .toInt(),
                  1);
    } else {
        EXPECT_TRUE(made.isNull());
    }
    // Counts the whole table, so a link stored under a wrong or empty key shows up too, which the
    // query by key would miss.
    EXPECT_EQ(ProgramValue(QStringLiteral("Select Count(*) From ObjectLnk")).toInt(), saved ? 1 : 0);

    // The register's commands on the parcel now current.
    modal.expect("NewObject", [](QDialog* d) {
        retype(child<QLineEdit>(d, "Address"), u("вул. Польова, 9"));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    press("mObjectEdit");
    EXPECT_EQ(modal.pending(), 0);
    // The key is read from the register rather than taken from made or other, since the current
    // parcel depends on the ending.
    const QVariant current = DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).Value();
    EXPECT_EQ(
        ProgramValue(QStringLiteral("Select Address From Object Where ID_Object = ?"), {current}).toString(),
        u("вул. Польова, 9"));
    press("N75");
    press("N61");
    prompt.expect(u("Вы уверены, что хотите выполнить преобразование вырезок внутри участка ?"), MbOk);
    prompt.expect(u("Операция преобразования вырезок внутри участка успешно выполнена"));
    press("N42");

    // The drawing editor's "без масштабирования" writes the parcel.
    ProgramValue(QStringLiteral("Update Object Set Scale = 500"));
    TDrawVlm* editor = EditorFromRegister();
    ASSERT_NE(editor, nullptr);
    // Stands in for the user's pick in the popup menu, finding the item by object name; nullptr
    // means nothing was picked.
    PopupMenus::install([](QMenu* menu, const QPoint&) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("nScale0"))
                return a;
        return nullptr;
    });
    editor->findChild<QAction*>(QStringLiteral("SpeedButton4"))->trigger();
    PopupMenus::install(nullptr);
    // Every parcel was given scale 500 beforehand, so a null here can only come from the editor's
    // command having written the row.
    EXPECT_TRUE(ProgramValue(QStringLiteral("Select Scale From Object Where ID_Object = ?"),
                             {DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).Value()})
                    .isNull());
    editor->close();

    // Pending at zero shows that each scripted message did appear; the empty unexpected lists show
    // that no other box did.
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    EXPECT_TRUE(modal.unexpected().isEmpty()) << modal.unexpected().join('|').toStdString();
}
} // namespace

TEST(GuiNewParcelLinkWalk, CancelledSqlite) {
    walk(false, false);
}

TEST(GuiNewParcelLinkWalk, SavedSqlite) {
    walk(false, true);
}

TEST(GuiNewParcelLinkWalk, CancelledPostgres) {
    VLM_REQUIRE_PG();
    walk(true, false);
}

TEST(GuiNewParcelLinkWalk, SavedPostgres) {
    VLM_REQUIRE_PG();
    walk(true, true);
}
