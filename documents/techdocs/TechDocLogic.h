#pragma once
#include "documents/RegisterBase.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

class Dataset;

// Technical documentation (TechDoc) and its links to parcels and holders
// (TechDocLnk): the register's sorts, quick find, deletion and links, and
// the document card's names, pickers and save check, without windows.
namespace TechDocs {

// The five sort buttons; sbSortDate is pressed at start.
const QList<Documents::SortOrder>& Sorts();
QString InitialOrder();
// Re-reads DM1.QbTechDoc in the order of the button, keeping the current
// document.
void SortBy(const QString& button);

// The quick find's caption for the first character typed into the grid.
QString QuickFindCaption(QChar typed);
// A digit's answer: fewer than ten characters find by the beginning of the
// document number, more by the beginning of the barcode. Empty when found,
// else the message.
QString FindNumber(Dataset& docs, const QString& answer);

// Asks, then deletes the current document with its links; nothing on an
// empty list. True when deleted.
bool DeleteDoc(Dataset& docs);

// The links menu's enabling.
bool CanAppendLink();
bool CanDeleteLink();
// The parcel and holder chosen in the picker, into a new link.
struct LinkPick {
    int object = 0, user = 0;
    QString address, nameUser;
};
void AppendLink(const LinkPick& pick);
inline QString DeleteLinkQuestion() {
    return QStringLiteral(
        "Вы уверены, что хотите удалить текущую связь с земельным участком и субъектом права ?");
}
// Asks, then deletes the current link. True when deleted.
bool DeleteLink();

// ---- The document card ----

inline QString SaveMessage() {
    return QStringLiteral("Прежде чем сохранить необходимо заполнить поля \"Наименование\" и \"Код КУАТУ "
                          "объектов\" !");
}
// The save's check: a name and a cadastral number of at least ten
// characters, both trimmed.
bool CanSave(const QString& name, const QString& kuatu);
// The names used before, for the name box's list.
QStringList UsedNames();
// The names the card shows beside the document's codes.
struct Names {
    Documents::Territory territory;
    QString typeDoc, firm, people;
};
Names ShowNames(const Dataset& doc, const QString& kuatu);
// The kind current in DM2.TbTypeTech into the document.
void TakeKind(Dataset& doc);
// The firm current in DM1.QbFirm into the document; its first employee
// (by date of entry) becomes the representative, none when it has none.
void TakeFirm(Dataset& doc);
// Positions DM1.QbFirm on the document's firm; false without one.
bool LocateFirm(const Dataset& doc);
// The employee current in DM1.TbWorking into the document.
void TakeWorking(Dataset& doc);
// After the post: the documents re-read on the saved one, the documents of
// the current parcel and holder re-read.
void AfterSave(Dataset& doc);

} // namespace TechDocs
