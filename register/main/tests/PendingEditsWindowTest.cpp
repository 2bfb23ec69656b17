// A record left in edit is never lost without a question: Esc in a card,
// closing the register window, and the program's exit ask "Сохранить
// изменения?"; Да saves through the window's own save, Нет drops the change,
// Отмена and a refused save keep the window.
#include "data/tests/WorkingRows.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/SqlDialect.h"
#include "register/main/FMain.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/RegisterFixture.h"
#include "register/tests/WindowFixture.h"
#include "shell/FStart.h"
#include "shell/ShellHost.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const char* kQuestion = "Сохранить изменения?";

QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct Windows {
    ~Windows() { RegisterWindows::reset(); }
};

// A parcel with a soil group of one point (X 10, Y 20).
int addGroundPoint(RegisterDb& db) {
    const int parcel = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    return db.build.soil({.ID_Object = parcel, .Name = u("Чорнозем")}, {{1, 10, 20, std::nullopt}});
}

void stopFailing(RegisterDb& db) {
    const QString table = db.m.conn().dialect().quoteIdentifier(QStringLiteral("Object"));
    QSqlQuery q(db.m.conn().database());
    ASSERT_TRUE(q.exec(QStringLiteral("DROP TRIGGER vlm_fail_object_update") +
                       (db.m.isPg() ? QStringLiteral(" ON ") + table : QString())));
}

double storedX(RegisterDb& db) {
    return db.m.value("Select X From GroundPoint Where SortNumber = 1").toDouble();
}
} // namespace

// Esc in a card with a changed record: each answer, a refused save, and an
// untouched card that closes without a word.
VLM_BOTH_BACKENDS(PendingEditsCard, EscapeAsksAndSavesDropsOrKeeps, DbKind kind) {
    RegisterDb db(kind, QList<int>{22}); // right 22: the vertex tables
    addGroundPoint(db);
    db.start();
    Windows w;
    struct Case {
        const char* what;
        const char* x;       // typed into X (null: nothing typed)
        const char* y;       // typed into Y (null: left as it is)
        MsgButton answer;    // MbNone: no question
        const char* refusal; // the save's message, if refused
        const char* hint;    // the card's answer afterwards
        bool stillEditing;   // the window kept with the record in edit
        double stored;
    };
    const Case cases[] = {
        {"untouched", nullptr, nullptr, MbNone, nullptr, "Cancel", false, 10},
        {"Да saves", "11", nullptr, MbYes, nullptr, "Ok", false, 11},
        {"Нет drops", "12", nullptr, MbNo, nullptr, "Cancel", false, 11},
        {"Отмена keeps", "13", nullptr, MbCancel, nullptr, "Edit", true, 11},
        {"refused save keeps", "14", "0", MbYes, "поля с координатами", "Edit", true, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompt prompt;
        ScriptedModalRunner runner;
        runner.expect("NewAgroPoint", [&](QDialog* d) {
            if (c.x)
                retype(child<QLineEdit>(d, "X"), QString::fromLatin1(c.x));
            if (c.y)
                retype(child<QLineEdit>(d, "Y"), QString::fromLatin1(c.y));
            if (c.answer != MbNone)
                prompt.expect(kQuestion, c.answer);
            if (c.refusal)
                prompt.expect(u(c.refusal));
            d->show();
            QTest::keyClick(d, Qt::Key_Escape);
            EXPECT_EQ(prompt.pending(), 0);
            EXPECT_EQ(d->isVisible(), c.stillEditing);
            EXPECT_EQ(static_cast<TCardWindow*>(d)->Hint(), QString::fromLatin1(c.hint));
            EXPECT_EQ(db.dm().TbAgroPoint->state(),
                      c.stillEditing ? Dataset::State::Edit : Dataset::State::Browse);
            if (c.stillEditing) {
                EXPECT_DOUBLE_EQ(db.dm().TbAgroPoint->fieldByName("X").AsFloat(),
                                 QString::fromLatin1(c.x).toDouble())
                    << "the input stays";
                child<QPushButton>(d, "SpeedButton2")->click();
            }
            return d->result();
        });
        RegisterWindows::exec(QStringLiteral("NewAgroPoint"), QStringLiteral("Edit"));
        EXPECT_EQ(runner.pending(), 0);
        EXPECT_DOUBLE_EQ(storedX(db), c.stored);
        EXPECT_EQ(db.dm().TbAgroPoint->state(), Dataset::State::Browse);
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    }

    // A series card: Да stores the point, and the next one it starts goes with the window.
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("NewAgroPoint", [&](QDialog* d) {
        retype(child<QLineEdit>(d, "X"), QStringLiteral("30"));
        retype(child<QLineEdit>(d, "Y"), QStringLiteral("40"));
        prompt.expect(kQuestion, MbYes);
        d->show();
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewAgroPoint"), QStringLiteral("New")),
              QStringLiteral("Cancel"));
    EXPECT_EQ(db.m.value("Select Count(*) From GroundPoint").toInt(), 2);
    EXPECT_EQ(db.m.value("Select Count(*) From GroundPoint Where X = 30 And Y = 40").toInt(), 1);
    EXPECT_EQ(db.dm().TbAgroPoint->state(), Dataset::State::Browse);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}

namespace {
// The main frame with the register window open on one parcel.
struct FrameWithRegister {
    RegisterDb& db;
    ScriptedModalRunner modal;
    TMain* main = nullptr;
    QMdiSubWindow* sub = nullptr;
    QPlainTextEdit* note = nullptr;
    explicit FrameWithRegister(RegisterDb& d) : db(d) {
        ShellHost::install();
        Settings::Reset();
        Start = new TStart;
        RegisterMainWindow();
        Start->wObjectClick();
        main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
        sub = main ? qobject_cast<QMdiSubWindow*>(main->parentWidget()) : nullptr;
        note = main ? main->findChild<QPlainTextEdit*>(QStringLiteral("QbObject_Note")) : nullptr;
    }
    ~FrameWithRegister() {
        if (DM1 && DM1->QbObject->isActive())
            DM1->QbObject->cancel();
        delete Start;
        Start = nullptr;
        ShellLinks::SetWindowFactory(RegisterWindowKind::Main, nullptr);
        SetModuleHost(nullptr);
    }
    QString storedNote() {
        return db.m.value("Select Note From Object Where ID_Object = ?", {db.parcels.first()}).toString();
    }
};
} // namespace

// Closing the register window and leaving the program with a note typed
// into "Примечание": each answer, and a save the server refuses.
VLM_BOTH_BACKENDS(PendingEditsRegister, CloseAndExitWithATypedNote, DbKind kind) {
    RegisterDb db(kind);
    db.addParcel(QStringLiteral("1"), 0);
    db.start();
    struct Case {
        const char* what;
        bool exit;        // the program's exit, else the window's close
        MsgButton answer; // MbNone: nothing typed, no question
        bool refused;     // the server refuses the parcel's update
        bool closes;
        const char* stored;
    };
    const Case cases[] = {
        {"window, nothing typed", false, MbNone, false, true, ""},
        {"window, Отмена", false, MbCancel, false, false, ""},
        {"window, Нет", false, MbNo, false, true, ""},
        {"window, Да", false, MbYes, false, true, "межа по ставку"},
        {"window, refused", false, MbYes, true, false, ""},
        {"exit, nothing typed", true, MbNone, false, true, ""},
        {"exit, Отмена", true, MbCancel, false, false, ""},
        {"exit, Нет", true, MbNo, false, true, ""},
        {"exit, Да", true, MbYes, false, true, "межа по ставку"},
        {"exit, refused", true, MbYes, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.m.run("Update Object Set Note = ?", {QString()});
        db.dm().QbObject->refresh();
        FrameWithRegister f(db);
        ASSERT_NE(f.note, nullptr);
        ASSERT_NE(f.sub, nullptr);
        ScriptedPrompt prompt;
        if (c.answer != MbNone)
            typeInto(f.note, u("межа по ставку"));
        if (c.refused)
            WorkingRows::failOn(db.m, QStringLiteral("Object"), QStringLiteral("UPDATE"));
        if (c.exit)
            prompt.expect(u("выйти из программы"), MbOk);
        if (c.answer != MbNone)
            prompt.expect(kQuestion, c.answer);
        if (c.refused)
            prompt.expect("injected failure");
        const bool closed = c.exit ? Start->FormClose() : (f.sub->close(), f.sub->isMinimized());
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
        EXPECT_EQ(f.storedNote(), u(c.stored));
        // Kept: the typed note is still there, the record still in edit.
        EXPECT_EQ(db.dm().QbObject->state(), c.closes ? Dataset::State::Browse : Dataset::State::Edit);
        if (!c.closes) {
            EXPECT_EQ(f.note->toPlainText(), u("межа по ставку"));
        }
        if (c.refused)
            stopFailing(db);
    }
}
