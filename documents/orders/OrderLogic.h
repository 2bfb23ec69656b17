#pragma once
#include "documents/RegisterBase.h"

#include <QChar>
#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Dataset;

// Work orders (Order) with the customer's visits (Visit), the documents
// accepted with the order (OrderDoc) and the parcels it concerns (OrderLnk):
// the register's sorts, row colours, quick find, deletions and links, and
// the order, visit and document cards' rules, without windows.
namespace Orders {

// The eight sort buttons; sbSortStatus is pressed at start while the list
// is read in the order of the initial line.
const QList<Documents::SortOrder>& Sorts();
QString InitialOrder();
QString PressedAtStart();
// Re-reads DM1.QbOrder in the order of the button, on its first row.
void SortBy(const QString& button);

// ---- Row colours ----

// The date the deadlines are measured against; today unless set (tests).
QDate Today();
void SetClock(std::function<QDate()> clock);

// Colours stored in Color are 0xBBGGRR.
QColor FromStored(int bgr);
int ToStored(const QColor& colour);

struct RowLook {
    bool bold = false;
    QColor colour; // invalid: the grid's own
};
// A completed order (DateComplite set) is bold; the font colour is the
// marker colour when Color is above 0, else RGB (0, 128, 192) when
// completed, else red once DateTake + Termin days lies before today (an
// empty DateTake and Termin count from day 0, so overdue), else the grid's.
RowLook Look(const QVariant& dateTake, const QVariant& termin, const QVariant& dateComplite,
             const QVariant& color, const QDate& today);
// The background of an unselected row: light grey on even record numbers.
QColor RowBackground(int recNo);

// ---- Quick find ----

QString QuickFindCaption(QChar typed);
// A digit's answer: shorter than 10 characters a number (found by the
// beginning of Number); 10 or more with ":" the beginning of the cadastral
// number; 10 or more without ":" the beginning of the barcode. Empty when
// found, else the message.
QString FindNumber(Dataset& orders, const QString& answer);
// Any other character's answer: the beginning of Customer.
QString FindCustomer(Dataset& orders, const QString& answer);

// ---- Deleting; each asks first, an empty list does nothing ----

bool DeleteOrder(); // with its links, visits and documents
bool DeleteVisit();
bool DeleteDocument();
bool DeleteLink();

// The chosen parcel linked to the current order, its address copied.
void LinkParcel(int object, const QString& address);

// Closes and reopens the orders on the current one; its details read again.
void Reread();

// ---- The order card ----

inline QString PersonKind() {
    return QStringLiteral("физическое");
}
inline QString FirmKind() {
    return QStringLiteral("юридическое");
}
// The first failing save rule's message; empty when the order may be saved.
QString SaveRefusal(const Dataset& order);
// The customer's name: the firm's Name_Who for a legal entity, else the
// person's Family; null when not found.
QVariant CustomerName(const Dataset& order);
struct CardNames {
    QString regFirm, regPeople, customer;
};
CardNames Names(const Dataset& order);
// The performer firm; when it has employees and the receiver is not among
// them, its first employee becomes the receiver.
void TakePerformer(Dataset& order, int firm);

// ---- Kinds of visits and documents typed in their cards ----

// The names of the directory (TypeVisit, TypeBlank) in order.
QStringList KindNames(const QString& table);
// The name of the kind; empty when not found.
QString KindName(const QString& table, const QVariant& key);
// The key of the kind named so, letter case aside; a name the directory
// lacks is added (call inside the row's transaction).
int KindKey(const QString& table, const QString& name);

// What a visit or document card saves: the kind's text, trimmed, names the
// kind; an empty note takes the kind's name; the kind and the row are
// stored in one transaction. Empty when saved, else the message (nothing
// written).
struct KindCard {
    QString table;      // "TypeVisit"
    QString keyColumn;  // "ID_TypeVisit"
    QString noteColumn; // "Note"
    QString emptyMessage;
};
const KindCard& VisitKind();
const KindCard& DocumentKind();
QString SaveWithKind(Dataset& row, const KindCard& card, const QString& kindText);

} // namespace Orders
