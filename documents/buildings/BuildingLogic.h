#pragma once
#include "documents/RegisterBase.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class Dataset;

// The real-estate register (Building with its holders in Owner): the list's
// statement rebuilt from the territorial filter and the sort button, the
// batch and single marks, the quick find, the query panel and the
// deletions, without windows.
namespace Buildings {

// The six sort buttons; sbSortIKN is pressed at start.
const QList<Documents::SortOrder>& Sorts();
QString PressedAtStart();

// The list's statement for a filter (a literal prefix of the cadastral
// number) and a sort button: the text shown in the query panel (four lines,
// the filter's apostrophes doubled) and the one run, the prefix bound.
struct Statement {
    QString shown, run;
    QHash<QString, QVariant> params;
};
Statement BuildStatement(const QString& filter, const QString& sortButton);
// Closes DM4.QbBuilding, reads it with the statement and stands on the
// building that was current (nothing when it is gone). The shown text.
QString Rebuild(const QString& filter, const QString& sortButton);

// The query panel's own text run as the list (right 50, one statement that
// only reads); any other text is refused with a message and the list stays
// as it was. True when it ran.
bool TableActive(const QString& sql);

// "Пометить все записи" (mark) and "Убрать все пометки" (clear): after the
// question, one statement over the buildings whose number begins with the
// filter (every building when it is empty), then the list rebuilt. True when
// it ran.
bool MarkAll(bool mark, const QString& filter, const QString& sortButton);
// The current building's mark toggled (or cleared); the list moves on to the
// next building unless it was the last.
void ToggleMark();
void ClearMark();

QString QuickFindCaption(QChar typed);
// A digit's answer: with ":" the beginning of the cadastral number, else of
// the barcode. Empty when found, else the message.
QString FindNumber(Dataset& buildings, const QString& answer);
QString FindAddress(Dataset& buildings, const QString& answer);

// The holder panel's boxes for the current holder: a person's name,
// address, tax code, passport date, series, number and issuer, or a legal
// entity's name, address, code, registration date and number; and the
// territory of their KOATUU code. Empty when the kind, the person or the
// firm is not found.
struct HolderTexts {
    QString name, address, code, date, series, number, issuer;
    Documents::Territory territory;
};
HolderTexts Holder();

// Deleting needs right 21, checked here; each asks first.
bool CanDelete();
bool DeleteBuilding();
bool DeleteOwner();

// The current building's registration card: the template
// "Регистрационная карточка недвижимости.frf" of the work folder's Reports
// (the shipped one when the folder has none), prepared and shown; a missing
// template gives the runner's message.
QString RegCardTemplate();
void PrintRegCard();

// Close and reopen the buildings on the current one; the details read again.
void Reread();

} // namespace Buildings
