// A record left in edit when its window closes: asked about, saved or
// dropped as answered, never lost in silence.
#include "platform/dataset/PendingEdits.h"
#include "DatasetTestDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/PendingEditsUi.h"
#include "testsupport/ScriptedPrompt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const char* kQuestion = "Сохранить изменения?";

class PendingEditsDb : public DatasetDb {
protected:
    // A skip or a fatal failure in the base SetUp ends only that function, so this one must look
    // before it uses the connection.
    void SetUp() override {
        DatasetDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addPersons({{"Іваненко", "Київ", 12.5, 1}, {"Петренко", "Львів", 3.25, 2}});
        persons.setConnection(&conn());
        persons.setTableName("Person");
        persons.open();
    }
    // Asks the database itself and not the dataset, whose record in edit may hold a value that was
    // not stored.
    QString town(int id) { return scalar("SELECT Town FROM Person WHERE ID_Person = ?", {id}).toString(); }

    Dataset persons;
};

TEST_P(PendingEditsDb, ATypedNoteIsSavedDroppedOrKeptAsAnswered) {
    struct Case {
        const char* what;
        bool typed;       // a note typed, or the record only put into edit
        MsgButton answer; // MbNone: no question expected
        bool closes;
        const char* stored;
        Dataset::State after;
    };
    // The saving case comes last: it changes the stored Town, where the others expect "Київ".
    const Case cases[] = {
        {"nothing in edit", false, MbNone, true, "Київ", Dataset::State::Browse},
        {"Нет drops", true, MbNo, true, "Київ", Dataset::State::Browse},
        {"Отмена keeps", true, MbCancel, false, "Київ", Dataset::State::Edit},
        {"Да saves", true, MbYes, true, "Біла Церква", Dataset::State::Browse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompt prompt;
        QWidget window;
        auto* memo = new QPlainTextEdit(&window);
        bindMemo(memo, &persons, "Town");
        persons.first();
        if (c.typed)
            memo->setPlainText("Біла Церква"); // still in the box, not yet in the field
        if (c.answer != MbNone)
            prompt.expect(kQuestion, c.answer);
        // The window is the sole argument, so the dataset has to be found from it, and the text in
        // the box has to reach the field for the save to store it.
        EXPECT_EQ(PendingEdits::settleWindow(&window), c.closes);
        EXPECT_EQ(town(1), QString::fromUtf8(c.stored));
        EXPECT_EQ(persons.state(), c.after);
        EXPECT_EQ(prompt.pending(), 0);
        EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
        if (c.answer != MbNone) {
            ASSERT_FALSE(prompt.shown().isEmpty());
            EXPECT_EQ(prompt.shown().first().buttons, MbYes | MbNo | MbCancel);
        }
        // After Отмена the record is still in edit, and the next case has to start without one.
        persons.cancel();
    }
}

TEST_P(PendingEditsDb, AnUntouchedEditOrInsertAsksNothing) {
    ScriptedPrompt prompt;
    persons.edit();
    EXPECT_TRUE(PendingEdits::settle({&persons}));
    persons.cancel();
    persons.append();
    // A dataset may be listed twice, and an appended record in which nothing was set counts as
    // untouched.
    EXPECT_TRUE(PendingEdits::settle({&persons, &persons}));
    EXPECT_TRUE(prompt.shown().isEmpty());
    persons.cancel();
}

TEST_P(PendingEditsDb, ARefusedSaveIsShownAndKeepsTheWindow) {
    ScriptedPrompt prompt;
    QWidget window;
    auto* name = new QLineEdit(&window);
    bindEdit(name, &persons, "Name");
    // The post's own check refuses an empty name.
    persons.edit();
    persons.fieldByName("Name").setAsString("");
    // Two prompts in this order: Да to the question, then the message of the refused post.
    prompt.expect(kQuestion, MbYes).expect("должно иметь значение");
    EXPECT_FALSE(PendingEdits::settleWindow(&window));
    EXPECT_EQ(persons.state(), Dataset::State::Edit);
    EXPECT_EQ(scalar("SELECT Name FROM Person WHERE ID_Person = 1").toString(), "Іваненко");

    // A handler's refusal keeps it as well; one question for both datasets.
    Dataset docs;
    docs.setConnection(&conn());
    docs.setTableName("Doc");
    docs.open();
    docs.append();
    // A value set in the new record makes it worth asking about, unlike the untouched append of
    // the test above.
    docs.fieldByName("ID_Person").setAsInteger(1);
    // The exception must not leave settle(): its text is shown as a message, settle() gives false
    // and persons stays in edit with the new name.
    persons.BeforePost = [](Dataset&) { throw VlmError("Запись не сохранена"); };
    persons.fieldByName("Name").setAsString("Бондар");
    prompt.expect(kQuestion, MbYes).expect("Запись не сохранена");
    EXPECT_FALSE(PendingEdits::settle({&persons, &docs}));
    EXPECT_EQ(persons.state(), Dataset::State::Edit);
    EXPECT_EQ(prompt.pending(), 0);

    // Нет drops both.
    prompt.expect(kQuestion, MbNo);
    // The appended Doc never reaches its table, and the bound editor goes back to the stored name.
    EXPECT_TRUE(PendingEdits::settle({&persons, &docs}));
    EXPECT_EQ(persons.state(), Dataset::State::Browse);
    EXPECT_EQ(docs.state(), Dataset::State::Browse);
    EXPECT_EQ(count("Doc"), 0);
    EXPECT_EQ(name->text(), "Іваненко");
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
}

// Instantiates the parameterised tests above for the dataset backends.
VLM_DATASET_BACKENDS(PendingEditsDb);

} // namespace
