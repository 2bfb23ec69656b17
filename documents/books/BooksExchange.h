#pragma once
#include "platform/system/ParadoxTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// Registration books moved between offices through the Paradox pair
// "BookReg.db" and "BookRec.db", and entries taken into the current book
// from a workbook, without windows. Each row is posted on its own through
// DM1.QbBookReg and DM1.TbBookRec, so the data module's handlers apply; the
// progress window shows books above and entries below.
namespace BooksExchange {

inline QString BookFile() {
    return QStringLiteral("BookReg.db");
}
inline QString EntryFile() {
    return QStringLiteral("BookRec.db");
}

// The tables' columns, in their order.
const QList<ParadoxField>& BookFields();
const QList<ParadoxField>& EntryFields();

struct Summary {
    int books = 0, entries = 0;
};

// Writes every book of DM1.QbBookReg (in its order) and its entries into the
// folder. Both tables are written into a new folder beside them and take
// the place of the old pair only when both are complete. Needs right 40:
// without it nothing is written (null summary books = -1).
Summary Export(const QString& folder);

// Takes the pair from the folder (nothing, silently, unless both are
// there). A book is matched by ID_Kuatu and Number, an entry by Number in
// its book (case aside); a missing one is added, an existing one takes the
// row's values only when its own DateEdit is older. Keys of rows of the
// other database (firm, person, state, state act, lease) are never copied.
// Needs right 41. A failure throws with the rows posted before it kept.
Summary Import(const QString& folder);

// The two column layouts of workbook entries.
enum class Layout { Ownership, Lease };
// The columns of cells 1 to 20 of the layout (empty: not used); cell 12 of
// the ownership layout is Blank_Num with cell 13.
const QStringList& WorkbookColumns(Layout layout);

// Adds to the current book an entry for each row of the workbook's active
// sheet (".xls" or ".xlsx") from row 1 until the first row whose first cell
// is empty; a row whose number the book has already (case aside) is
// skipped. Texts are trimmed; Area is read leniently; a date column takes a
// text of exactly 10 characters (a date cell as its dd.MM.yyyy text), and a
// 10-character text that is no date is an error. Needs right 41 and a
// current book; the number of entries added.
int ImportWorkbook(const QString& file, Layout layout);

} // namespace BooksExchange
