// Esc in a directory card with a changed record asks "Сохранить изменения?":
// Да saves through the card's Save, Нет drops the change, Отмена and a
// refused save keep the card.
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Runs a document-type card through Esc once per row of a case table, checking its visibility, its
// answer, the dataset state and the stored name. The scripted runner stands in for the user: exec
// opens the card, the queued script types, presses Esc and checks, and the scripted prompt answers
// any question. The rows share one TypeDoc record and run in order, so a name saved by one row is
// what the later rows start from.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct Windows {
    ~Windows() { DirectoryWindows::reset(); }
};

// Leaves the edit blank when the text is empty, which is how the refused row gets its blank name.
// Key code 0 is enough because the line edit inserts the event's text.
void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &release);
    }
}
} // namespace

VLM_BOTH_BACKENDS(DirectoryCardClose, EscapeAsksAndSavesDropsOrKeeps, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    // Declared after the modules and so destroyed before them: the windows go while the datasets
    // they show still exist.
    Windows w;
    m.run("Delete From TypeDoc");
    m.run("Insert Into TypeDoc (ID_TypeDoc, Name) Values (1, ?)", {u("Паспорт")});
    m.dm2->TbTypeDoc->refresh();
    struct Case {
        const char* what;
        const char* typed; // the new name (null: nothing typed)
        MsgButton answer;  // MbNone: no question
        bool refused;      // the card's own check refuses the blank name
        const char* hint;  // the card's answer
        bool kept;         // the card stays with the record in edit
        const char* stored;
    };
    const Case cases[] = {
        {"untouched", nullptr, MbNone, false, "Cancel", false, "Паспорт"},
        {"Да saves", "Паспорт громадянина", MbYes, false, "Ok", false, "Паспорт громадянина"},
        {"Нет drops", "Свідоцтво", MbNo, false, "Cancel", false, "Паспорт громадянина"},
        {"Отмена keeps", "Свідоцтво", MbCancel, false, "Edit", true, "Паспорт громадянина"},
        {"refused save keeps", "", MbYes, true, "Edit", true, "Паспорт громадянина"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompt prompt;
        ScriptedModalRunner runner;
        runner.expect("NewTypeDoc", [&](QDialog* d) {
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("Name"));
            EXPECT_NE(name, nullptr);
            if (!name)
                return int(QDialog::Rejected);
            if (c.typed)
                retype(name, u(c.typed));
            // Answers are queued before Esc, since the questions come up inside that key press.
            // The refused row queues two: Да to the question, then the card's refusal.
            if (c.answer != MbNone)
                prompt.expect("Сохранить изменения?", c.answer);
            if (c.refused)
                prompt.expect(u("заполнить поле \"Наименование\""));
            d->show();
            QTest::keyClick(d, Qt::Key_Escape);
            EXPECT_EQ(prompt.pending(), 0);
            EXPECT_EQ(d->isVisible(), c.kept);
            EXPECT_EQ(static_cast<TDirectoryCard*>(d)->Hint(), QString::fromLatin1(c.hint));
            EXPECT_EQ(m.dm2->TbTypeDoc->state(), c.kept ? Dataset::State::Edit : Dataset::State::Browse);
            if (c.kept) {
                EXPECT_EQ(name->text(), u(c.typed)) << "the input stays";
                // A kept card still has its record in edit; its own Cancel ends that, so the
                // Browse check after exec holds and the next row starts afresh.
                d->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
            }
            return d->result();
        });
        DirectoryWindows::exec(QStringLiteral("NewTypeDoc"), QStringLiteral("Edit"));
        EXPECT_EQ(runner.pending(), 0);
        EXPECT_EQ(m.value("Select Name From TypeDoc Where ID_TypeDoc = 1").toString(), u(c.stored));
        EXPECT_EQ(m.dm2->TbTypeDoc->state(), Dataset::State::Browse);
        // Catches a question in the untouched row, which queues none.
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    }
}
