/*
 * Carries registration books and their entries between the database and a pair of Paradox tables,
 * and adds entries to one book from a workbook. Export writes both tables in a temporary folder
 * and moves them into place once both are complete. Import pairs books by number and district and
 * entries by number within the book, then adds what is missing and overwrites what has an older
 * DateEdit. These walks move the shared DM1 datasets and rely on the entry dataset following the
 * current book, so a book must be current before its entries are touched.
 */
#include "documents/books/BooksExchange.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/workbook/WorkbookReader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace BooksExchange {

namespace {
// The width is the column's size in the Paradox table, so it limits how much text the table can
// hold.
ParadoxField alpha(const char* name, int width) {
    return {QString::fromLatin1(name), ParadoxType::Alpha, width, 0};
}
// Numeric and date columns have fixed sizes in Paradox: 4 bytes for a long, 8 for a number or a
// timestamp.
ParadoxField integer(const char* name) {
    return {QString::fromLatin1(name), ParadoxType::Long, 4, 0};
}
ParadoxField floating(const char* name) {
    return {QString::fromLatin1(name), ParadoxType::Number, 8, 0};
}
ParadoxField stamp(const char* name) {
    return {QString::fromLatin1(name), ParadoxType::Timestamp, 8, 0};
}

// Keys naming rows of the other office's database.
const QSet<QString>& foreignKeys() {
    // Kept in lower case because copyRow lowers a column's name before looking it up. Export still
    // writes these columns; it is the import that passes over them, as the same key may name a
    // different row here.
    static const QSet<QString> keys = {QStringLiteral("id_firm"), QStringLiteral("id_people"),
                                       QStringLiteral("id_state"), QStringLiteral("id_gosakt"),
                                       QStringLiteral("id_lease")};
    return keys;
}

// Tries the dataset's own lookup first, then compares names without regard to case, since
// spellings such as ID_Bookreg and ID_BookReg both occur. A calculated or lookup field gives null
// just like a missing one, so callers touch stored columns only.
DatasetField* dataField(const Dataset& ds, const QString& name) {
    DatasetField* f = ds.findField(name);
    if (!f)
        for (DatasetField* g : ds.fields())
            if (g->name().compare(name, Qt::CaseInsensitive) == 0)
                f = g;
    return f && f->kind() == FieldKind::Data ? f : nullptr;
}

// The record's values for the table's columns (Null where it has none).
QVariantList valuesFor(const Dataset& ds, const QList<ParadoxField>& fields) {
    // One value is added per table column, in the column order, so that the row lines up with the
    // table even where the dataset lacks a field.
    QVariantList values;
    values.reserve(fields.size());
    for (const ParadoxField& pf : fields) {
        const DatasetField* f = dataField(ds, pf.Name);
        // A null stays a null; the conversions below would turn it into 0 or an empty string.
        if (!f || f->IsNull()) {
            values << QVariant();
            continue;
        }
        // The table's column type decides the conversion, not the type of the dataset's field,
        // because the writer expects values that fit its own columns.
        switch (pf.Type) {
        case ParadoxType::Long:
            values << f->AsInteger();
            break;
        case ParadoxType::Number:
            values << f->AsFloat();
            break;
        case ParadoxType::Timestamp:
            values << f->AsDateTime();
            break;
        default:
            values << f->AsString();
        }
    }
    return values;
}

// Copies the row's columns from the third on into the record, but for the
// foreign keys.
void copyRow(const ParadoxTable& table, const QVariantList& row, Dataset& ds) {
    // The first two columns are skipped by position. In the layouts below they are ID_Bookreg and
    // Barcode for a book, ID_BookRec and ID_BookReg for an entry, so the record keeps its own
    // keys. Moving columns in those layouts changes what is skipped.
    for (int i = 2; i < table.Fields.size(); ++i) {
        const QString& name = table.Fields[i].Name;
        if (foreignKeys().contains(name.toLower()))
            continue;
        // A column the database lacks is passed over, so a table with extra columns can still be
        // read.
        if (DatasetField* f = dataField(ds, name))
            f->setValue(row.value(i));
    }
}

// A table without the column gives an invalid date, which keepStored treats like an empty one.
QDateTime dateEdit(const ParadoxTable& table, const QVariantList& row) {
    const int i = table.FieldIndex(QStringLiteral("DateEdit"));
    return i < 0 ? QDateTime() : row.value(i).toDateTime();
}
QString text(const ParadoxTable& table, const QVariantList& row, const char* column) {
    const int i = table.FieldIndex(QString::fromLatin1(column));
    return i < 0 ? QString() : row.value(i).toString().trimmed();
}

// Whether the stored copy is as new as the row or newer.
bool keepStored(const QVariant& stored, const QDateTime& row) {
    // Equal dates keep the stored copy, so importing the same files twice changes nothing the
    // second time. A row without a date does not replace a stored copy, dated or not. A dated row
    // replaces a stored copy that has no date.
    const QDateTime s = stored.isNull() ? QDateTime() : SqlDialect::dateFromDb(stored);
    if (!s.isValid())
        return !row.isValid();
    return !row.isValid() || s >= row;
}

void replaceFile(const QString& from, const QString& folder, const QString& name) {
    // The old file may be spelled in another case, and on a case-sensitive file system it would
    // otherwise remain beside the new one.
    const QString old = FindFileIgnoringCase(folder, name);
    if (!old.isEmpty() && !QFile::remove(old))
        throw VlmError(QStringLiteral("Не удалось заменить файл %1").arg(old));
    // QFile::rename does not overwrite, which is why the old file has to be gone by now.
    if (!QFile::rename(from, QDir(folder).filePath(name)))
        throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(QDir(folder).filePath(name)));
}
} // namespace

// Both the order and the widths matter: Export writes the values in this order, and copyRow leaves
// out the first two columns when such a table is read back.
const QList<ParadoxField>& BookFields() {
    static const QList<ParadoxField> f = {
        integer("ID_Bookreg"), alpha("Barcode", 21), alpha("ID_Kuatu", 11), alpha("Number", 11),
        integer("ID_Type"),    stamp("DateOpen"),    stamp("DateClose"),    stamp("DateFirst"),
        alpha("NumFirst", 11), stamp("DateLast"),    alpha("NumLast", 11),  integer("Count"),
        stamp("DateState"),    integer("ID_State"),  integer("ID_Firm"),    integer("CountPai"),
        stamp("DateScan"),     stamp("DateInput"),   stamp("DateCorrect"),  integer("ID_People"),
        stamp("DateCreate"),   stamp("DateEdit")};
    return f;
}

// ID_BookReg must stay among the first two columns: it holds the book's key in the exporting
// database, and Import sets the local key itself.
const QList<ParadoxField>& EntryFields() {
    static const QList<ParadoxField> f = {
        integer("ID_BookRec"),      integer("ID_BookReg"),     alpha("Number", 11),
        alpha("ID_Kuatu", 31),      integer("ID_GosAkt"),      integer("ID_Lease"),
        alpha("Address", 201),      alpha("User_Name", 201),   alpha("User_Code", 21),
        alpha("User_Address", 201), integer("User_Type"),      floating("Area"),
        alpha("TypeUses", 201),     alpha("Dec_Firm", 201),    stamp("Dec_Date"),
        alpha("Doc_Number", 21),    alpha("Blank_Num", 21),    stamp("Reg_Date"),
        alpha("Reg_Number", 21),    alpha("Reg_Firm", 201),    alpha("Reg_Name", 101),
        stamp("Take_Date"),         alpha("Ot_Name", 201),     alpha("Ot_Code", 21),
        alpha("Ot_Address", 201),   alpha("Mortgage", 201),    alpha("Dog_Termin", 51),
        alpha("Ore_Number", 21),    stamp("Ore_Date"),         alpha("Sub_User", 201),
        alpha("Sub_Code", 21),      alpha("Sub_Address", 201), floating("Sub_Area"),
        alpha("Sub_Termin", 51),    alpha("Sub_Firm", 201),    alpha("Sub_Name", 101),
        alpha("User_AdrFull", 201), alpha("AdrFull", 201),     stamp("DateCreate"),
        stamp("DateEdit"),          alpha("Tech_Num", 21)};
    return f;
}

// A books count of -1 tells the caller that the right to export is missing, as distinct from 0 for
// an empty list.
Summary Export(const QString& folder) {
    Summary s;
    if (!DM1->CanExportBooks) {
        s.books = -1;
        return s;
    }
    Dataset& books = *DM1->QbBookReg;
    Dataset& entries = *DM1->TbBookRec;
    if (!books.isActive())
        books.open();
    // The temporary folder lies inside the target folder, so the finished files are moved within
    // one file system. It is removed with its contents when work goes out of scope.
    QTemporaryDir work(QDir(folder).filePath(QStringLiteral(".BookReg-XXXXXX")));
    if (!work.isValid())
        throw VlmError(
            QStringLiteral("Не удалось создать временную папку в %1: %2").arg(folder, work.errorString()));
    GreedGauges& g = GreedGauges::instance();
    g.Show();
    // Covers the ways out that do not reach the g.Close() at the end, such as an exception while
    // writing.
    CommandGuard::Cleanup close([&g] { g.Close(); });
    g.SetMax(books.recordCount());
    {
        // The inner block ends the writers' lives before their files are moved, so neither file is
        // still held open by then.
        ParadoxWriter bookTable(work.filePath(BookFile()), QStringLiteral("BookReg"), BookFields());
        ParadoxWriter entryTable(work.filePath(EntryFile()), QStringLiteral("BookRec"), EntryFields());
        // The loop moves the shared book list itself, and after it the list stands at its end, not
        // on the book that was current before.
        for (books.first(); !books.eof(); books.next()) {
            bookTable.append(valuesFor(books, BookFields()));
            ++s.books;
            // Opened only once a book is current; for the later books the dataset is already open
            // and holds the entries of the book the list has moved to.
            if (!entries.isActive())
                entries.open();
            // The inner gauge gets a new limit for each book, as each has its own number of
            // entries.
            g.SetSubMax(entries.recordCount());
            int done = 0;
            for (entries.first(); !entries.eof(); entries.next()) {
                entryTable.append(valuesFor(entries, EntryFields()));
                ++s.entries;
                g.SetSubProgress(++done);
            }
            g.Step();
        }
        bookTable.finish();
        entryTable.finish();
    }
    // Nothing in the target folder is replaced until both tables are finished, so a failure while
    // writing leaves the earlier files as they were.
    replaceFile(work.filePath(BookFile()), folder, BookFile());
    replaceFile(work.filePath(EntryFile()), folder, EntryFile());
    g.Close();
    return s;
}

// The counts cover books and entries added or overwritten; those kept because the stored copy is
// as new are not counted. A books count of -1 means the right to import is missing.
Summary Import(const QString& folder) {
    Summary s;
    if (!DM1->CanImportBooks) {
        s.books = -1;
        return s;
    }
    // The import right lets the books in, whatever the login's right to their register.
    TDM1::SystemWrite trusted(*DM1);
    const QString bookPath = FindFileIgnoringCase(folder, BookFile());
    const QString entryPath = FindFileIgnoringCase(folder, EntryFile());
    // Without both files nothing is imported and the counts stay 0; this is not treated as an
    // error.
    if (bookPath.isEmpty() || entryPath.isEmpty())
        return s;
    const ParadoxTable bookTable = ParadoxTable::Read(bookPath);
    const ParadoxTable entryTable = ParadoxTable::Read(entryPath);
    const int bookKey = bookTable.FieldIndex(QStringLiteral("ID_Bookreg"));
    const int entryBook = entryTable.FieldIndex(QStringLiteral("ID_BookReg"));
    // The key columns join entries to books, and copyRow starts at the third column, so a table
    // with fewer than three would have nothing to give.
    if (bookKey < 0 || entryBook < 0 || bookTable.Fields.size() < 3 || entryTable.Fields.size() < 3)
        throw VlmError(QStringLiteral("Таблицы %1 и %2 не являются таблицами книг регистрации")
                           .arg(bookPath, entryPath));
    // Groups the entry rows by the file's book key in one pass. If rows 0 and 2 carry key 7, the
    // list for 7 is 0, 2, in file order.
    QHash<int, QList<int>> entriesOf;
    for (int r = 0; r < entryTable.Records.size(); ++r) {
        const QVariant key = entryTable.Records[r].value(entryBook);
        // An empty key would convert to 0 and gather unrelated rows under a book 0.
        if (key.isValid())
            entriesOf[key.toInt()].append(r);
    }

    DbConnection& c = DbConnection::current();
    const SqlDialect& d = c.dialect();
    // Only the number is matched by the database; the district comes back as a column and is
    // compared in the loop below.
    const QString findBook = QStringLiteral("Select ID_Bookreg, ID_Kuatu, DateEdit From BookReg Where ") +
                             d.likeCondition(QStringLiteral("Number"));
    const QString findEntry =
        QStringLiteral("Select ID_BookRec, DateEdit From BookRec Where ID_BookReg = ? And ") +
        d.likeCondition(QStringLiteral("Number"));
    Dataset& books = *DM1->QbBookReg;
    Dataset& entries = *DM1->TbBookRec;
    if (!books.isActive())
        books.open();

    GreedGauges& g = GreedGauges::instance();
    g.Show();
    CommandGuard::Cleanup close([&g] { g.Close(); });
    g.SetMax(int(bookTable.Records.size()));
    for (const QVariantList& row : bookTable.Records) {
        // The book of the same district and number.
        const QString number = text(bookTable, row, "Number");
        const QString kuatu = text(bookTable, row, "ID_Kuatu");
        QVariant found, stored;
        QSqlQuery q = SqlRun::exec(c, findBook, {SqlDialect::likePattern(number, SqlDialect::Match::Exact)});
        // Books of several districts may share one number, so the rows are read until the district
        // agrees too. The first match ends the search.
        while (q.next() && found.isNull())
            if (q.value(1).toString().trimmed().compare(kuatu, Qt::CaseInsensitive) == 0) {
                found = q.value(0);
                stored = q.value(2);
            }
        const QDateTime edited = dateEdit(bookTable, row);
        // The new record gets its key from this database; copyRow does not bring over the one in
        // the file.
        if (found.isNull()) {
            books.append();
            copyRow(bookTable, row, books);
            books.post();
            ++s.books;
        } else {
            // The list is moved to the book even when its own data will be kept, because the
            // entries below are read and added under the current book.
            if (!books.locate(QStringLiteral("ID_Bookreg"), found))
                throw VlmError(QStringLiteral("Книга регистрации %1 не найдена в списке книг").arg(number));
            if (!keepStored(stored, edited)) {
                books.edit();
                copyRow(bookTable, row, books);
                books.post();
                ++s.books;
            }
        }
        // From here on two keys are in play. A book with key 7 in the file may have key 52 here:
        // its rows are looked up under 7 and its entries are stored under 52.
        const QVariant book = books.fieldByName(QStringLiteral("ID_Bookreg")).Value();
        if (!entries.isActive())
            entries.open();
        // The entries are gone through even when the book itself was kept, since an entry may have
        // been edited without the book's date changing.
        const QList<int> rows = entriesOf.value(row.value(bookKey).toInt());
        g.SetSubMax(int(rows.size()));
        int done = 0;
        for (int r : rows) {
            const QVariantList& e = entryTable.Records[r];
            const QString entryNumber = text(entryTable, e, "Number");
            // The query runs anew for each row, so a number repeated in the file finds the entry
            // stored just before and is then judged by its date.
            QSqlQuery eq = SqlRun::exec(
                c, findEntry, {book, SqlDialect::likePattern(entryNumber, SqlDialect::Match::Exact)});
            if (!eq.next()) {
                entries.append();
                copyRow(entryTable, e, entries);
                // Set after copyRow, which skips this column; it ties the entry to the local book
                // instead of the file's key.
                entries.fieldByName(QStringLiteral("ID_BookReg")).setValue(book);
                entries.post();
                ++s.entries;
            } else if (!keepStored(eq.value(1), dateEdit(entryTable, e))) {
                // The dataset has to stand on the very entry the query found before it is edited;
                // if it is not in the list, the import stops instead of changing another one.
                if (!entries.locate(QStringLiteral("ID_BookRec"), eq.value(0)))
                    throw VlmError(
                        QStringLiteral("Запись %1 не найдена в книге %2").arg(entryNumber, number));
                entries.edit();
                copyRow(entryTable, e, entries);
                entries.post();
                ++s.entries;
            }
            g.SetSubProgress(++done);
        }
        g.Step();
    }
    g.Close();
    return s;
}

// The position in the list is the sheet's column: item 0 is column 1, item 19 is column 20. Both
// lists have twenty items, as many as ImportWorkbook reads from a row. An empty name marks a
// column that is not stored on its own.
const QStringList& WorkbookColumns(Layout layout) {
    static const QStringList ownership = {QStringLiteral("Number"),
                                          QStringLiteral("ID_Kuatu"),
                                          QStringLiteral("Address"),
                                          QStringLiteral("User_Name"),
                                          QStringLiteral("User_Code"),
                                          QStringLiteral("User_Address"),
                                          QStringLiteral("Area"),
                                          QStringLiteral("TypeUses"),
                                          QStringLiteral("Dec_Firm"),
                                          QStringLiteral("Dec_Date"),
                                          QStringLiteral("Doc_Number"),
                                          QStringLiteral("Blank_Num"),
                                          QString(),
                                          QStringLiteral("Reg_Date"),
                                          QStringLiteral("Reg_Number"),
                                          QStringLiteral("Tech_Num"),
                                          QStringLiteral("Reg_Name"),
                                          QStringLiteral("Reg_Date"),
                                          QString(),
                                          QString()};
    static const QStringList lease = {QStringLiteral("Number"),       QStringLiteral("ID_Kuatu"),
                                      QStringLiteral("Address"),      QStringLiteral("Area"),
                                      QStringLiteral("TypeUses"),     QStringLiteral("Ot_Name"),
                                      QStringLiteral("Ot_Code"),      QStringLiteral("Ot_Address"),
                                      QStringLiteral("User_Name"),    QStringLiteral("User_Code"),
                                      QStringLiteral("User_Address"), QStringLiteral("Dog_Termin"),
                                      QStringLiteral("Dec_Date"),     QStringLiteral("Doc_Number"),
                                      QStringLiteral("Blank_Num"),    QStringLiteral("Reg_Date"),
                                      QStringLiteral("Reg_Number"),   QStringLiteral("Tech_Num"),
                                      QStringLiteral("Reg_Name"),     QString()};
    return layout == Layout::Lease ? lease : ownership;
}

// Adds the rows of the active sheet to the current book and returns how many were added. It
// returns 0 without the import right, without the file, or when no book is current.
int ImportWorkbook(const QString& file, Layout layout) {
    if (!DM1->CanImportBooks || !QFileInfo::exists(file))
        return 0;
    TDM1::SystemWrite trusted(*DM1);
    Dataset& books = *DM1->QbBookReg;
    Dataset& entries = *DM1->TbBookRec;
    if (!books.isActive() || books.isEmpty())
        return 0;
    WorkbookReader book(file);
    book.selectSheet(book.activeSheet());
    const QStringList& columns = WorkbookColumns(layout);
    // The key is taken once, so the whole sheet goes into the book that was current at the start.
    const QVariant bookKey = books.fieldByName(QStringLiteral("ID_Bookreg")).Value();
    DbConnection& c = DbConnection::current();
    const QString findEntry = QStringLiteral("Select Count(*) From BookRec Where ID_BookReg = ? And ") +
                              c.dialect().likeCondition(QStringLiteral("Number"));
    // A date cell reads as its date; other cells as their text.
    const auto cellText = [&book](int row, int column) {
        // Written as dd.MM.yyyy, a date cell has the ten characters the date branch below asks
        // for, so real dates and dates typed as text take the same path. A date that cannot be
        // read falls back to the cell's text.
        if (book.isDate(row, column)) {
            const QDate d = book.date(row, column);
            if (d.isValid())
                return d.toString(QStringLiteral("dd.MM.yyyy"));
        }
        return book.cellText(row, column).trimmed();
    };

    GreedGauges& g = GreedGauges::instance();
    g.Show();
    CommandGuard::Cleanup close([&g] { g.Close(); });
    // The rows are not counted beforehand, so the gauge gets a fixed scale.
    g.SetMax(1000);
    if (!entries.isActive())
        entries.open();
    int added = 0;
    // Reading starts at row 1 and ends at the first row whose first cell is empty; anything below
    // such a gap is not read.
    for (int row = 1;; ++row) {
        const QString number = cellText(row, 1);
        if (number.isEmpty())
            break;
        QStringList cells;
        // As many cells as the column lists have items, so cells[col] below stays within range.
        for (int col = 1; col <= 20; ++col)
            cells << cellText(row, col);
        const QVariantList n = SqlRun::firstRow(
            c, findEntry, {bookKey, SqlDialect::likePattern(number, SqlDialect::Match::Exact)});
        // A number the book already has is passed over without comparing dates, unlike in Import.
        // A number repeated in the sheet is therefore added once, from its first row.
        if (n.value(0).toInt() == 0) {
            entries.append();
            entries.fieldByName(QStringLiteral("ID_BookReg")).setValue(bookKey);
            for (int col = 0; col < columns.size(); ++col) {
                const QString& column = columns[col];
                if (column.isEmpty())
                    continue;
                DatasetField* f = dataField(entries, column);
                if (!f)
                    continue;
                QString value = cells[col];
                // Index 11 is column 12 of the sheet. With "AB" there and "123" in column 13 the
                // field gets "AB 123"; trimming removes the space when one of them is empty.
                // Column 13 has an empty name, so it is not stored a second time.
                if (layout == Layout::Ownership && col == 11) {
                    // The series and the number of the blank.
                    value = (cells[11] + QLatin1Char(' ') + cells[12]).trimmed();
                }
                // An empty cell leaves the field alone. This matters for Reg_Date, which the
                // ownership layout lists twice: an empty column 18 does not clear the date taken
                // from column 14, while a filled one replaces it.
                if (value.isEmpty())
                    continue;
                if (column == QLatin1String("Area") || column == QLatin1String("Sub_Area")) {
                    // Parsed leniently, with 0 as the value for text that is not a number, so such
                    // a cell does not stop the import.
                    f->setAsFloat(double(VlmFunctions::StrToFloatLenient(value, 0)));
                } else if (f->dataType() == FieldType::DateTime || f->dataType() == FieldType::Date) {
                    // Text of another length, such as "2001", is skipped without a message. Text
                    // of ten characters is taken as a meant date, so "31.02.2001" stops the import
                    // with an error.
                    if (value.size() != 10)
                        continue;
                    const QDate d = QDate::fromString(value, QStringLiteral("dd.MM.yyyy"));
                    if (!d.isValid())
                        throw VlmError(
                            QStringLiteral("%1 не является правильной датой").arg(quotedText(value)));
                    f->setAsDateTime(QDateTime(d, QTime(0, 0)));
                } else {
                    f->setAsString(value);
                }
            }
            // Each row is posted before the next is read, which lets the number check see the rows
            // added so far.
            entries.post();
            ++added;
        }
        g.Step();
    }
    g.Close();
    return added;
}

} // namespace BooksExchange
