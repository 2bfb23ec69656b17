#pragma once
#include "register/DetailCommands.h"

#include <QString>
#include <QVariant>
#include <functional>

// The register window's commands on parcels, holders and contours, and the
// join of two parcels, without windows. Cards open through a ShowCard;
// questions go through Prompt.
namespace Records {

using Details::ShowCard;

// A new parcel on its card; on "Ok" the question about its first holder
// (the holder card then in "Create" on a row of the new parcel); on
// "Cancel" back to the parcel and holder that were current.
void NewParcel(const ShowCard& show);
void EditParcel(const ShowCard& show);
// Right 21; the question, then the parcel goes. True when deleted.
bool DeleteParcel();
void NewHolder(const ShowCard& show);
void EditHolder(const ShowCard& show);
bool DeleteHolder();
// A copy of the current holder on the holder card in "New".
void CloneHolder(const ShowCard& show);

// A new contour stored at once (the data module numbers it).
void NewPolygon();
// Right 21; the question naming the contour's area, then it goes with its
// vertices. True when deleted.
bool DeletePolygon();
void EditPolygon(const ShowCard& show);

inline QString SelfJoinMessage() {
    return QStringLiteral("Нельзя объединить участок с самим собой !");
}
// Joins parcel `other` into the current parcel in one transaction: its
// links, holders, contours, plan contours, soil groups, notes, roads,
// servitudes, restrictions, pledges and other land use, then its document
// links. A link A already holds, and the link to A itself, are deleted
// instead. A failure undoes it all and leaves the query on the current
// parcel. Then, after the question, the emptied parcel is deleted. Needs
// right 21. False when nothing was joined.
bool Join(int other);
// The join command: the parcel picked (0 none) is joined.
bool JoinCommand(const std::function<int()>& pickParcel);

} // namespace Records
