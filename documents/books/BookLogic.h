#pragma once
#include "documents/RegisterBase.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Dataset;

// Registration books (BookReg), their entries (BookRec), the entries'
// parcel links (BookLnk) and the statistics per district (BookStat),
// without windows.
namespace Books {

// The fourteen kinds of book, by kind 1 to 14.
const QStringList& KindNames();
QString KindName(int kind);

// Sort buttons of the books (sbSortNum pressed at start) and of the
// statistics (sbSortRegID).
const QList<Documents::SortOrder>& BookSorts();
const QList<Documents::SortOrder>& StatisticsSorts();
QString BookSql(const QString& orderLine);
QString StatisticsSql(const QString& orderLine);
void SortBooks(const QString& button);
void SortStatistics(const QString& button);

// The books' quick find: a digit starts it; the barcode (either form).
QString BookFind(Dataset& books, const QString& answer);
// The entries' quick find: a digit or any character of Windows-1251 code
// 165 and above (letters, "№", "©", "±", "·", ...) starts it.
bool StartsEntryFind(QChar typed);
QString EntryFind(Dataset& entries, QChar typed, const QString& answer);

// The entry editor of the book's kind: "NewBookRec" for 1 to 3, else
// "NewBookOre".
QString EntryEditor(int kind);
// The book's template, "\Reports\" and its name, to follow the working folder; empty for
// kinds without one.
QString TemplateFor(int kind);
// Prints the current book with its entries; nothing for a kind without a
// template.
void PrintBook();

// A book that still has entries is refused with a message naming their
// count; otherwise asked, then deleted. True when deleted.
bool DeleteBook(Dataset& books);
// Asks, then deletes the current entry with its links in one transaction.
bool DeleteEntry();
// Asks, then deletes every entry of the current book with their links in
// one transaction; the book stays. The number deleted.
int DeleteAllEntries();

// The holder captions of an entry of the kind: name, code, address; empty
// for kinds that keep theirs.
QStringList HolderCaptions(int kind);

// The editors' checks and messages.
QString BookMessage();
bool BookCanSave(const Dataset& book);
QString EntryMessage();
bool EntryCanSave(const Dataset& entry);
QString LeaseEntryMessage();
bool LeaseEntryCanSave(const Dataset& entry);
QString StatisticsMessage();

// "Копировать": the entry saved, a new one of the same book with its values
// (its own DateCreate) and the next number; left unsaved. Its number is
// guarded as ProposeEntryNumber says: the next free one in the same form.
void CopyEntry(Dataset& entries);

// The number proposed for the pending new entry of entries: when the entry
// is posted with it while the book holds it already (another workstation
// stored it meanwhile), it becomes next(book, taken), repeated until free.
// The check and the insert run under the entries' lock, so two workstations
// never keep one number. Only the pending entry is guarded: the guard goes
// when it is posted or cancelled; a number the user typed is kept.
using NextNumber = std::function<QString(const QVariant& book, const QString& taken)>;
void ProposeEntryNumber(Dataset& entries, const QString& proposed, const NextNumber& next);

// The firm chosen into the book; its earliest employee too when the book
// has no person yet.
void TakeFirm(Dataset& book);

// The window's section "Book" of "pqv.ini", read only.
struct Panels {
    int PanelRight = 736, PanelTop = 244, BookCode = 1;
    QString StatCode;
};
Panels ReadPanels(const QString& iniFile);
void PositionLists(const Panels& panels);

} // namespace Books
