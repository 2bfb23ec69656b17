// The replication list and editor, the performer row and the card run
// dialog: the user's main road through each, offscreen.
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/batches/EdRepCard.h"
#include "documents/batches/EdStatFirm.h"
#include "documents/batches/FGroupe.h"
#include "documents/batches/LstRepCard.h"
#include "documents/regcards/RegCardLogic.h"
#include "documents/tests/DocumentsDb.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "shell/ShellLinks.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
struct WindowsDb : DocumentsDb {
    explicit WindowsDb(DbKind kind) : DocumentsDb(kind) {
        atEnd = [] { RegCards::Requery({}, RegCards::InitialOrder()); };
    }
};
void clearAndType(QLineEdit* e, const QString& text) {
    e->clear();
    typeInto(e, text);
}
} // namespace

// An empty list starts a replication at once; the name button composes the
// name from the shown date and number; the choice answers "Ok", a later
// showing closed by its close box does not.
VLM_BOTH_BACKENDS(GuiCardBatches, ReplicationListAndEditor, DbKind kind) {
    WindowsDb db(kind);
    db.m.run(QStringLiteral("Delete From RepCard"));
    db.m.dm1->QbReplication->close();
    db.m.dm1->QbReplication->open();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // The empty list starts creation before it shows.
    runner.expect("NewReplication", [&](QDialog* d) {
        auto* card = static_cast<TNewReplication*>(d);
        EXPECT_EQ(d->windowTitle(), u("Создание новой репликации"));
        clearAndType(child<QLineEdit>(d, "Rep_Date"), u("01.02.2003"));
        prompt.expect(u("Прежде чем сохранить необходимо заполнить поле \"Дата репликации\""));
        card->SpeedButton1->click();
        EXPECT_EQ(prompt.pending(), 0);
        clearAndType(child<QLineEdit>(d, "Rep_Number"), u("7"));
        card->SpeedButton14->click();
        EXPECT_EQ(child<QLineEdit>(d, "Rep_Name")->text(), u("01.02.2003 № 7"));
        card->SpeedButton1->click();
        return d->result();
    });
    runner.expect("ListReplication", [&](QDialog* l) {
        EXPECT_EQ(l->windowTitle(), u("Список репликаций"));
        static_cast<TListReplication*>(l)->buttons.value(QStringLiteral("ToolButton2"))->trigger();
        return l->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("ListReplication"), QStringLiteral("Select")), u("Ok"));
    EXPECT_EQ(db.m.value(QStringLiteral("Select Rep_Name From RepCard")).toString(), u("01.02.2003 № 7"));
    EXPECT_EQ(db.m.value(QStringLiteral("Select Rep_Number From RepCard")).toInt(), 7);

    // Shown again after that choice and closed by its close box.
    runner.expect("ListReplication", [](QDialog* l) {
        l->close();
        return l->result();
    });
    EXPECT_NE(DocumentWindows::exec(QStringLiteral("ListReplication"), QString()), u("Ok"));
    EXPECT_EQ(runner.pending(), 0);
}

// The performer row takes the chosen firm's key cut to five characters and
// its name.
VLM_BOTH_BACKENDS(GuiCardBatches, PerformerRowTakesTheFirm, DbKind kind) {
    WindowsDb db(kind);
    db.build.firm({.Name_Who = u("ТОВ Геодезист"), .ID_Firm = 123456});
    db.m.dm1->QbFirm->close();
    db.m.dm1->QbFirm->open();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("NewStatFirms", [&](QDialog* d) {
        auto* card = static_cast<TNewStatFirms*>(d);
        runner.expect("ListFirm", [&](QDialog* l) {
            EXPECT_TRUE(db.m.dm1->QbFirm->locate(QStringLiteral("ID_Firm"), 123456));
            static_cast<TDirectoryList*>(l)->tbSelect->trigger();
            return l->result();
        });
        card->SpeedButton4->click();
        card->SpeedButton1->click();
        return d->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewStatFirms"), QStringLiteral("New")), u("Ok"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(db.m.value(QStringLiteral("Select IKN From RegCardStat Where ID_Type = 1 And S_Name = ?"),
                         {u("ТОВ Геодезист")})
                  .toString(),
              u("12345"));
}

// The run dialog creates the cards and closes.
VLM_BOTH_BACKENDS(GuiCardBatches, GroupDialogCreatesTheRun, DbKind kind) {
    WindowsDb db(kind);
    db.m.run(QStringLiteral("Delete From RegCard"));
    auto* dialog = qobject_cast<TAddGroupeCards*>(DocumentWindows::window(QStringLiteral("AddGroupeCards")));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u("Создание группы карточек"));
    ScriptedPrompt prompt;
    typeInto(dialog->Edit1, u("ABC"));
    typeInto(dialog->Edit2, u("9"));
    typeInto(dialog->Edit3, u("11"));
    dialog->SpeedButton1->click();
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From RegCard Where IKN = '35000'")).toInt(), 3);
}
