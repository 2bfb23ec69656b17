// Entries taken into the current book from workbooks saved by LibreOffice
// as .xls and .xlsx from the CSV beside them.
#include "common/GreedGauges.h"
#include "data/tests/ModulesFixture.h"
#include "documents/books/BooksExchange.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlDialect.h"
#include "platform/workbook/WorkbookReader.h"
#include "testsupport/RegisterBuilder.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
QString fixture(const char* name) {
    return QStringLiteral(VLM_TEST_DATA "/") + QString::fromLatin1(name);
}

struct WorkbookDb {
    Modules m;
    RegisterBuilder build{m.conn()};
    int book = 0;
    explicit WorkbookDb(DbKind kind) : m(kind) {
        m.startWorking();
        m.dm1->CanImportBooks = true;
        m.run(QStringLiteral("Delete From BookRec"));
        m.run(QStringLiteral("Delete From BookReg"));
        book =
            build.insert(QStringLiteral("BookReg"),
                         {QStringLiteral("Number"), QStringLiteral("ID_Type"), QStringLiteral("ID_Kuatu"),
                          QStringLiteral("Barcode")},
                         {u("К-1"), 1, u("3510100000"), u("3510112000000001")}, QStringLiteral("ID_Bookreg"));
        m.dm1->QbBookReg->close();
        m.dm1->QbBookReg->open();
    }
    QVariant entry(const char* number, const char* column) {
        return m.value(
            QStringLiteral("Select %1 From BookRec Where Number = ?").arg(QString::fromLatin1(column)),
            {u(number)});
    }
};
} // namespace

// Both formats: the saved sheet, the date cell as a date, other cells as
// their text.
TEST(BooksWorkbook, DateCellsInBothFormats) {
    for (const char* file : {"books_ownership.xls", "books_ownership.xlsx"}) {
        SCOPED_TRACE(file);
        WorkbookReader book(fixture(file));
        EXPECT_EQ(book.activeSheet(), book.sheetNames().value(0));
        book.selectSheet(book.activeSheet());
        EXPECT_TRUE(book.isDate(3, 18));
        EXPECT_EQ(book.date(3, 18), QDate(2003, 2, 1));
        for (const auto& [row, column] :
             {std::pair{2, 10}, std::pair{2, 14}, std::pair{2, 13}, std::pair{2, 1}})
            EXPECT_FALSE(book.isDate(row, column)) << row << "," << column;
        EXPECT_EQ(book.cellText(2, 13), u("123456"));
        EXPECT_EQ(book.cellText(2, 10), u("01.02.2003"));
    }
}

// The title row comes in as an entry; cells 12 and 13 join; an
// eight-character date is left out, a ten-character one taken; a date cell
// overrides cell 14; the rows end at the first empty number; a second run
// adds nothing.
VLM_BOTH_BACKENDS(BooksWorkbook, OwnershipLayout, DbKind kind) {
    for (const char* file : {"books_ownership.xls", "books_ownership.xlsx"}) {
        SCOPED_TRACE(file);
        WorkbookDb db(kind);
        EXPECT_EQ(BooksExchange::ImportWorkbook(fixture(file), BooksExchange::Layout::Ownership), 3);
        EXPECT_FALSE(GreedGauges::instance().state().Visible);
        EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From BookRec Where ID_BookReg = ?"), {db.book})
                      .toInt(),
                  3);
        EXPECT_EQ(db.entry("Номер", "Address").toString(), u("Адреса"));
        EXPECT_EQ(db.entry("1", "Blank_Num").toString(), u("АБ 123456"));
        EXPECT_EQ(db.entry("2", "Blank_Num").toString(), u("123456"));
        EXPECT_DOUBLE_EQ(db.entry("1", "Area").toDouble(), 1.25);
        EXPECT_EQ(db.entry("1", "User_Name").toString(), u("Іваненко І.І."));
        EXPECT_EQ(SqlDialect::dateFromDb(db.entry("1", "Dec_Date")).date(), QDate(2003, 2, 1));
        EXPECT_TRUE(db.entry("1", "Reg_Date").isNull());
        EXPECT_EQ(SqlDialect::dateFromDb(db.entry("2", "Reg_Date")).date(), QDate(2003, 2, 1));
        EXPECT_FALSE(db.entry("9", "Number").isValid());
        EXPECT_EQ(BooksExchange::ImportWorkbook(fixture(file), BooksExchange::Layout::Ownership), 0);
    }
}

// The lease layout's own cells; a title row whose first cell matches an
// entry's number is skipped.
VLM_BOTH_BACKENDS(BooksWorkbook, LeaseLayout, DbKind kind) {
    WorkbookDb db(kind);
    EXPECT_EQ(BooksExchange::ImportWorkbook(fixture("books_lease.xlsx"), BooksExchange::Layout::Lease), 1);
    EXPECT_DOUBLE_EQ(db.entry("3", "Area").toDouble(), 2.5);
    EXPECT_EQ(db.entry("3", "Ot_Name").toString(), u("ТОВ Нива"));
    EXPECT_EQ(db.entry("3", "Dog_Termin").toString(), u("49 років"));
    EXPECT_EQ(db.entry("3", "Blank_Num").toString(), u("ВВ 000001"));
    EXPECT_EQ(db.entry("3", "Reg_Name").toString(), u("Коваль"));
    EXPECT_EQ(SqlDialect::dateFromDb(db.entry("3", "Dec_Date")).date(), QDate(2003, 2, 1));
    EXPECT_EQ(SqlDialect::dateFromDb(db.entry("3", "Reg_Date")).date(), QDate(2003, 2, 1));
    EXPECT_EQ(BooksExchange::ImportWorkbook(fixture("books_lease.xls"), BooksExchange::Layout::Lease), 0);

    // Without the right, or without the file, nothing.
    db.m.dm1->CanImportBooks = false;
    db.m.run(QStringLiteral("Delete From BookRec"));
    EXPECT_EQ(BooksExchange::ImportWorkbook(fixture("books_lease.xlsx"), BooksExchange::Layout::Lease), 0);
    db.m.dm1->CanImportBooks = true;
    EXPECT_EQ(BooksExchange::ImportWorkbook(fixture("missing.xlsx"), BooksExchange::Layout::Lease), 0);
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From BookRec")).toInt(), 0);
}
