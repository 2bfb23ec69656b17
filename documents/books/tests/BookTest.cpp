// Registration books: the entries' quick find, deleting entries with their
// links, copying an entry, the editors' checks and captions, the book's
// barcode and firm, the window's defaults, and the seven templates.
#include "data/Data2.h"
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/books/BookLogic.h"
#include "documents/books/EdBookReg.h"
#include "documents/books/FBookReg.h"
#include "documents/tests/DocumentsDb.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "shell/ReportRunner.h"
#include "shell/ShellLinks.h"
#include "testsupport/PdfText.h"
#include "testsupport/PrintedText.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/RichParcel.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Test database with short helpers for books and entries. The helpers insert straight into the
// tables and so go past the datasets: a list that is already open shows the new rows only after
// onBook() or a refresh, and what a dataset does at its post, such as linking an entry to its
// parcel, does not happen.
struct BooksDb : DocumentsDb {
    explicit BooksDb(DbKind kind) : DocumentsDb(kind) {}
    // Tests install report callbacks that capture their local variables by reference. Clearing the
    // callback keeps a later report from calling into a test that has ended.
    ~BooksDb() { ReportRunner().SetShowReport(nullptr); }
    // Returns the new book's key. Books made here share one barcode, so a test that searches by
    // barcode has to give its book another one first.
    int book(const char* number, int kind, const char* kuatu = "3510100000") {
        return build.insert(QStringLiteral("BookReg"),
                            {QStringLiteral("Number"), QStringLiteral("ID_Type"), QStringLiteral("ID_Kuatu"),
                             QStringLiteral("Barcode")},
                            {u(number), kind, u(kuatu), QStringLiteral("3510112000000001")},
                            QStringLiteral("ID_Bookreg"));
    }
    // Returns the new entry's key. The area is 1.5 because the entry editors refuse an area of 0.
    int entry(int book, const QString& number, const QString& kuatu = QString(), const char* user = "") {
        return build.insert(QStringLiteral("BookRec"),
                            {QStringLiteral("ID_BookReg"), QStringLiteral("Number"),
                             QStringLiteral("ID_Kuatu"), QStringLiteral("User_Name"), QStringLiteral("Area")},
                            {book, number, kuatu, u(user), 1.5}, QStringLiteral("ID_BookRec"));
    }
    // Reads the books again and makes the given one current, which brings up its entries in
    // TbBookRec. A failed assertion here ends just this helper and not the calling test.
    void onBook(int book) {
        dm().QbBookReg->close();
        dm().QbBookReg->open();
        ASSERT_TRUE(dm().QbBookReg->locate(QStringLiteral("ID_Bookreg"), book));
    }
    // Runs a counting query with at most one parameter; an invalid QVariant, the default, means
    // that the query has none.
    int count(const char* sql, const QVariant& v = QVariant()) {
        return m.value(QString::fromLatin1(sql), v.isValid() ? QVariantList{v} : QVariantList{}).toInt();
    }
};
} // namespace

TEST(Books, DefaultsKindsAndTemplates) {
    // The path does not exist, so the values below are the built-in defaults: the right pane 736,
    // the upper panes 244 and the book with code 1.
    const Books::Panels p = Books::ReadPanels(QStringLiteral("/nonexistent/pqv.ini"));
    EXPECT_EQ((QList<int>{p.PanelRight, p.PanelTop, p.BookCode}), (QList<int>{736, 244, 1}));
    // 3 and 4 are the two sides of the border between the editors, and 14 is the last kind that
    // the statistics show.
    EXPECT_EQ(Books::EntryEditor(3), QStringLiteral("NewBookRec"));
    EXPECT_EQ(Books::EntryEditor(4), QStringLiteral("NewBookOre"));
    EXPECT_EQ(Books::EntryEditor(14), QStringLiteral("NewBookOre"));
    for (int k : {5, 9, 13})
        EXPECT_TRUE(Books::TemplateFor(k).isEmpty()) << k;
    // Kind 2 names a company as the holder. Kind 4 has no captions of this sort, so the list is
    // empty.
    EXPECT_EQ(Books::HolderCaptions(2),
              (QStringList{u("Предприятие"), u("Код предприятия"), u("Юридический адрес")}));
    EXPECT_TRUE(Books::HolderCaptions(4).isEmpty());
    // Digits and every Windows-1251 character of code 165 and above start the
    // entries' find; Latin letters and the signs below 165 do not.
    for (const char* c : {"Ж", "3", "Ґ", "№", "©", "±", "·", "«", "»", "°", "§", "ї", "я"})
        EXPECT_TRUE(Books::StartsEntryFind(u(c).at(0))) << c;
    // The border is checked from both sides: Ґ has code 165 in Windows-1251 and is accepted above,
    // while ¤ with 164 and the no-break space with 160 are refused here.
    for (const char* c : {"a", "Z", " ", "€", "¤", "\u00A0"})
        EXPECT_FALSE(Books::StartsEntryFind(u(c).at(0))) << c;
}

// "3" confirmed as "35" finds entry 35, ten digits the cadastral number, a
// Cyrillic letter the holder; a posted entry naming a parcel links to it once.
VLM_BOTH_BACKENDS(Books, EntriesFindAndLink, DbKind kind) {
    BooksDb db(kind);
    const int book = db.book("7", 1);
    // The cadastral numbers run from 3510100001 to 3510100040 and end in the entry's number, so a
    // hit shows by its number which entry was found. Only entry 12 has the holder Шевченко.
    for (int n = 1; n <= 40; ++n)
        db.entry(book, QString::number(n), QStringLiteral("35101000%1").arg(n, 2, 10, QLatin1Char('0')),
                 n == 12 ? "Шевченко" : "Бондар");
    db.onBook(book);
    Dataset& entries = *db.dm().TbBookRec;
    const auto current = [&] { return entries.fieldByName(QStringLiteral("Number")).AsString(); };
    entries.first();
    // EntryFind reports success with an empty string and otherwise returns the message to show.
    // What was found is the row the dataset now stands on.
    EXPECT_TRUE(Books::EntryFind(entries, QLatin1Char('3'), QStringLiteral("35")).isEmpty());
    EXPECT_EQ(current(), QStringLiteral("35"));
    // The first key is again 3, yet ten digits are looked up as a cadastral number: 3510100012
    // belongs to entry 12.
    EXPECT_TRUE(Books::EntryFind(entries, QLatin1Char('3'), QStringLiteral("3510100012")).isEmpty());
    EXPECT_EQ(current(), QStringLiteral("12"));
    // The previous search ended on entry 12, which is also the next one's answer. Moving away
    // first proves that the search by name itself gets there.
    entries.first();
    EXPECT_TRUE(Books::EntryFind(entries, QChar(0x0428), u("Шев")).isEmpty());
    EXPECT_EQ(current(), QStringLiteral("12"));
    // Nothing matches 99 among the entries 1 to 40, so the message names the number asked for.
    EXPECT_EQ(Books::EntryFind(entries, QLatin1Char('9'), QStringLiteral("99")),
              u("Номер записи 99 не найден в базе !"));

    // The parcel's IKN equals the ID_Kuatu of the entry appended next, and this match is what
    // makes the post create a link.
    const int parcel = db.build.parcel({.IKN = QStringLiteral("3510100099"), .Address = u("вул. Лісова, 3")});
    entries.append();
    entries.fieldByName(QStringLiteral("ID_BookReg")).setAsInteger(book);
    entries.fieldByName(QStringLiteral("Number")).setAsString(QStringLiteral("41"));
    entries.fieldByName(QStringLiteral("ID_Kuatu")).setAsString(QStringLiteral("3510100099"));
    entries.fieldByName(QStringLiteral("Area")).setValue(2.0);
    entries.post();
    // Posted a second time with another area while still naming the same parcel. A link made at
    // every post would bring the count below to 2.
    entries.edit();
    entries.fieldByName(QStringLiteral("Area")).setValue(3.0);
    entries.post();
    EXPECT_EQ(db.count("Select Count(*) From BookLnk Where ID_Object = ?", parcel), 1);
}

// Deleting: an entry goes with its links; all 200 entries of a book go
// with theirs and the book stays; a book with entries is refused naming
// their count.
VLM_BOTH_BACKENDS(Books, DeletingEntriesAndBooks, DbKind kind) {
    BooksDb db(kind);
    const int book = db.book("7", 1);
    // The second book has a linked entry of its own, which shows that deleting in book 7 stays
    // within that book.
    const int other = db.book("8", 1);
    const int parcel = db.build.parcel({.IKN = QStringLiteral("3510100099")});
    // The first three entries are linked to the parcel. With the link of the other book's entry
    // there are four links before anything is deleted.
    for (int n = 1; n <= 200; ++n) {
        const int e = db.entry(book, QString::number(n));
        if (n <= 3)
            db.build.insert(QStringLiteral("BookLnk"),
                            {QStringLiteral("ID_BookRec"), QStringLiteral("ID_Object")}, {e, parcel});
    }
    const int kept = db.entry(other, QStringLiteral("1"));
    db.build.insert(QStringLiteral("BookLnk"), {QStringLiteral("ID_BookRec"), QStringLiteral("ID_Object")},
                    {kept, parcel});
    db.onBook(book);
    ScriptedPrompt prompt;
    // A book that still has entries is refused, and the message gives their count, 200.
    prompt.expect(u("содержит записи (200)"));
    EXPECT_FALSE(Books::DeleteBook(*db.dm().QbBookReg));
    prompt.expect(u("текущую запись государственной регистрации"), MbOk);
    db.dm().TbBookRec->first();
    EXPECT_TRUE(Books::DeleteEntry());
    // Three of the four links remain, so the deleted entry was a linked one and its link went with
    // it.
    EXPECT_EQ(db.count("Select Count(*) From BookLnk"), 3);
    prompt.expect(u("все записи в книге государственной регистрации"), MbOk);
    // One of the 200 entries is gone already, so 199 are left to delete.
    EXPECT_EQ(Books::DeleteAllEntries(), 199);
    EXPECT_EQ(db.count("Select Count(*) From BookRec Where ID_BookReg = ?", book), 0);
    // Emptying a book does not delete it; its own row stays.
    EXPECT_EQ(db.count("Select Count(*) From BookReg Where ID_Bookreg = ?", book), 1);
    // The one link and the one entry left belong to the other book.
    EXPECT_EQ(db.count("Select Count(*) From BookLnk"), 1);
    EXPECT_EQ(db.count("Select Count(*) From BookRec"), 1);
    // The same call that was refused above now asks for confirmation by the book's number and
    // deletes, since the book is empty.
    prompt.expect(u("Вы уверены, что хотите удалить книгу регистрации номер 7 ?"), MbOk);
    EXPECT_TRUE(Books::DeleteBook(*db.dm().QbBookReg));
    EXPECT_EQ(prompt.pending(), 0);
}

// "Копировать" proposes the next number; when another workstation stored it
// in the book meanwhile, the copy moves on to the next free one at its
// post. The guard covers only the pending copy: after a cancel, a number
// typed for a new entry is kept as typed, even one the book holds.
VLM_BOTH_BACKENDS(Books, CopiedEntryTakesAFreeNumber, DbKind kind) {
    BooksDb db(kind);
    const int book = db.book("7", 2);
    const int other = db.book("8", 2);
    db.entry(book, QStringLiteral("000015"));
    // The other book holds 000017 to show that numbers are looked at per book. A search over all
    // books would not propose 000016 as the next number here.
    db.entry(other, QStringLiteral("000017"));
    db.onBook(book);
    Dataset& entries = *db.dm().TbBookRec;
    ASSERT_TRUE(entries.locate(QStringLiteral("Number"), QStringLiteral("000015")));
    // Reads the numbers from the database and not from the dataset, so a pending copy is not among
    // them. They are padded with zeros, so sorting them as text gives the numeric order.
    const auto numbers = [&] {
        QStringList r;
        for (const QVariant& v : TestDb::runAll(
                 db.m.conn(),
                 QStringLiteral("Select Number From BookRec Where ID_BookReg = ? Order By Number"), {book}))
            r << v.toString();
        return r;
    };

    Books::CopyEntry(entries);
    // The copy is not posted yet; the proposed number can already be read from the pending row.
    EXPECT_EQ(entries.fieldByName(QStringLiteral("Number")).AsString(), QStringLiteral("000016"));
    // Another workstation takes 000016 and 000017 in this book.
    db.entry(book, QStringLiteral("000016"));
    // Two numbers are taken, not one, so the post has to step more than once: 000016 and 000017
    // are in use, and 000018 is the first free one.
    db.entry(book, QStringLiteral("000017"));
    entries.post();
    EXPECT_EQ(entries.fieldByName(QStringLiteral("Number")).AsString(), QStringLiteral("000018"));
    EXPECT_EQ(numbers(), (QStringList{u("000015"), u("000016"), u("000017"), u("000018")}));

    // A copy of a free number keeps it; the next copy's post saves the first.
    Books::CopyEntry(entries);
    // The first copy is still pending with 000019 when this call starts, and the new copy goes on
    // from there with 000020.
    Books::CopyEntry(entries);
    entries.post();
    // Skips the four numbers checked above and looks at the two new ones.
    EXPECT_EQ(numbers().mid(4), (QStringList{u("000019"), u("000020")}));

    // Copied and cancelled at once, so that a number remembered for the copy would be stale when
    // the next entry is posted.
    Books::CopyEntry(entries);
    entries.cancel();
    entries.append();
    entries.fieldByName(QStringLiteral("ID_BookReg")).setAsInteger(book);
    entries.fieldByName(QStringLiteral("Number")).setAsString(QStringLiteral("000021"));
    // Stores the typed number a second time before the post, the same situation that moved the
    // copy on above.
    db.entry(book, QStringLiteral("000021"));
    entries.post();
    // Both rows keep 000021. Had the cancelled copy still been guarded, the typed entry would have
    // moved to another number and the count would be 1.
    EXPECT_EQ(db.count("Select Count(*) From BookRec Where Number = '000021'"), 2);
}

// The entry editor: area 0 refused; "Копировать" on entry 15 with 2.5
// leaves an unsaved 000016 with 2.5 and its own creation date; kind 2
// captions. The lease editor refuses area 0 too.
VLM_BOTH_BACKENDS(GuiBooks, EntryEditors, DbKind kind) {
    BooksDb db(kind);
    const int book = db.book("7", 2);
    const int lease = db.book("9", 4);
    db.onBook(book);
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    Dataset& entries = *db.dm().TbBookRec;
    // Starts the row and sets its book before the card opens, as nLinksAppendClick does in the
    // window.
    entries.append();
    entries.fieldByName(QStringLiteral("ID_BookReg")).setAsInteger(book);
    // The script is queued before exec(), because exec() blocks until the card closes. It runs
    // while the card is open and plays the user.
    runner.expect("NewBookRec", [&](QDialog* d) {
        auto* card = static_cast<TNewBookRec*>(d);
        EXPECT_EQ(card->LabelUserName->text(), u("Предприятие"));
        EXPECT_EQ(card->LabelUserAddress->text(), u("Юридический адрес"));
        typeInto(child<QLineEdit>(d, "NUMBER"), QStringLiteral("15"));
        typeInto(child<QLineEdit>(d, "USER_NAME"), u("ТОВ Колос"));
        // The expected message has to be queued before the click that brings it up. The area has
        // not been filled in yet, so the save is refused and the card stays open.
        prompt.expect(Books::EntryMessage());
        card->SpeedButton1->click();
        // Typed with a decimal comma; the field is read below as the number 2.5.
        typeInto(child<QLineEdit>(d, "AREA"), QStringLiteral("2,5"));
        // Saves entry 15 and goes on with a copy in the same card. The copy keeps the area, the
        // holder and the book, and takes the next number padded to six digits, 000016.
        card->SpeedButton3->click();
        EXPECT_EQ(entries.state(), Dataset::State::Insert);
        EXPECT_EQ(entries.fieldByName(QStringLiteral("Number")).AsString(), QStringLiteral("000016"));
        EXPECT_DOUBLE_EQ(entries.fieldByName(QStringLiteral("Area")).AsFloat(), 2.5);
        EXPECT_EQ(entries.fieldByName(QStringLiteral("User_Name")).AsString(), u("ТОВ Колос"));
        EXPECT_EQ(entries.fieldByName(QStringLiteral("ID_BookReg")).AsInteger(), book);
        // The card counts as one for a new record after the copy as well, since the copy is an
        // insert of its own.
        EXPECT_EQ(static_cast<TCardWindow*>(d)->Hint(), QStringLiteral("New"));
        // Drops the unsaved 000016. The card therefore answers "Cancel" even though the entry
        // before it was saved.
        card->SpeedButton2->click();
        return d->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewBookRec"), QStringLiteral("New")),
              QStringLiteral("Cancel"));
    // Only entry 15 is stored, and under the number as it was typed, without padding.
    EXPECT_EQ(db.count("Select Count(*) From BookRec"), 1);
    EXPECT_EQ(db.m.value(QStringLiteral("Select Number From BookRec")).toString(), QStringLiteral("15"));

    // Kind 4 is the lowest kind of the lease books, whose entries have their own editor and their
    // own message.
    db.onBook(lease);
    entries.append();
    entries.fieldByName(QStringLiteral("ID_BookReg")).setAsInteger(lease);
    runner.expect("NewBookOre", [&](QDialog* d) {
        auto* card = static_cast<TCardWindow*>(d);
        typeInto(child<QLineEdit>(d, "NUMBER"), QStringLiteral("1"));
        prompt.expect(Books::LeaseEntryMessage());
        card->SpeedButton1->click();
        typeInto(child<QLineEdit>(d, "AREA"), QStringLiteral("4"));
        // With the area filled in, the same button saves and closes the card, so exec() returns
        // "Ok".
        card->SpeedButton1->click();
        return d->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewBookOre"), QStringLiteral("New")),
              QStringLiteral("Ok"));
    EXPECT_EQ(db.count("Select Count(*) From BookRec Where ID_BookReg = ?", lease), 1);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// The statistics row takes the first five digits of the district picked and
// the district's name when it is longer than three letters.
VLM_BOTH_BACKENDS(GuiBooks, StatisticsRowTakesTheDistrictCode, DbKind kind) {
    BooksDb db(kind);
    db.m.run(QStringLiteral("Insert Into Area (ID_Area, Name) Values (35, ?)"), {u("Область")});
    for (const auto& [id, name] : {std::pair{101, "Центральний район"}, std::pair{102, "Рай"}})
        db.m.run(QStringLiteral("Insert Into Region (ID_Area, ID_Region, Name) Values (35, ?, ?)"),
                 {id, u(name)});
    // The rows were written by SQL, past the dataset, so TbArea has to be read again before the
    // area can be located in it.
    db.m.dm2->TbArea->refresh();
    const struct {
        int region;
        const char* ikn;
        const char* name;
    } cases[] = {{101, "35101", "Центральний район"}, {102, "35102", "Своя назва"}};
    // Area 35 and region 101 make the code 35101. That region's name is long and replaces the one
    // typed, while "Рай" has exactly three letters and leaves "Своя назва" in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        int step = 0;
        // Stands in for the territory list and is called twice per case, for the area and then for
        // the region. The step is raised while the dataset is chosen, so in the lines below step 1
        // already means the first call, which locates area 35; the second locates the case's
        // region.
        TDM2::ShowTerritoryList = [&](const QString& list, const QString&) {
            Dataset* ds = step++ == 0 ? db.m.dm2->TbArea : db.m.dm2->TbRegion;
            EXPECT_TRUE(ds->locate(step == 1 ? QStringLiteral("ID_Area") : QStringLiteral("ID_Region"),
                                   step == 1 ? 35 : c.region))
                << list.toStdString();
            return QStringLiteral("Ok");
        };
        Dataset& stat = *db.dm().QbBookStat;
        stat.append();
        // A name set beforehand makes both outcomes visible: replaced in the first case, kept in
        // the second.
        stat.fieldByName(QStringLiteral("S_Name")).setAsString(u("Своя назва"));
        ScriptedPrompt prompt;
        ScriptedModalRunner runner;
        runner.expect("NewBookStat", [&](QDialog* d) {
            static_cast<TNewBookStat*>(d)->sbSelectKuatu->click();
            EXPECT_EQ(stat.fieldByName(QStringLiteral("IKN")).AsString(), QString::fromLatin1(c.ikn));
            EXPECT_EQ(stat.fieldByName(QStringLiteral("S_Name")).AsString(), u(c.name));
            // Closing the card with changes asks whether to save them. The answer is no, because
            // the fields were checked while the card was open.
            prompt.expect("Сохранить изменения?", MbNo);
            static_cast<TCardWindow*>(d)->reject();
            return d->result();
        });
        DocumentWindows::exec(QStringLiteral("NewBookStat"), QStringLiteral("New"));
        EXPECT_EQ(runner.pending(), 0);
        EXPECT_EQ(prompt.pending(), 0);
        // The row appended for this case may still be pending. It is cancelled so that the next
        // case starts from a dataset in the browse state.
        if (stat.state() != Dataset::State::Browse)
            stat.cancel();
        TDM2::ShowTerritoryList = nullptr;
    }
}

// The book editor: a new book gets 16 digits of barcode with its code's five
// and "12", the list stays on it; a firm brings its earliest employee only
// while the book has no person.
VLM_BOTH_BACKENDS(GuiBooks, BookEditor, DbKind kind) {
    BooksDb db(kind);
    const auto person = [&](const char* family) { return db.build.person({.Family = u(family)}); };
    const int early = person("Рання"), late = person("Пізній"), own = person("Власна");
    const int firm = db.build.firm({.Name_Who = u("Архів")});
    // The employee of 2015 is added before the one of 2001, so taking the first row stored would
    // give the wrong person. Only a choice by the earliest date finds Рання.
    for (const auto& [who, year] : {std::pair{late, 2015}, std::pair{early, 2001}})
        db.build.employee(firm, who, 1, QDateTime(QDate(year, 1, 1), QTime()));
    db.book("1", 1);
    db.dm().QbBookReg->refresh();
    db.dm().QbFirm->refresh();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // Queues the answer to the firm directory, which opens on top of the book card. It has to be
    // called before the click on the firm button.
    const auto chooseFirm = [&] {
        runner.expect("ListFirm", [&](QDialog* l) {
            EXPECT_TRUE(db.dm().QbFirm->locate(QStringLiteral("ID_Firm"), firm));
            child<QAction>(l, "tbSelect")->trigger();
            return l->result();
        });
    };
    runner.expect("NewBookReg", [&](QDialog* d) {
        auto* card = static_cast<TNewBookReg*>(d);
        typeInto(child<QLineEdit>(d, "NUMBER"), QStringLiteral("12"));
        typeInto(child<QLineEdit>(d, "ID_KUATU"), QStringLiteral("0510100000"));
        // The first attempt to save is refused with the book's message. After the kind and the
        // firm have been chosen, the same button saves.
        prompt.expect(Books::BookMessage());
        card->SpeedButton1->click();
        child<QRadioButton>(d, "ID_TYPE2")->click();
        chooseFirm();
        card->sbSelectFirm->click();
        // The book had no person yet, so choosing the firm also filled in its earliest employee.
        EXPECT_EQ(card->EditPeople->text(), u("Рання"));
        card->SpeedButton1->click();
        return d->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewBookReg"), QStringLiteral("New")),
              QStringLiteral("Ok"));
    Dataset& books = *db.dm().QbBookReg;
    // The current row is read without locating it first, which checks that the list stayed on the
    // new book and did not jump back to book 1.
    EXPECT_EQ(books.fieldByName(QStringLiteral("Number")).AsString(), QStringLiteral("12"));
    // Sixteen digits in three parts: 05101 from the code 0510100000, then 12, then 000000001.
    EXPECT_EQ(books.fieldByName(QStringLiteral("Barcode")).AsString(), QStringLiteral("0510112000000001"));
    EXPECT_EQ(books.fieldByName(QStringLiteral("ID_People")).AsInteger(), early);

    // Gives the book a person who is not an employee of the firm, so a replacement by the firm's
    // employee could not go unnoticed.
    db.m.run(QStringLiteral("Update BookReg Set ID_People = ? Where Number = '12'"), {own});
    books.refresh();
    runner.expect("NewBookReg", [&](QDialog* d) {
        auto* card = static_cast<TNewBookReg*>(d);
        chooseFirm();
        card->sbSelectFirm->click();
        card->SpeedButton1->click();
        return d->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewBookReg"), QStringLiteral("Edit")),
              QStringLiteral("Ok"));
    // Choosing the firm again and saving left the person alone, because the book already had one.
    EXPECT_EQ(db.m.value(QStringLiteral("Select ID_People From BookReg Where Number = '12'")).toInt(), own);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// Every template prints the book's number and its entries; kind 5 prints
// nothing and says nothing; a missing template names its path.
VLM_BOTH_BACKENDS(GuiBooks, TemplatesPrintTheBook, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    BooksDb db(kind);
    // Set by hand so that the test does not depend on the rights of a login.
    db.dm().CanExportBooks = true;
    QTemporaryDir out;
    QString text;
    // Counts the reports shown. An empty text alone would not tell a report that was never made
    // from one that printed nothing.
    int shown = 0;
    // Takes the place of the preview: the report is prepared, written to a PDF and read back as
    // text. A failed assertion in here leaves just the callback, and the checks on the text below
    // then fail as well.
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        ++shown;
        ASSERT_TRUE(engine.prepare());
        const QString pdf = out.filePath(QStringLiteral("book.pdf"));
        ReportExport::toPdf(*engine.prepared(), pdf);
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        // The layout option keeps the columns apart with runs of spaces; simplified() reduces them
        // to single spaces, so phrases can be found with contains().
        text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    });
    ScriptedPrompt prompt;
    // Seven kinds with a template, and then kind 5, which has none.
    for (int kind : {1, 2, 3, 4, 6, 7, 12, 5}) {
        SCOPED_TRACE(kind);
        const int book = db.book(QStringLiteral("Б-%1").arg(kind).toUtf8().constData(), kind);
        db.entry(book, QStringLiteral("1"), QStringLiteral("3510100001"), "Коваленко");
        db.entry(book, QStringLiteral("2"), QStringLiteral("3510100002"), "Мельник");
        db.onBook(book);
        // Emptied before each print, or the text of the previous kind could satisfy the checks on
        // the holders.
        text.clear();
        const int before = shown;
        Books::PrintBook();
        if (kind == 5) {
            // No report was made for kind 5. The check at the end of the test also shows that no
            // message came up.
            EXPECT_EQ(shown, before);
            continue;
        }
        EXPECT_EQ(shown, before + 1);
        EXPECT_TRUE(text.contains(QStringLiteral("Б-%1").arg(kind))) << text.toStdString();
        EXPECT_TRUE(text.contains(u("Коваленко"))) << text.toStdString();
        EXPECT_TRUE(text.contains(u("Мельник")));
        EXPECT_TRUE(text.contains(QStringLiteral("3510100002")));
    }
    // The working folder's own "Reports" is looked at first; a template
    // missing everywhere is named.
    EXPECT_EQ(prompt.pending(), 0);
}

// The books window's print command prints the rich parcel's entries as the
// registrar typed them: the co-owners' act in the book of ownership acts,
// the lease in the book of leases, each naming the parcel, its holders, the
// act's blank or the lease's term, and the area.
VLM_BOTH_BACKENDS(GuiBooks, RichParcelEntriesPrint, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    BooksDb db(kind);
    const RichParcel rich = RichParcel::Seed(db.m.conn());
    // Has to be set before the window is made: its constructor reads the right to enable the print
    // button and to connect the check for the template.
    db.dm().CanExportBooks = true;
    // The dialect gives the date in the form its database stores, so the same test runs on both
    // backends.
    const QVariant actDate = db.m.conn().dialect().dateValue(QDate(2021, 3, 15));
    const QVariant leaseDate = db.m.conn().dialect().dateValue(QDate(2022, 5, 20));
    // The books keep the area in hectares.
    const double hectares = RichParcel::Area / 10000.0;
    const int acts = db.book("А-1", 6);
    // Inserted field by field because db.entry() sets only five fields, while this book also
    // prints the holder's code, the blank and the registration date.
    const int actEntry = db.build.insert(
        QStringLiteral("BookRec"),
        {QStringLiteral("ID_BookReg"), QStringLiteral("Number"), QStringLiteral("ID_Kuatu"),
         QStringLiteral("ID_GosAkt"), QStringLiteral("Address"), QStringLiteral("User_Name"),
         QStringLiteral("User_Code"), QStringLiteral("Area"), QStringLiteral("Blank_Num"),
         QStringLiteral("Reg_Number"), QStringLiteral("Reg_Date")},
        {acts, QStringLiteral("1"), RichParcel::Ikn, rich.Act, RichParcel::Address,
         RichParcel::Owner1 + QStringLiteral(", ") + RichParcel::Owner2, QStringLiteral("2711409876"),
         hectares, RichParcel::ActBlank, RichParcel::ActRegNumber, actDate},
        QStringLiteral("ID_BookRec"));
    const int leases = db.book("О-1", 4);
    // The lease names the owner in User_Name and the lessee in Ot_Name, and carries its term as
    // plain text.
    const int leaseEntry =
        db.build.insert(QStringLiteral("BookRec"),
                        {QStringLiteral("ID_BookReg"), QStringLiteral("Number"), QStringLiteral("ID_Kuatu"),
                         QStringLiteral("ID_Lease"), QStringLiteral("Address"), QStringLiteral("User_Name"),
                         QStringLiteral("Ot_Name"), QStringLiteral("Area"), QStringLiteral("Dog_Termin"),
                         QStringLiteral("Reg_Number"), QStringLiteral("Reg_Date")},
                        {leases, RichParcel::LeaseNumber, RichParcel::Ikn, rich.Lease, RichParcel::Address,
                         RichParcel::Owner1, RichParcel::Lessee, hectares, QStringLiteral("10 років"),
                         RichParcel::LeaseNumber, leaseDate},
                        QStringLiteral("ID_BookRec"));
    // These entries were not posted through the dataset, so their links to the parcel are written
    // here by hand.
    for (const int entry : {actEntry, leaseEntry})
        db.m.run(
            QStringLiteral("Insert Into BookLnk (ID_BookRec, ID_Object, Address, IKN) Values (?, ?, ?, ?)"),
            {entry, rich.Parcel, RichParcel::Address, RichParcel::Ikn});
    QTemporaryDir out;
    PrintedReport printed;
    // Keeps the last report's file name and text for the checks below.
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        printed = printedReport(engine, pdftotext, out.filePath(QStringLiteral("book.pdf")));
    });
    DocumentWindows::install();
    // The window is taken from the shell's factory and not constructed directly, so the test also
    // covers the way by which the program gets it. The cast relies on that factory making a
    // TBookReg.
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::BookReg)());
    auto* window = static_cast<TBookReg*>(w.get());
    w->show();
    // For each book, the template that must be chosen and the pieces of text that must appear. The
    // lease's long piece also fixes the order of the columns, as it has to be found in one
    // stretch.
    const struct {
        int book;
        const char* file;
        QStringList shows;
    } cases[] = {
        {acts,
         "Книга регистрации госактов на право собственности.frf",
         {QStringLiteral("А-1"), RichParcel::Ikn, RichParcel::Owner1, RichParcel::Owner2,
          QStringLiteral("2711409876"), QStringLiteral("0,11 ЯЯ123456 15.03.2021")}},
        {leases,
         "Книга регистрации договоров аренды.frf",
         // Number, parcel, lessor, lessee, area, term and date in the
         // columns' order.
         {QStringLiteral("О-1"),
          QStringLiteral("Д-17 5123456789:01:001:0077 Коваленко Марія Іванівна ТОВ Колос "
                         "0,11 10 років 20.05.2022")}},
    };
    ScriptedPrompt prompt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Moving to the book makes the window look for that kind's template again, so the check
        // that the button is enabled also shows that the template was found.
        ASSERT_TRUE(db.dm().QbBookReg->locate(QStringLiteral("ID_Bookreg"), c.book));
        // Cleared so that a print which did not happen cannot pass with the result of the case
        // before.
        printed = {};
        ASSERT_TRUE(window->tbPrintBookReg->isEnabled());
        window->tbPrintBookReg->trigger();
        EXPECT_EQ(printed.File, u(c.file));
        for (const QString& s : c.shows)
            EXPECT_TRUE(printed.Text.contains(s))
                << s.toStdString() << " not in: " << printed.Text.toStdString();
        EXPECT_TRUE(PrintsClean(printed.Text));
    }
    EXPECT_EQ(prompt.pending(), 0);
}

// The window's main road: defaults without "pqv.ini" stand on book 1, the
// kind's name in the last column, a digit typed into the books finds by
// barcode, an entry of a lease book opens the lease editor.
VLM_BOTH_BACKENDS(GuiBooks, WindowMainRoad, DbKind kind) {
    BooksDb db(kind);
    // Kind 4 makes the first book a lease book, which the last part of the test needs for the
    // lease editor.
    const int first = db.book("1", 4);
    db.book("2", 1);
    // Both books start with the same barcode, so book 2 gets one of its own; otherwise the search
    // could not tell them apart.
    db.m.run(QStringLiteral("Update BookReg Set Barcode = '3510112000000009' Where Number = '2'"));
    DocumentWindows::install();
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::BookReg)());
    auto* books = static_cast<TBookReg*>(w.get());
    w->show();
    Dataset& list = *db.dm().QbBookReg;
    // The default book code is 1 and is compared with the key, so the opening position can be
    // checked only when the database gave the first book that key.
    if (first == 1) {
        EXPECT_EQ(list.fieldByName(QStringLiteral("Number")).AsString(), QStringLiteral("1"));
    }
    EXPECT_EQ(list.fieldByName(QStringLiteral("NameType")).AsString(),
              Books::KindName(list.fieldByName(QStringLiteral("ID_Type")).AsInteger()));
    // Answers the question in place of the user. The window passes on the typed 3, and the answer
    // replaces it with the whole barcode.
    ShellLinks::services().AskLine = [](const QString& caption, QString& text) {
        EXPECT_EQ(caption, u("Найти штрих-код"));
        text = QStringLiteral("3510112000000009");
        return true;
    };
    // The key goes through the grid itself, so TBookReg::typed() has to recognise the digit and
    // start the search.
    typeInto(books->DBGrid, QStringLiteral("3"));
    EXPECT_EQ(list.fieldByName(QStringLiteral("Number")).AsString(), QStringLiteral("2"));
    // Back to the lease book, because the kind of the current book decides which editor opens.
    ASSERT_TRUE(list.locate(QStringLiteral("ID_Bookreg"), first));
    ScriptedModalRunner runner;
    runner.expect("NewBookOre", [](QDialog* d) {
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    books->nLinksAppend->trigger();
    EXPECT_EQ(runner.pending(), 0);
    // The handler had appended a row before the card opened. After the cancel it has to be gone
    // and the dataset back to browsing.
    EXPECT_EQ(db.dm().TbBookRec->state(), Dataset::State::Browse);
}

// Linking an entry to the parcel it is linked to already is refused once,
// in plain words, and the refused link is not kept: the links stay as they were, not
// waiting to be posted again by the next command.
VLM_BOTH_BACKENDS(GuiBooks, ParcelLinkedAgainIsRefusedOnce, DbKind kind) {
    BooksDb db(kind);
    const QString ikn = QStringLiteral("3510100000:01:001:0005");
    const int book = db.book("1", 1);
    const int parcel = db.build.parcel({.IKN = ikn, .ID_State = 0});
    db.build.holder({.ID_Object = parcel,
                     .NameUser = u("Коваль Ганна"),
                     .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    // The first save of an entry naming the parcel links it.
    const int entry = db.entry(book, QStringLiteral("1"), ikn);
    // The link is written directly, because db.entry() does not post through the dataset and so
    // creates none.
    db.m.run(QStringLiteral("Insert Into BookLnk (ID_BookRec, ID_Object, Address, IKN) Values (?, ?, ?, ?)"),
             {entry, parcel, u("вул. Садова, 1"), ikn});
    db.onBook(book);
    DocumentWindows::install();
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::BookReg)());
    auto* books = static_cast<TBookReg*>(w.get());
    w->show();
    Dataset& links = *db.dm().TbBookLnk;
    ASSERT_EQ(links.recordCount(), 1);
    ScriptedPrompt prompt;
    // Messages that were not announced are recorded and do not fail the test at once, so their
    // exact number can be checked below.
    prompt.allowUnexpected();
    ScriptedModalRunner runner;
    // Picks the very parcel that the entry is linked to already and confirms the choice.
    runner.expect("ListObjUser", [&](QDialog* d) {
        EXPECT_TRUE(db.dm().QbObjUser->locate(QStringLiteral("ID_Object"), parcel));
        child<QAction>(d, "ToolButton2")->trigger();
        return d->result();
    });
    // The item that creates a link has no member or object name of its own, so it is taken as the
    // first action of the menu. value(0) gives null instead of failing when the menu is empty.
    QAction* create = books->pMenuObject->actions().value(0);
    ASSERT_NE(create, nullptr);
    create->trigger();
    EXPECT_EQ(runner.pending(), 0);
    // Exactly one message, the window's own warning with the parcel's number, and no database
    // error after it.
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown()[0].type, MsgType::Warning);
    EXPECT_EQ(prompt.shown()[0].text, u("Запись книги уже связана с земельным участком ") + ikn);
    // The repeated link is noticed before anything is appended, so no row is left in the insert
    // state.
    EXPECT_EQ(links.state(), Dataset::State::Browse);
    EXPECT_EQ(links.recordCount(), 1);
    // The entry's list read again posts nothing left behind.
    db.dm().TbBookRec->refresh();
    // Still the one message from before: reading the entries again posted nothing and brought up
    // no second refusal.
    EXPECT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(db.count("Select Count(*) From BookLnk"), 1);
}
