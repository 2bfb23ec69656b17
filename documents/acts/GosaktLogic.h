#pragma once
#include "documents/RegisterBase.h"

#include <QChar>
#include <QList>
#include <QString>
#include <functional>

class Dataset;

// State acts (GosAkt) and their links to parcels and holders (GosaktLnk):
// the register's sorts, quick find, deletion and links, the book entry made
// from an act, and the act card's names and save, without windows.
namespace Gosakts {

// The six sort buttons; sbSortNumber (by blank number) is pressed at start.
const QList<Documents::SortOrder>& Sorts();
QString InitialOrder();
// Re-reads DM1.QbGosAkt in the order of the button, keeping the current act.
void SortBy(const QString& button);

// The quick find's caption for the first character typed into the grid.
QString QuickFindCaption(QChar typed);
// A digit: an answer holding ":" finds by the beginning of the cadastral
// number, any other by the beginning of the barcode; another character: by
// the beginning of the blank number. Empty when found, else the message.
QString QuickFind(Dataset& acts, QChar typed, const QString& answer);

// Asks, then deletes the current act (the data module logs it and deletes
// its links); nothing on an empty list. True when deleted.
bool DeleteAct(Dataset& acts);

// The links menu's enabling.
bool CanAppendLink();
bool CanChangeLink();
// The parcel and holder chosen in the picker, into a new link (append) or
// the current one.
struct LinkPick {
    int object = 0, user = 0;
    QString address, nameUser;
};
void StoreLink(bool append, const LinkPick& pick);
inline QString DeleteLinkQuestion() {
    return QStringLiteral(
        "Вы уверены, что хотите удалить текущую связь с земельным участком и субъектом права ?");
}
// Asks, then deletes the current link. True when deleted.
bool DeleteLink();

// The next entry number of a book: one more than its greatest entry number
// compared by value, without leading zeros; "1" for an empty book.
QString NextEntryNumber(int bookId);
// Fills the new entry (DM1.TbBookRec in insert) from the act, its bodies,
// and the parcel and holder of its current link.
void FillEntryFromAct(Dataset& entry, const Dataset& act);
// "Создание записи в текущей книге регистрации": asks, edits the entry the
// act's Reg_SubNum names or appends a filled one, runs the entry editor
// (mode in, true on "Ok"; it posts or cancels the entry) and, for an act
// without Reg_SubNum, writes the saved entry's number back. An entry the
// editor left unposted is dropped. True when the editor answered "Ok".
using EntryEditor = std::function<bool(const QString& mode)>;
bool BookEntryFromAct(const EntryEditor& editor);

// ---- The act card ----

// The names the card shows beside the act's codes.
struct Names {
    Documents::Territory territory;
    QString decFirm, decPeople, lndFirm, lndPeople;
};
Names ShowNames(const Dataset& act, const QString& kuatu);
inline QString SaveMessage() {
    return QStringLiteral("Для сохранения записи необходимо заполнить поле \"Серия и номер государственного "
                          "акта\" и \"Кадастровый номер\" !");
}
// The save's check: blank number and cadastral number, trimmed, not empty.
bool CanSave(const Dataset& act);
// After the post: the acts re-read on the saved act, the acts of the
// current parcel and holder re-read.
void AfterSave(Dataset& act);
// The firm chosen in DM1.QbFirm into the act's column (Dec_Firm or
// Lnd_Firm), the row put in edit when browsing.
void TakeFirm(Dataset& act, const QString& firmColumn);
// Positions DM1.QbFirm on the act's firm of that column; false without one.
bool LocateFirm(const Dataset& act, const QString& firmColumn);
// The employee current in DM1.TbWorking into the act's column.
void TakeWorking(Dataset& act, const QString& peopleColumn);

} // namespace Gosakts
