#pragma once
#include <QString>

// Printing from the register window: the commands with a fixed template in
// the working folder's "Reports", run through the main frame's report runner
// with the merge base refilled from the current parcel.
namespace RegisterPrinting {

// The working folder's "Reports\" + name.
QString TemplatePath(const QString& name);
// Runs the template with the merge base.
void RunFixed(const QString& name);
// The coordinate sheet from the toolbar: refused with a message when the
// parcel has no contour and the current contour no vertex.
void CoordinateSheet();
// The holders of the marked parcels: DM1.QuerySQL holds them while the
// template runs and is closed again whatever happens.
void HoldersOfMarked();
// The registration card of the current plan contour (a building): the names
// of its materials and engineering systems as report variables ("" when not
// found), the parcel's plan contours with a number in DM1.QuerySQL and the
// holders in DM1.qbCardUser while the template runs.
void RealEstateCard();
// The registration card of the parcel from the report engine: its template
// by the card's legal form ("...для аренды" for 22), the card queries open
// while it shows; a parcel without a card (or one not found) gets a message.
void RegistrationCard();

} // namespace RegisterPrinting
