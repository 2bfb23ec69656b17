// The find and selection dialogs on the user's main road from the books
// window: find, find next in the dialog and, after it closed, from the
// window; the selection's field, value, count and going to a row.
#include "data/Data4.h"
#include "data/tests/ModulesFixture.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/books/FBookReg.h"
#include "documents/finding/FSeekDialogs.h"
#include "documents/finding/FSelectDialogs.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "shell/ShellLinks.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

namespace {
// Operates the find and selection dialogs as a user would, by typing, pressing Enter and
// triggering actions, and checks where the register datasets stand afterwards. BooksDb seeds two
// books with two entries each and installs the document windows for the length of a test. What
// happens inside a modal dialog is handed to ScriptedModalRunner beforehand, because the action
// that opens the dialog does not return until it closes. The steps of a test build on each other:
// a search begun in the dialog is continued by the window's own action after closing.
void pressEnter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w, &press);
}

// Keys are kept in insertion order: entries 0 and 1 belong to the first book, 2 and 3 to the
// second. The destructor body resets the windows while m still exists, since members are destroyed
// after it.
struct BooksDb {
    Modules m;
    QList<int> book, entry;
    explicit BooksDb(DbKind kind) : m(kind) {
        m.startWorking();
        auto last = [&](const char* table, const char* key) {
            return m
                .value(QStringLiteral("Select Max(%1) From %2").arg(QLatin1String(key), QLatin1String(table)))
                .toInt();
        };
        for (const char* n : {"1", "2"}) {
            m.run(QStringLiteral("Insert Into BookReg (Number, ID_Kuatu, ID_Type) Values (?, '1', 1)"),
                  {QString::fromLatin1(n)});
            book << last("BookReg", "ID_Bookreg");
        }
        const std::pair<int, const char*> rows[] = {
            {0, "ЖУК Петро"}, {0, "Жаба Іван"}, {1, "Їжак"}, {1, "Коваль"}};
        int number = 1;
        for (const auto& [b, user] : rows) {
            // A braced list is evaluated from left to right, so number++ has already run when
            // number is compared with 5. The fourth row is numbered 4 and is the one that gets
            // "Жуков" as sub-user. A search for "жук" over both names thus finds ЖУК Петро and
            // Коваль.
            m.run(QStringLiteral(
                      "Insert Into BookRec (ID_BookReg, Number, User_Name, Sub_User) Values (?, ?, ?, ?)"),
                  {book[b], QString::number(number++), u(user), number == 5 ? u("Жуков") : QString()});
            entry << last("BookRec", "ID_BookRec");
        }
        DocumentWindows::install();
    }
    ~BooksDb() { DocumentWindows::reset(); }
    int currentEntry() { return DM1->TbBookRec->fieldByName(QStringLiteral("ID_BookRec")).AsInteger(); }
    int currentBook() { return DM1->QbBookReg->fieldByName(QStringLiteral("ID_Bookreg")).AsInteger(); }
};
} // namespace

VLM_BOTH_BACKENDS(GuiFindDialogs, BooksFindNextAndSelection, DbKind kind) {
    BooksDb db(kind);
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::BookReg)());
    // The cast is unchecked and relies on the factory for BookReg building a TBookReg.
    auto* books = static_cast<TBookReg*>(w.get());
    w->show();
    ScriptedModalRunner runner;
    // Queued before the action is triggered; the callback then runs while the dialog is open.
    runner.expect("SeekRecord", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Поиск записи в книге регистрации"));
        auto* next = child<QPushButton>(d, "FindNext");
        // There is nothing to continue until a search has run, so the button starts disabled.
        EXPECT_FALSE(next->isEnabled());
        auto* edit = child<QLineEdit>(d, "Edit1");
        typeInto(edit, u("ж"));
        // "ж" is in ЖУК, Жаба and Їжак, which makes three. Коваль is not counted although its
        // sub-user is "Жуков", because this search looks at the user name.
        pressEnter(edit);
        EXPECT_EQ(db.currentEntry(), db.entry[0]);
        EXPECT_TRUE(next->isEnabled());
        EXPECT_EQ(child<QStatusBar>(d, "StatusBar1")->currentMessage(), u("Найдено записей: 3"));
        next->click();
        EXPECT_EQ(db.currentEntry(), db.entry[1]);
        return int(QDialog::Rejected);
    });
    books->tbFind->trigger();
    // Shows that the dialog really opened; otherwise the checks in the callback would have been
    // passed over in silence.
    EXPECT_EQ(runner.pending(), 0);
    // F3 goes on after the dialog closed: the entry of the other book moves
    // the books first.
    books->tbFindNext->trigger();
    EXPECT_EQ(db.currentBook(), db.book[1]);
    EXPECT_EQ(db.currentEntry(), db.entry[2]);
    // The third match was the last, so this step wraps to the first and has to bring the first
    // book back.
    books->tbFindNext->trigger();
    EXPECT_EQ(db.currentBook(), db.book[0]);
    EXPECT_EQ(db.currentEntry(), db.entry[0]);

    runner.expect("SelectBook", [&](QDialog* d) {
        auto* field = child<QComboBox>(d, "ComboBox1");
        auto* value = child<QComboBox>(d, "ComboBox2");
        EXPECT_EQ(field->currentIndex(), -1);
        typeInto(value->lineEdit(), u("жук"));
        field->setCurrentIndex(7);
        // Qt sends activated for a choice made by the user and not for setCurrentIndex, so the
        // test sends it by hand.
        emit field->activated(7);
        EXPECT_EQ(value->currentText(), u("жук")); // the value stays
        EXPECT_TRUE(child<QLabel>(d, "Label4")->isHidden());
        // The label is hidden for field 7 and appears for field 9, so its visibility must follow
        // the chosen field.
        field->setCurrentIndex(9);
        emit field->activated(9);
        EXPECT_FALSE(child<QLabel>(d, "Label4")->isHidden());
        field->setCurrentIndex(3);
        emit field->activated(3);
        EXPECT_EQ(value->count(), 0);
        // The text typed before any field was chosen is still in the box and is now run against
        // field 3.
        pressEnter(value->lineEdit());
        EXPECT_EQ(child<QStatusBar>(d, "StatusBar1")->currentMessage(), u("Найдено записей: 2"));
        auto* sel = static_cast<TSelectDialog*>(d);
        // The last match is Коваль in the second book, while the register stands in the first
        // after the walk above. Going to it has to move both lists.
        sel->selection.QbSelect->last();
        child<QAction>(d, "ToolButton2")->trigger();
        EXPECT_EQ(db.currentEntry(), db.entry[3]);
        EXPECT_EQ(db.currentBook(), db.book[1]);
        return int(QDialog::Rejected);
    });
    books->tbSeek->trigger();
    EXPECT_EQ(runner.pending(), 0);

    // The quick searches of the technical documents and the leases drive their dialogs.
    db.m.run(QStringLiteral("Insert Into Lease (LeaserName) Values (?)"), {u("ТОВ «Жнива»")});
    db.m.run(QStringLiteral("Insert Into TechDoc (Doc_Number) Values ('1')"));
    // The holder is attached to the document inserted just before, found as the one with the
    // highest key.
    db.m.run(QStringLiteral(
                 "Insert Into TechDocLnk (ID_TechDoc, ID_User, NameUser) Values ((Select Max(ID_TechDoc) "
                 "From TechDoc), 1, ?)"),
             {u("Коваль")});
    // The lease and the document were added by plain SQL, so the lists are opened anew to contain
    // them.
    for (Dataset* ds : {DM1->QbLease, DM1->QbTechDoc}) {
        ds->close();
        ds->open();
    }
    // A quick search returns an empty text when it finds something and a message for the user when
    // it does not. Lower-case "жнив" also has to match inside the quoted firm name.
    EXPECT_EQ(DocumentFinding::LesseeSearch(u("жнив")), QString());
    // The quick search works through the dialog, so the lessee option stays selected there
    // afterwards.
    EXPECT_TRUE(
        child<QRadioButton>(DocumentWindows::window(QStringLiteral("SeekLease")), "rbLeaser")->isChecked());
    EXPECT_EQ(DocumentFinding::LesseeSearch(u("Поле")), u("Арендатор Поле не найден в базе !"));
    EXPECT_EQ(DocumentFinding::HolderSearch(u("ковал")), QString());
    EXPECT_EQ(DocumentFinding::HolderSearch(u("Жук")), u("Заказчик Жук не найден в базе !"));

    // The card variant with an empty box runs nothing and keeps find next off.
    QDialog* cards = DocumentWindows::window(QStringLiteral("SeekCard"));
    child<QPushButton>(cards, "sbFind")->click();
    EXPECT_FALSE(static_cast<TSeekDialog*>(cards)->search.IsOpen());
    EXPECT_FALSE(child<QPushButton>(cards, "sbFindNext")->isEnabled());
}

// F3 from the cards and acts windows goes on after their find dialogs closed.
VLM_BOTH_BACKENDS(GuiFindDialogs, CardsAndActsFindNextAfterClosing, DbKind kind) {
    BooksDb db(kind);
    for (const char* n : {"РК0001", "РК0002"})
        db.m.run(QStringLiteral("Insert Into RegCard (C_Number, IKN, ID_TypeStatus) Values (?, '1', 0)"),
                 {u(n)});
    for (const char* n : {"ЯЯ0001", "ЯЯ0002"})
        db.m.run(QStringLiteral("Insert Into GosAkt (Blank_Num, ID_Kuatu, ID_TypeStatus) Values (?, '1', 0)"),
                 {u(n)});
    // The two windows differ in class, box and column but must behave alike, so one script serves
    // both.
    struct Case {
        RegisterWindowKind window;
        const char *dialog, *box, *column;
        Dataset* list;
    };
    const Case cases[] = {{RegisterWindowKind::RegCard, "SeekCard", "EditCard", "C_Number", DM1->QbRegCard},
                          {RegisterWindowKind::Gosakt, "SeekGosakt", "EditCard", "Blank_Num", DM1->QbGosAkt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(c.window)());
        w->show();
        ScriptedModalRunner runner;
        runner.expect(c.dialog, [&](QDialog* d) {
            auto* edit = child<QLineEdit>(d, c.box);
            typeInto(edit, u("0001"));
            pressEnter(edit);
            EXPECT_EQ(c.list->fieldByName(QString::fromLatin1(c.column)).AsString().right(4), u("0001"));
            edit->clear();
            // The first search has a single match and could not show any progress. "000" matches
            // both rows and replaces it, leaving the list on 0001; the window's action must then
            // give 0002 and after that wrap to 0001.
            typeInto(edit, u("000"));
            pressEnter(edit);
            return int(QDialog::Rejected);
        });
        // Looked up by object name, since the windows are of different classes and share only the
        // names of their actions.
        w->findChild<QAction*>(QStringLiteral("tbFind"))->trigger();
        EXPECT_EQ(runner.pending(), 0);
        w->findChild<QAction*>(QStringLiteral("tbFindNext"))->trigger();
        EXPECT_EQ(c.list->fieldByName(QString::fromLatin1(c.column)).AsString().right(4), u("0002"));
        w->findChild<QAction*>(QStringLiteral("tbFindNext"))->trigger();
        EXPECT_EQ(c.list->fieldByName(QString::fromLatin1(c.column)).AsString().right(4), u("0001"));
    }
}

// Ctrl+M in the buildings' find dialog marks the current building and moves
// to the next; on the last it stays. Ctrl+U clears the mark.
VLM_BOTH_BACKENDS(GuiFindDialogs, BuildingMarksWalkDown, DbKind kind) {
    BooksDb db(kind);
    for (const char* a : {"вул. Лісова, 1", "вул. Лісова, 2"})
        db.m.run(QStringLiteral("Insert Into Building (ID_IKN, Address) Values ('1', ?)"), {u(a)});
    TDM4 dm4;
    DM4 = &dm4;
    dm4.Create();
    // The dialog is taken from the window registry and never run modally, so its actions can be
    // triggered directly without a runner.
    auto* d = static_cast<TSeekDialog*>(DocumentWindows::window(QStringLiteral("SeekBuilding")));
    EXPECT_EQ(d->windowTitle(), u("Поиск по фамилии и адресу"));
    EXPECT_EQ(d->MarkPolygon->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    Dataset& b = *dm4.QbBuilding;
    b.first();
    auto address = [&] { return b.fieldByName(QStringLiteral("Address")).AsString(); };
    d->MarkPolygon->trigger();
    EXPECT_EQ(address(), u("вул. Лісова, 2"));
    d->MarkPolygon->trigger();
    EXPECT_EQ(address(), u("вул. Лісова, 2"));
    // The second trigger did not move the list but still marked the last building, hence two
    // marks.
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From Building Where Ok = ?"), {u("ю")}).toInt(), 2);
    // The list stands on the second building, so that mark goes and the first one remains.
    d->UnMarkPolygon->trigger();
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From Building Where Ok = ?"), {u("ю")}).toInt(), 1);
    // dm4 is declared after db and is destroyed before it. The windows are therefore reset here,
    // while the module still exists, and not left to the destructor of db.
    DocumentWindows::reset();
    DM4 = nullptr;
}
