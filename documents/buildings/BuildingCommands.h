#pragma once
#include <QString>
#include <functional>

namespace RegisterPrinting {
class BatchOutput;
}

// The real-estate register's commands that run cards, without windows: the
// cards are handed in as calls that show one modally in a mode and answer
// its Hint.
namespace BuildingCommands {

using Card = std::function<QString(const QString& mode)>;

inline QString OwnersQuestion(const QString& address) {
    return QStringLiteral("Добавить собственника(ков) для созданного земельного участка ") + address +
           QStringLiteral(" ?");
}
// A new building: the building card on an appended row; when it is stored,
// after the question, its first holder in the holder card ("Create") on a
// row appended for it. A cancelled card returns the list to the building and
// holder that were current. True when the building was stored.
bool NewBuilding(const Card& buildingCard, const Card& ownerCard);
// The current building in the building card.
bool EditBuilding(const Card& buildingCard);

// A copy of the current holder (every field but its key and building)
// appended and shown in the holder card ("New").
bool CloneOwner(const Card& ownerCard);

// The detail grids' deletions, each after its question; right 21 needed.
bool DeletePlanLink();
bool DeleteOwnerDoc();
bool DeleteServitude();
bool DeleteRestriction();
bool DeletePledge();

// "Печать по отмеченным": the template printed once for each marked
// building of the list, in its order, as one job through the output; the
// progress counts every building of the list, marked or not. The list
// returns to the building and holder that were current on every way out,
// an error included, and the progress window closes. Stop, when given, is
// asked after each building (Esc). The buildings printed.
int PrintMarked(const QString& file, RegisterPrinting::BatchOutput& output,
                const std::function<bool()>& stop = {});

} // namespace BuildingCommands
