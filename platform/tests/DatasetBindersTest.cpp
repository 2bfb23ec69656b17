// Edits, memos, check boxes, lookup combos and grids bound to datasets.
#include "DatasetTestDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetInternal.h"
#include "platform/dataset/DatasetModel.h"
#include "testsupport/InsertRows.h"
#include "testsupport/ScriptedPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Keys as the user types them (QTest::keyClicks knows only ASCII).
void type(QWidget* w, const QString& text) {
    // Each UTF-16 unit goes out as its own press and release. The key code says nothing, so the
    // widget has only the event's text to insert. sendEvent delivers before it returns, so the
    // widget has handled each character when the next one is sent.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Three persons and one document, with the dataset over Person set up but left closed: each test
// opens it at the point its binding needs. The bound widgets are locals of the test bodies, so
// they are gone before persons is.
class DatasetBinders : public DatasetDb {
protected:
    void SetUp() override {
        DatasetDb::SetUp();
        // A skip or a fatal failure in the base returns only from the base's own SetUp. Without
        // this check the inserts below would run without a usable connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests count on these rows having keys 1, 2 and 3 in this order: ID_Person = 2 is
        // Петренко with 3.25, and key 3 is Шевчук.
        addPersons(
            {{"Іваненко", "Київ", 12.5, 1}, {"Петренко", "Львів", 3.25, 2}, {"Шевчук", "Київ", 100, 2}});
        // The only document belongs to person 2, so a lookup combo over it must first show
        // Петренко.
        exec("INSERT INTO Doc (ID_Person, Title) VALUES (2, 'Акт')");
        persons.setConnection(&conn());
        persons.setTableName("Person");
        // The field is added before the open so that its format is in place when an edit first
        // shows it: 12.5 appears as "12,50".
        persons.addField("Amount").setDisplayFormat("0.00");
    }

    Dataset persons;
    ScriptedPrompt prompt;
};

// Follows one pair of edits through typing, a post, a refused post, a cancel and a move. The steps
// build on each other: record 2 is current from the first next() until the last one.
TEST_P(DatasetBinders, AnEditShowsTheFieldAndWritesWhatTheUserTyped) {
    QWidget window;
    auto* name = new QLineEdit(&window);
    auto* amount = new QLineEdit(&window);
    persons.open();
    bindEdit(name, &persons, "Name");
    bindEdit(amount, &persons, "Amount");
    EXPECT_EQ(name->text(), "Іваненко");
    // The format is written with a point, the text shown has a comma: "0.00" turns 12.5 into
    // "12,50".
    EXPECT_EQ(amount->text(), "12,50");
    // The limit comes from the size of the Name column, 50 characters.
    EXPECT_EQ(name->maxLength(), 50);
    persons.next();
    EXPECT_EQ(name->text(), "Петренко");

    // With the whole text selected, the first typed character replaces it; otherwise the new name
    // would be added to the old one.
    name->selectAll();
    type(name, "Бондар");
    EXPECT_EQ(persons.state(), Dataset::State::Edit) << "typing puts the dataset into edit";
    EXPECT_EQ(persons.fieldByName("Name").AsString(), "Петренко")
        << "the text is written when the record is posted";
    persons.post();
    EXPECT_EQ(scalar("SELECT Name FROM Person WHERE ID_Person = 2").toString(), "Бондар");
    EXPECT_EQ(name->text(), "Бондар");

    // A text that is not a number refuses the post; the record stays in edit.
    amount->selectAll();
    type(amount, "багато");
    EXPECT_THROW(persons.post(), VlmError);
    EXPECT_EQ(persons.state(), Dataset::State::Edit);
    // The refused text stays in the box, where the user can correct it, although the field could
    // not take it.
    EXPECT_EQ(amount->text(), "багато");
    persons.cancel();
    EXPECT_EQ(amount->text(), "3,25") << "cancel shows the stored value again";

    // Moving to another record posts the typed text first.
    amount->selectAll();
    type(amount, "4,75");
    persons.next();
    EXPECT_DOUBLE_EQ(scalar("SELECT Amount FROM Person WHERE ID_Person = 2").toDouble(), 4.75);
    // The move has gone on to record 3, whose amount of 100 is shown in the same format.
    EXPECT_EQ(amount->text(), "100,00");

    // A read-only dataset gives read-only edits.
    Dataset ro;
    // A dataset of its own, since read-only applies to the whole dataset and persons must stay
    // writable.
    ro.setConnection(&conn());
    ro.setTableName("Person");
    ro.setReadOnly(true);
    ro.open();
    auto* roName = new QLineEdit(&window);
    bindEdit(roName, &ro, "Name");
    EXPECT_TRUE(roName->isReadOnly());
    // No message may have come up that the test did not announce with expect(); the texts of those
    // that did are printed.
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('\n').toStdString();
}

// The line of an editable drop-down: a line chosen from the list is written
// as typing would be; a read-only dataset keeps its value.
TEST_P(DatasetBinders, AnEditableDropDownWritesTheLineChosen) {
    QWidget window;
    auto* town = new QComboBox(&window);
    town->setEditable(true);
    town->addItems({"Київ", "Одеса"});
    persons.open();
    bindEdit(town->lineEdit(), &persons, "Town");
    EXPECT_EQ(town->lineEdit()->text(), "Київ");
    town->setCurrentIndex(1);
    // QComboBox emits activated only when the user picks a line, not when the index is set from
    // code, so the test emits it itself.
    emit town->activated(1);
    EXPECT_EQ(persons.state(), Dataset::State::Edit);
    // Here the field has the new value before any post, unlike typed text, which reaches its field
    // only when the record is posted.
    EXPECT_EQ(persons.fieldByName("Town").AsString(), "Одеса");
    persons.post();
    EXPECT_EQ(scalar("SELECT Town FROM Person WHERE ID_Person = 1").toString(), "Одеса");

    Dataset ro;
    ro.setConnection(&conn());
    ro.setTableName("Person");
    ro.setReadOnly(true);
    ro.open();
    auto* roTown = new QComboBox(&window);
    roTown->setEditable(true);
    roTown->addItems({"Львів"});
    bindEdit(roTown->lineEdit(), &ro, "Town");
    // The list offers "Львів" alone. Choosing it must neither start an edit nor stay in the line,
    // which goes back to the stored "Одеса" posted above.
    emit roTown->activated(0);
    EXPECT_EQ(ro.state(), Dataset::State::Browse);
    EXPECT_EQ(roTown->lineEdit()->text(), "Одеса");
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('\n').toStdString();
}

// Binds three kinds of control to one dataset, then a combo whose list is that same dataset while
// the value it edits belongs to another, doc.
TEST_P(DatasetBinders, MemoCheckBoxAndLookupCombo) {
    QWidget window;
    auto* memo = new QPlainTextEdit(&window);
    auto* active = new QCheckBox(&window);
    auto* mark = new QCheckBox(&window);
    persons.open();
    bindMemo(memo, &persons, "Town");
    bindCheckBox(active, &persons, "Active");
    // The two texts are the values for checked and unchecked: a record named "Шевчук" shows a
    // tick, and taking the tick away writes "Нехай".
    bindCheckBox(mark, &persons, "Name", QString("Шевчук"), QString("Нехай"));
    EXPECT_EQ(memo->toPlainText(), "Київ");
    EXPECT_FALSE(active->isChecked());

    // click() acts as the user's click does, toggling the box and emitting clicked.
    active->click();
    EXPECT_EQ(persons.state(), Dataset::State::Edit);
    EXPECT_TRUE(persons.fieldByName("Active").AsBoolean());
    // The check box has already put the record into edit, so one post writes both the memo's text
    // and the tick.
    memo->setPlainText("Біла Церква");
    persons.post();
    EXPECT_EQ(scalar("SELECT Town FROM Person WHERE ID_Person = 1").toString(), "Біла Церква");
    EXPECT_TRUE(scalar("SELECT Active FROM Person WHERE ID_Person = 1").toBool());

    persons.last();
    EXPECT_TRUE(mark->isChecked());
    mark->click();
    persons.post();
    EXPECT_EQ(scalar("SELECT Name FROM Person WHERE ID_Person = 3").toString(), "Нехай");

    Dataset doc;
    doc.setConnection(&conn());
    doc.setTableName("Doc");
    doc.open();
    auto* combo = new QComboBox(&window);
    // doc's ID_Person is the value edited; persons supplies the lines, with its ID_Person as the
    // key and Name as the text.
    bindLookupCombo(combo, &doc, "ID_Person", &persons, "ID_Person", "Name");
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "Петренко");
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(doc.state(), Dataset::State::Edit);
    EXPECT_EQ(doc.fieldByName("ID_Person").AsInteger(), 1);
    doc.post();
    EXPECT_EQ(scalar("SELECT ID_Person FROM Doc").toInt(), 1);

    // The list follows changes of the list dataset.
    persons.append();
    persons.fieldByName("Name").setAsString("Гнатюк");
    persons.post();
    EXPECT_EQ(combo->count(), 4);
    // The new person only lengthens the list. The combo goes on showing the document's own person,
    // key 1, although the cursor of persons now stands on Гнатюк.
    EXPECT_EQ(combo->currentText(), "Іваненко");
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('\n').toStdString();
}

// Moves the cursor from the dataset's side, then from the grid's, and then makes a move that is
// refused. Grid rows count from 0 and recNo from 1, so row 1 is record 2.
TEST_P(DatasetBinders, AGridAndTheCursorMoveTogether) {
    QTableView view;
    persons.open();
    DatasetGridBinder* grid = bindGrid(&view, &persons, {"Name", "Amount"});
    grid->fitColumns();
    EXPECT_EQ(view.model()->rowCount(), 3);
    EXPECT_EQ(view.currentIndex().row(), 0);
    persons.locate("Name", "Шевчук");
    EXPECT_EQ(view.currentIndex().row(), 2);
    view.setCurrentIndex(view.model()->index(1, 0));
    EXPECT_EQ(persons.recNo(), 2);

    // A refused post keeps the cursor, and the grid with it, and says why.
    persons.edit();
    persons.fieldByName("Name").setAsString("");
    // The message comes up while setCurrentIndex runs, so it has to be announced before the move.
    // A part of its text is enough.
    prompt.expect("должно иметь значение");
    view.setCurrentIndex(view.model()->index(0, 0));
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(persons.recNo(), 2);
    // The view had been told to go to row 0; it is put back on row 1 so that it does not point at
    // a record the dataset never reached.
    EXPECT_EQ(view.currentIndex().row(), 1);
    persons.cancel();
    // After the cancel nothing is left to post, so the move to the first row now succeeds.
    view.setCurrentIndex(view.model()->index(0, 1));
    EXPECT_EQ(persons.recNo(), 1);
    EXPECT_EQ(view.model()->data(view.model()->index(0, 1)).toString(), "12,50");
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('\n').toStdString();
}

// A list shown in a grid reads about two screens of rows at once (never
// fewer than a short grid's two screens), the grid asking for more as it
// scrolls; once no grid shows it, the list reads its usual first page.
TEST_P(DatasetBinders, AGridReadsAboutTwoScreensOfRowsAtOnce) {
    // These 600 and the three from SetUp make the 603 rows of total. The numbers are padded to
    // three digits so that order by name is also order by number.
    QList<QVariantList> rows;
    for (int i = 1; i <= 600; ++i)
        rows << QVariantList{QString("Особа %1").arg(i, 3, 10, QChar('0')), i % 3};
    insertRows(conn(), "Person", {"Name", "Kind"}, rows);
    persons.setIndexFieldNames("Name");
    const int total = 603;
    {
        QTableView view;
        bindGrid(&view, &persons, {"Name"});
        std::vector<int> held;
        for (const int height : {60, 400, 900}) {
            SCOPED_TRACE(height);
            view.resize(300, height);
            view.show();
            // Lets the show and the resize take effect, so that the viewport height read next is
            // the real one.
            QApplication::processEvents();
            // The added row stands for one only partly visible. With rows of 30 pixels, a viewport
            // of 400 gives 13 + 1 = 14, and two screens make 28 before the limits apply.
            const int shown = view.viewport()->height() / view.verticalHeader()->defaultSectionSize() + 1;
            persons.close();
            // Reopening drops the rows held for the previous height, so the count below is that of
            // a fresh first read.
            persons.open();
            const int page =
                std::clamp(2 * shown, DatasetInternal::kScreenChunk, DatasetInternal::kFirstChunk);
            EXPECT_GE(persons.bufferedCount(), page);
            EXPECT_LT(persons.bufferedCount(), total);
            held.push_back(persons.bufferedCount());
            // Far down and back by a re-sort: the same page around the record.
            ASSERT_TRUE(persons.locate("Name", "Особа 450"));
            // 450 is divisible by 3, so its Kind is 0 and the record moves to the 150th place of
            // the new order.
            persons.reorder("Kind;Name");
            EXPECT_EQ(persons.fieldByName("Name").AsString(), "Особа 450");
            EXPECT_LE(persons.bufferedCount(), 2 * page);
        }
        EXPECT_LT(held.front(), held.back()) << "a taller grid reads more";
        // The lowest grid shows so few rows that the lower limit decides how many are read.
        EXPECT_EQ(held.front(), DatasetInternal::kScreenChunk);
    }
    // The view went out of scope with the block above, so this open happens with no grid on the
    // dataset.
    persons.close();
    persons.open();
    EXPECT_EQ(persons.bufferedCount(), DatasetInternal::kFirstChunk);
}

// A value the field refuses is reported under the caption the window shows
// by the box (its form row's label, a label whose buddy it is), not by the
// column's name; a box without a caption keeps the field's own words.
TEST_P(DatasetBinders, ARefusedValueIsNamedByTheCaptionBesideItsBox) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* born = new QLineEdit;
    // The ampersand marks the shortcut letter and the colon ends the label; neither belongs in the
    // message, which begins "Дата первой регистрации:".
    form->addRow("&Дата первой регистрации:", born);
    auto* amount = new QLineEdit;
    // This box shares its form row with a button, so the row holds a layout and the box has to be
    // found inside it.
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(amount);
    amountRow->addWidget(new QPushButton("..."));
    form->addRow("Сумма", amountRow);
    auto* kindLabel = new QLabel("Вид записи:");
    auto* kind = new QLineEdit;
    kindLabel->setBuddy(kind);
    layout->addWidget(kindLabel);
    layout->addWidget(kind);
    auto* bare = new QLineEdit;
    // No label goes with this box, so its refusal must name the field, 'Active', instead.
    layout->addWidget(bare);
    persons.open();
    bindEdit(born, &persons, "Born");
    bindEdit(amount, &persons, "Amount");
    bindEdit(kind, &persons, "Kind");
    bindEdit(bare, &persons, "Active");

    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* message;
    } cases[] = {
        {born, "5600", "Дата первой регистрации: '5600' не является датой"},
        {amount, "багато", "Сумма: 'багато' не является числом"},
        {kind, "1а", "Вид записи: '1а' не является целым числом"},
        {bare, "може", "'може' не является логическим значением (поле 'Active')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        c.box->selectAll();
        type(c.box, QString::fromUtf8(c.typed));
        QString refusal;
        try {
            persons.post();
        } catch (const VlmError& e) {
            // If the post went through, refusal would stay empty and the comparison below would
            // fail.
            refusal = e.message();
        }
        EXPECT_EQ(refusal, QString::fromUtf8(c.message));
        EXPECT_EQ(persons.state(), Dataset::State::Edit);
        // Returns the box to its stored value; otherwise the refused text would stop the next
        // case's post as well.
        persons.cancel();
    }

    // A required field left empty, as a card words it: under its caption
    // when the window shows it, else as the dataset says.
    auto* name = new QLineEdit;
    form->addRow("Фамилия", name);
    bindEdit(name, &persons, "Name");
    persons.edit();
    persons.fieldByName("Name").setAsString("");
    try {
        persons.post();
        // ADD_FAILURE records the failure without leaving the test, so the cancel below still
        // runs.
        ADD_FAILURE() << "an empty required field was posted";
    } catch (const FieldValueError& e) {
        EXPECT_EQ(e.message(), "Поле 'Name' должно иметь значение");
        EXPECT_EQ(DatasetCaptions::worded(e, &window), "Поле 'Фамилия' должно иметь значение");
        // A window without a box for Name has no caption to offer, so the dataset's own wording
        // comes back unchanged.
        QWidget other;
        EXPECT_EQ(DatasetCaptions::worded(e, &other), e.message());
    }
    persons.cancel();
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('\n').toStdString();
}

// Runs the suite on SQLite alone; the lambda makes each test's name end in "SQLite" instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Gui, DatasetBinders, ::testing::Values(DbKind::SQLite),
                         [](const auto&) { return std::string("SQLite"); });

} // namespace
