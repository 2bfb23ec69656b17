#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Dataset;

// What the contour, point, adjacency, plan, room, soil-group, restriction,
// privilege, right-document and pledge cards compose and store beyond the
// card base, without windows.
namespace DetailCards {

// Runs work in one transaction; on failure undoes it, runs reread and
// passes the error on.
void InTransaction(const std::function<void()>& work, const std::function<void()>& reread = {});

// The name (at most 50 characters) of the loaded graphic primitive of that
// index; empty for an index outside the library.
QString PrimitiveName(const QVariant& index);
// A swatch's colour: the text read leniently as a 0xBBGGRR number; the
// fallback for 0 or no number.
QColor SwatchColour(const QString& text, const QColor& fallback);
// A chosen colour as stored: 0xBBGGRR.
int StoredColour(const QColor& colour);
QColor ColourOfStored(const QVariant& stored);

// ---- Adjacency ----
// The letter directory in its order.
QStringList Letters();
QStringList StandardDescriptions();
QStringList ArrowAngles();

// ---- Plan contour ----
struct PlanInfo {
    QString typeLand, typeUses, fill;
};
// The land type and purpose as "Number Name" (keys above 0 found), and the
// fill primitive's name.
PlanInfo ShowPlanInfo(const Dataset& plan);
QString NumberAndName(Dataset* directory, const QString& key, const QVariant& value);

// ---- Rooms ----
// The kind's name of a room's ID_Type (empty when none).
QString RoomKindName(const QVariant& id);
// The names of the room-kind directory by name.
QStringList RoomKinds();
// The key of the kind with that name, regardless of case (Cyrillic too);
// a kind not there is added with the largest key plus one. Call inside the
// transaction that posts the room.
int FindOrAddRoomKind(const QString& name);
inline QString RoomDeleteQuestion(const QString& note) {
    return QStringLiteral("Вы уверены, что хотите удалить информацию о помещении ") + note +
           QStringLiteral(" ?");
}

// ---- Decisions on the restriction and privilege cards ----
// The decision's text for a key; empty when not found.
QString DecisionTextOf(const QVariant& id);
// The decision chosen in DM1.QbDecision goes into ID_Decision; its date
// into dateColumn only when that is empty.
void TakeDecision(Dataset& record, const QString& dateColumn);

// ---- Restriction ----
struct LiminationInfo {
    bool endDateShown = false;
    QString decision, holder, fill;
};
LiminationInfo ShowLiminationInfo(const Dataset& limination);
// The holder list of the restriction's holder kind: persons below 3.
QString HolderList(const Dataset& limination);
// The key column of that kind ("ID_People" or "ID_Firm").
QString HolderColumn(const Dataset& limination);

// ---- Right documents ----
QStringList DocumentNames();
// Opens the attached file: no dot, nothing; otherwise only an existing
// regular file goes to the opener, else the "not found" message; an
// executable file or a desktop entry is refused, and an opener that fails,
// with the "could not open" message. True when opened.
bool OpenAttached(const QString& path);
using FileOpener = std::function<bool(const QString& path)>;
// Replaces the desktop opener (tests); an empty one restores it.
void SetFileOpener(FileOpener opener);

// ---- Pledges ----
// The bank's name for an MFO text of exactly six characters above 0 that
// the bank directory holds; a null text otherwise.
QString BankName(const QString& mfoText);
// A six-character MFO above 0 that the directory lacks becomes a bank with
// that name (call inside the pledge's transaction). True when added.
bool AddBankIfNew(const QString& mfoText, const QString& name);

} // namespace DetailCards
