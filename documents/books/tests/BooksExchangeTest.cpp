// The books exchange through the Paradox pair, both back ends: what the
// export writes (read back by an independent decoder), the import's matches
// and its keys, a failure half way, and the rights.
#include "documents/books/BooksExchange.h"
#include "common/GreedGauges.h"
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/books/FBookReg.h"
#include "documents/scanning/FScan.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "forms/CardKitUi.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "shell/ShellLinks.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Seeds the book and entry tables with direct inserts, runs the exchange against a temporary
// folder, and checks the outcome in the files and in the tables. ExchangeDb carries the module
// fixture and the row builder; m stands before build because build takes its connection from m.
// Its constructor grants both exchange rights through flags on m.dm1, which a test can take away
// again. Inserts and deletes made by SQL bypass the open datasets, so a test calls reread after
// them and before an export or import that depends on them. The last test drives the same export
// from the window and goes on to the waybill.
struct ExchangeDb {
    Modules m;
    RegisterBuilder build{m.conn()};
    explicit ExchangeDb(DbKind kind) : m(kind) {
        m.startWorking();
        m.dm1->CanExportBooks = m.dm1->CanImportBooks = true;
    }
    // Returns the new book's key. The barcode depends on the number alone, so "1" gives
    // 3510112000000001 whatever the district, and two books numbered 1 in different districts
    // share a barcode. Without a firm argument ID_Firm stays null.
    int book(const char* number, const char* kuatu, const QVariant& firm = QVariant()) {
        return build.insert(QStringLiteral("BookReg"),
                            {QStringLiteral("Number"), QStringLiteral("ID_Type"), QStringLiteral("ID_Kuatu"),
                             QStringLiteral("Barcode"), QStringLiteral("ID_Firm"),
                             QStringLiteral("DateEdit")},
                            {u(number), 1, u(kuatu), QStringLiteral("351011200000000%1").arg(number), firm,
                             QDateTime(QDate(2020, 1, 1), QTime(8, 0))},
                            QStringLiteral("ID_Bookreg"));
    }
    // Numbers run from 1 to count and the area is half the number, so entry 2 has area 1.0 and
    // "вул. Садова, 2". The fixed ID_GosAkt of 77 lets a test tell these rows from imported ones.
    // A count of 0 inserts nothing.
    void entries(int book, int count) {
        for (int i = 1; i <= count; ++i)
            build.insert(QStringLiteral("BookRec"),
                         {QStringLiteral("ID_BookReg"), QStringLiteral("Number"), QStringLiteral("Address"),
                          QStringLiteral("Area"), QStringLiteral("ID_GosAkt"), QStringLiteral("DateEdit")},
                         {book, QString::number(i), u("вул. Садова, %1").arg(i), 0.5 * i, 77,
                          QDateTime(QDate(2020, 1, 1), QTime(8, 0))},
                         QStringLiteral("ID_BookRec"));
    }
    // Closing and opening again makes the dataset run its query anew; rows inserted or deleted by
    // plain SQL would otherwise be missed.
    void reread() {
        m.dm1->QbBookReg->close();
        m.dm1->QbBookReg->open();
    }
    int count(const char* sql) { return m.value(QString::fromLatin1(sql)).toInt(); }
    // Gives one string per row with the cells joined by a bar, so two states of the tables compare
    // as plain lists. A null cell and an empty one look the same here.
    QStringList rows(const char* sql) {
        QStringList r;
        QSqlQuery q = m.run(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            r << cells.join(QLatin1Char('|'));
        }
        return r;
    }
};

#ifdef VLM_PARADOX_CHECK_SCRIPT
// Uses EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
// returns a value. If the script fails, the output parses to an empty object and the row counts
// asserted by the caller stop the test.
QJsonObject decoded(const QString& path) {
    QProcess p;
    p.start(QStringLiteral(VLM_PYTHON3), {QStringLiteral(VLM_PARADOX_CHECK_SCRIPT), path});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
#endif
} // namespace

// Three books with 2, 0 and 5 entries: 3 and 7 rows, each entry under its
// book's key; the old pair is replaced and no work folder is left behind.
VLM_BOTH_BACKENDS(BooksExchange, ExportWritesThePair, DbKind kind) {
    ExchangeDb db(kind);
    // Entries and books from the fixture are cleared so that the totals below can be exact
    // numbers.
    db.m.run(QStringLiteral("Delete From BookRec"));
    db.m.run(QStringLiteral("Delete From BookReg"));
    const int a = db.book("1", "3510100000");
    const int b = db.book("2", "3510100000");
    const int c = db.book("3", "3510200000");
    db.entries(a, 2);
    db.entries(c, 5);
    db.reread();
    QTemporaryDir dir;
    // The old file's name differs from the exported one in letter case, so the folder listing
    // below also shows that no second spelling of it survives.
    QFile old(QDir(dir.path()).filePath(QStringLiteral("bookreg.DB")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    const BooksExchange::Summary s = BooksExchange::Export(dir.path());
    EXPECT_EQ(s.books, 3);
    EXPECT_EQ(s.entries, 7);
    EXPECT_FALSE(GreedGauges::instance().state().Visible);
    // Hidden entries are listed too, otherwise a leftover work folder with a hidden name would
    // pass unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{u("BookRec.db"), u("BookReg.db")}));

    const ParadoxTable books = ParadoxTable::Read(QDir(dir.path()).filePath(u("BookReg.db")));
    const ParadoxTable entries = ParadoxTable::Read(QDir(dir.path()).filePath(u("BookRec.db")));
    ASSERT_EQ(books.Records.size(), 3);
    ASSERT_EQ(entries.Records.size(), 7);
    EXPECT_EQ(books.Fields.size(), BooksExchange::BookFields().size());
    EXPECT_EQ(entries.Fields.size(), BooksExchange::EntryFields().size());
    QMap<int, int> perBook;
    // Column 1 of an entry record is the key of its book.
    for (const QVariantList& e : entries.Records)
        ++perBook[e[1].toInt()];
    // Book 2 has no entries, so its key never enters the map.
    EXPECT_EQ(perBook, (QMap<int, int>{{a, 2}, {c, 5}}));
    Q_UNUSED(b);

#ifdef VLM_PARADOX_CHECK_SCRIPT
    const QJsonObject bookCheck = decoded(QDir(dir.path()).filePath(u("BookReg.db")));
    const QJsonObject entryCheck = decoded(QDir(dir.path()).filePath(u("BookRec.db")));
    // 1251 is the Windows Cyrillic code page; the address check below needs the text to decode
    // properly under it.
    EXPECT_EQ(bookCheck["codePage"].toInt(), 1251);
    EXPECT_EQ(bookCheck["names"].toArray().first().toString(), u("ID_Bookreg"));
    const QJsonArray bookRows = bookCheck["rows"].toArray();
    const QJsonArray entryRows = entryCheck["rows"].toArray();
    ASSERT_EQ(bookRows.size(), 3);
    ASSERT_EQ(entryRows.size(), 7);
    QMap<int, int> decodedPerBook;
    for (const QJsonValue& e : entryRows)
        ++decodedPerBook[e.toArray()[1].toInt()];
    EXPECT_EQ(decodedPerBook, perBook);
    // Columns 6 and 11 are the address and the area. The second row is entry 2 of the first book,
    // hence 0.5 * 2 = 1.0.
    EXPECT_EQ(entryRows[0].toArray()[6].toString(), u("вул. Садова, 1"));
    EXPECT_DOUBLE_EQ(entryRows[1].toArray()[11].toDouble(), 1.0);
#endif
}

// The pair imported where it came from changes nothing, twice; a book
// missing here arrives with a new key and barcode and its entries; a book
// of another district with the same number stays apart; the keys of the
// other database are not copied.
VLM_BOTH_BACKENDS(BooksExchange, ImportMatchesBooksAndEntries, DbKind kind) {
    ExchangeDb db(kind);
    db.m.run(QStringLiteral("Delete From BookRec"));
    db.m.run(QStringLiteral("Delete From BookReg"));
    // Both books get firm 5 so that the check on the imported book can show the firm was left
    // behind.
    const int a = db.book("1", "3510100000", 5);
    const int c = db.book("3", "3510200000", 5);
    db.entries(a, 2);
    db.entries(c, 5);
    db.reread();
    QTemporaryDir dir;
    ASSERT_EQ(BooksExchange::Export(dir.path()).books, 2);

    // The keys and the DateEdit of both tables are selected, so a row inserted anew or saved with
    // a fresh date shows up even if its other values are equal. The left join keeps books without
    // entries in the list.
    const char* everything = "Select B.ID_Bookreg, B.Number, B.ID_Kuatu, B.DateEdit, E.ID_BookRec, E.Number, "
                             "E.Address, E.DateEdit From BookReg B Left Join BookRec E On E.ID_BookReg = "
                             "B.ID_Bookreg Order By B.ID_Bookreg, E.ID_BookRec";
    const QStringList before = db.rows(everything);
    for (int i = 0; i < 2; ++i) {
        const BooksExchange::Summary s = BooksExchange::Import(dir.path());
        EXPECT_EQ(s.books, 0);
        EXPECT_EQ(s.entries, 0);
        EXPECT_EQ(db.rows(everything), before);
    }

    // Book 3 is gone here; book 1 of another district stands beside ours.
    db.m.run(QStringLiteral("Delete From BookRec Where ID_BookReg = ?"), {c});
    db.m.run(QStringLiteral("Delete From BookReg Where ID_Bookreg = ?"), {c});
    // This book has the same number and the same barcode as the first one; the district is what
    // sets them apart.
    const int other = db.book("1", "4610100000");
    db.reread();
    const BooksExchange::Summary s = BooksExchange::Import(dir.path());
    // Book 3 is added with its five entries. Book 1 and its two entries find their match and are
    // not counted.
    EXPECT_EQ(s.books, 1);
    EXPECT_EQ(s.entries, 5);
    const QVariant added = db.m.value(
        QStringLiteral("Select ID_Bookreg From BookReg Where Number = '3' And ID_Kuatu = '3510200000'"));
    ASSERT_TRUE(added.isValid());
    EXPECT_NE(added.toInt(), c);
    const QString barcode =
        db.m.value(QStringLiteral("Select Barcode From BookReg Where ID_Bookreg = ?"), {added}).toString();
    // The fixture gave book 3 a barcode starting with 3510112, so the prefix 3510212 proves that a
    // new one was made for district 3510200000 and the old one was not carried over.
    EXPECT_TRUE(barcode.startsWith(u("3510212"))) << barcode.toStdString();
    EXPECT_TRUE(
        db.m.value(QStringLiteral("Select ID_Firm From BookReg Where ID_Bookreg = ?"), {added}).isNull());
    EXPECT_EQ(
        db.m.value(QStringLiteral("Select Count(*) From BookRec Where ID_BookReg = ?"), {added}).toInt(), 5);
    // The two entries of book 1 keep their 77, while the five imported ones arrive with a null
    // ID_GosAkt.
    EXPECT_EQ(db.count("Select Count(*) From BookRec Where ID_GosAkt Is Not Null And ID_BookReg <> 0"), 2);
    EXPECT_EQ(
        db.m.value(QStringLiteral("Select Count(*) From BookRec Where ID_BookReg = ?"), {other}).toInt(), 0);
    // The original book 1, its namesake from the other district and the newly added book 3.
    EXPECT_EQ(db.count("Select Count(*) From BookReg"), 3);
}

// A failure at the fifth entry: shown to the caller, the four before it
// kept, the progress window closed. Without the rights nothing happens.
VLM_BOTH_BACKENDS(BooksExchange, FailureKeepsWhatWasPosted, DbKind kind) {
    ExchangeDb db(kind);
    db.m.run(QStringLiteral("Delete From BookRec"));
    db.m.run(QStringLiteral("Delete From BookReg"));
    db.entries(db.book("1", "3510100000"), 7);
    db.reread();
    QTemporaryDir dir;
    ASSERT_EQ(BooksExchange::Export(dir.path()).entries, 7);
    // The book itself stays, so the import below has a match for it and posts entries alone.
    db.m.run(QStringLiteral("Delete From BookRec"));
    db.reread();

    Dataset& entries = *db.m.dm1->TbBookRec;
    int posts = 0;
    const Dataset::Event saved = entries.BeforePost;
    // The saved handler runs first, so the dataset's usual work before a post still happens. The
    // exception on the fifth call leaves that row unposted.
    entries.BeforePost = [&](Dataset& d) {
        if (saved)
            saved(d);
        if (++posts == 5)
            throw VlmError(QStringLiteral("injected failure"));
    };
    EXPECT_THROW(BooksExchange::Import(dir.path()), VlmError);
    // The handler refers to local variables that are destroyed before db, so it must not stay on
    // the dataset.
    entries.BeforePost = saved;
    // The interrupted post can leave the dataset in the middle of an insert or edit; cancelling
    // drops the unposted row before the next import uses the same dataset.
    if (entries.state() != Dataset::State::Browse)
        entries.cancel();
    EXPECT_FALSE(GreedGauges::instance().state().Visible);
    // Posts one to four stand, so the import does not undo them when the fifth fails.
    EXPECT_EQ(db.count("Select Count(*) From BookRec"), 4);
    // Importing the pair again completes it.
    EXPECT_EQ(BooksExchange::Import(dir.path()).entries, 3);
    // The four kept entries are matched and three are added: 4 + 3 = 7, with no duplicates.
    EXPECT_EQ(db.count("Select Count(*) From BookRec"), 7);

    db.m.dm1->CanExportBooks = db.m.dm1->CanImportBooks = false;
    QTemporaryDir empty;
    // -1 means refused for lack of rights, as distinct from 0, which is a normal result of an
    // import with nothing to add.
    EXPECT_EQ(BooksExchange::Export(empty.path()).books, -1);
    EXPECT_TRUE(QDir(empty.path()).isEmpty());
    // With the entries gone, an import that ran in spite of the missing right would have seven
    // rows to add and the count below would show them.
    db.m.run(QStringLiteral("Delete From BookRec"));
    EXPECT_EQ(BooksExchange::Import(dir.path()).books, -1);
    EXPECT_EQ(db.count("Select Count(*) From BookRec"), 0);
}

// The books window's road: the pair exported where the save dialog points,
// then the waybill: the firm, the person and a scanned book.
VLM_BOTH_BACKENDS(GuiBooksExchange, WindowExportAndWaybill, DbKind kind) {
    ExchangeDb db(kind);
    db.m.run(QStringLiteral("Delete From BookRec"));
    db.m.run(QStringLiteral("Delete From BookReg"));
    const int book = db.book("1", "3510100000");
    db.entries(book, 2);
    const int firm = db.build.firm({.Name_Who = u("ТОВ Нива")});
    const int person = db.build.person({.Family = u("Коваль"), .Family3 = u("Коваля")});
    // The firm and the person were inserted past these datasets, which must be reopened before the
    // selection dialogs can locate them.
    for (Dataset* ds : {db.m.dm1->QbFirm, db.m.dm1->QbPeople}) {
        ds->close();
        ds->open();
    }
    db.reread();
    // Both sets of windows are installed before the factory is asked for the books window and
    // before its actions open further dialogs.
    DocumentWindows::install();
    DirectoryWindows::install();
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::BookReg)());
    auto* books = static_cast<TBookReg*>(w.get());
    w->show();
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    {
        ScriptedModalRunner runner;
        // The answer is registered before the trigger because the dialog runs inside it. The
        // handler's return value stands for the user's choice.
        runner.expect("SaveDialog1", [&](QDialog* d) {
            static_cast<QFileDialog*>(d)->selectFile(QDir(dir.path()).filePath(u("BookReg.db")));
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(books->tbExport->isEnabled());
        books->tbExport->trigger();
        // Zero pending proves that the dialog did open; an unused expectation would otherwise
        // leave its checks silently unrun.
        EXPECT_EQ(runner.pending(), 0);
    }
    // The dialog named just BookReg.db, yet the entries file must appear beside it with both rows.
    EXPECT_EQ(ParadoxTable::Read(QDir(dir.path()).filePath(u("BookRec.db"))).Records.size(), 2);

    ScriptedModalRunner runner;
    runner.expect("ListFirm", [&](QDialog* l) {
        // Select takes the current record, so the dataset is moved to the wanted firm first. The
        // trigger ends the dialog, and its own result is passed on.
        EXPECT_TRUE(db.m.dm1->QbFirm->locate(QStringLiteral("ID_Firm"), firm));
        static_cast<TDirectoryList*>(l)->tbSelect->trigger();
        return l->result();
    });
    runner.expect("ListPeople", [&](QDialog* l) {
        EXPECT_TRUE(db.m.dm1->QbPeople->locate(QStringLiteral("ID_People"), person));
        static_cast<TDirectoryList*>(l)->tbSelect->trigger();
        return l->result();
    });
    runner.expect("FormScan", [&](QDialog* d) {
        auto* scan = static_cast<TFormScan*>(d);
        EXPECT_EQ(scan->Label2->text(), u("подготовка накладной"));
        // The caption joins the firm's Name_Who with the person's Family3, not with Family.
        EXPECT_EQ(scan->Label4->text(), u("передано ТОВ Нива через Коваля"));
        // Registered from inside the running handler, since this prompt opens while the text is
        // being typed below.
        runner.expect("NewForAll", [](QDialog* p) {
            auto* prompt = static_cast<TNewForAll*>(p);
            // The barcode that book() built for number 1; it must match exactly for the book to be
            // found.
            prompt->Edit->setText(QStringLiteral("3510112000000001"));
            prompt->Hint = QStringLiteral("Ok");
            return int(QDialog::Accepted);
        });
        // One typed character is enough to bring up the prompt, which then supplies the whole
        // code.
        typeInto(scan->MemoScan, QStringLiteral("3"));
        EXPECT_EQ(scan->panels[1]->text(), u("Выбрано 1"));
        return int(QDialog::Rejected);
    });
    books->ToolButton1->trigger();
    EXPECT_EQ(runner.pending(), 0);
    // The book started without a firm, so a value here comes from the waybill, and it is there
    // although the scan form ended with Rejected.
    EXPECT_EQ(db.m.value(QStringLiteral("Select ID_Firm From BookReg Where ID_Bookreg = ?"), {book}).toInt(),
              firm);
    EXPECT_EQ(
        db.m.value(QStringLiteral("Select ID_People From BookReg Where ID_Bookreg = ?"), {book}).toInt(),
        person);
    // These registrations are shared outside the test's own objects and are taken back so that
    // later tests do not inherit them.
    DocumentWindows::reset();
    DirectoryWindows::reset();
    ShellLinks::services().AskLine = nullptr;
}
