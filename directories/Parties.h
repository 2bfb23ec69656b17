#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class Dataset;

// What the person, legal-entity and territorial cards do beyond the family
// card: picks from other lists, the birth date from the tax code, the
// composed address and the responsible bodies of a territorial unit.
namespace Parties {

// Shows a list modally with a mode and returns its answer (the directory
// windows' exec).
using OpenList = std::function<QString(const QString& name, const QString& mode)>;

// 1 January 1900 plus the number of the first five characters of the
// trimmed tax code, less one. Throws VlmError when they are not a number.
QDate BirthDateFromTaxCode(const QString& taxCode);

// The birth date command of the person card: a message for a tax code
// shorter than five characters, a question before a date is replaced.
void FillBirthDate(Dataset& person);

// The address: territory, street, house, building and flat, each present
// part after ", ".
QString ComposeAddress(const QString& territory, const QStringList& parts);

// The address command of the person and firm cards: asks before an address
// is replaced; the territory text of the record's code, then the street
// text and the house, building and flat columns.
void FillAddress(Dataset& record, const QString& addressColumn, const QString& streetText);

// The street pick: refused with a message unless the record's trimmed code
// has ten characters; else the street list of that settlement opens with
// "Select" and its choice is written. The chosen street's text, or a null
// text when nothing was picked.
QString PickStreet(Dataset& record, const OpenList& open);

// The territorial pick of a card: the code composed through the lists.
void PickKoatuu(Dataset& record);

// The body of a territorial unit picked from the firm list: its key, and
// the current employee of that firm as the head. Without employees the head
// is cleared when clearHead (councils, settlements) and kept otherwise
// (oblasts, raions). False when nothing was picked.
bool PickBody(Dataset& record, const QString& firmColumn, const QString& headColumn, bool clearHead,
              const OpenList& open);

// The head of a body picked among its employees: the firm of the card's
// firm column becomes current in the firm list (nothing happens when it is
// not found), the employee list opens without a mode and its choice is
// written into the head column. False when nothing was written.
bool PickHead(Dataset& record, const QString& firmColumn, const QString& headColumn, const OpenList& open);
// A person's family name from the look-up cursor; a null text when not found.
QString PersonName(const QVariant& id);

// A pick of a card from another list: on "Ok" the list's current record
// gives its columns to the card's record.
struct Pick {
    QString button, tip, list, mode;           // a null mode is not written
    QList<std::pair<QString, QString>> copies; // list column -> card column
};
// The picks of a card by its name.
QList<Pick> PicksOf(const QString& cardName);
// Runs one: true when the list answered "Ok" and the columns were copied.
bool RunPick(Dataset& record, const Pick& pick, Dataset& listDataset, const OpenList& open);

// The declension buttons: the column is filled from the trimmed name only
// while it is empty (the dative of all names, or the genitive surname with
// initials).
void FillDeclension(Dataset& record, const QString& nameColumn, const QString& column, bool dative);

// The purposes of a kind of land use (TbUses with its TbUsesLnk rows). Add:
// a new kind is written first (its name is required) and its card goes to
// "Edit" (hint); then the purpose chosen in the purpose list is linked.
// Delete: the current purpose after a question.
bool AddPurpose(QString& hint, const OpenList& open);
void DeletePurpose();

} // namespace Parties
