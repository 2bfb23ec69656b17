#pragma once
#include "common/LaterLink.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class Dataset;

// The register window's create, edit and delete commands on its grids,
// without windows: which grid the navigator points at, which card and mode
// each command opens, the question a deletion asks and the deletion itself.
namespace Details {

// The mode a card of a later step opens in.
enum class CardMode { New, Edit };

// Cards of later steps that the grid commands open: the mode in, true when
// the card answers "Ok". app/ connects them as they exist; until then a
// command that needs one does nothing.
extern LaterLink<bool(CardMode)> ServitudeCard; // "NewServitut"
extern LaterLink<bool(CardMode)> LeaseCard;     // "NewLease"

// Shows a register card by name ("NewPoints") in a mode; its answer.
using ShowCard = std::function<QString(const QString& name, const QString& mode)>;

// What the create and edit commands of a grid open.
enum class Opens { Card, Parcel, Holder, Servitude, Lease };

struct Grid {
    QString name;    // "DBGridPoint"
    QString dataset; // "DM1.TbPoint"
    QString popup;   // "pMenuPoint"; empty for the parcel and holder grids
    Opens opens = Opens::Card;
    QString card; // "NewPoints"
    // The key of the rows; the point grids delete their selected rows by it.
    QString key;
    bool multiSelect = false;
};

// The grids in the order the commands test them.
const QList<Grid>& grids();
const Grid* grid(const QString& name);
// The first grid showing that dataset; null when none does.
const Grid* gridOf(const Dataset* source);

// The question deleting from the grid asks: the current row (selected 0)
// or the selected rows. A null text when there is nothing to delete (an
// empty grid, a lease the lease query does not hold).
QString DeleteQuestion(const Grid& grid, int selected);
// Deletes the current row (the lease from the lease query, which is then
// reopened); the data module's cascades go with it.
void DeleteCurrent(const Grid& grid);
// Deletes the rows with these keys, all or none: a refusal of any row
// leaves every row stored.
void DeleteKeys(const Grid& grid, const QVariantList& keys);

// Create and edit on a grid of cards (not the parcel and holder grids,
// which the window's own commands serve).
void Create(const Grid& grid, const ShowCard& show);
void Edit(const Grid& grid, const ShowCard& show);
// The card of a later step the grid's create and edit commands open; null
// for a grid of the register's own cards.
const LaterLinkBase* CardLink(const Grid& grid);

// The lease creation: a new lease for the parcel with the current holder
// as its lessor; on "Ok" the parcel joins it. The lease grid is reopened
// either way. Nothing happens without the lease card.
void CreateLease();
// The lease of the grid's current row in the lease card; the message when
// the lease query does not hold it.
void EditLease();
inline QString LeaseNotFoundMessage() {
    return QStringLiteral("Договор аренды не найден, зайдите в реестр \"Договора аренды\" и уберите фильтр "
                          "записей.");
}

} // namespace Details
