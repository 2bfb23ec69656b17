#pragma once
#include "common/LaterLink.h"

#include <QString>

// How the drawing editor reaches the windows and models of later folders:
// typed links that app/ installs once the folder that answers exists. Until
// then a command that goes through one does nothing.
namespace DrawingLinks {
// The list of geodetic computation projects shown modally with the hint
// ("New"); true when it answers "Ok".
extern LaterLink<bool(const QString& hint)> ListProject;
// The map-document window, shown without waiting.
extern LaterLink<void()> Plotvue;
// A traverse label (kinds 31 to 35) dragged by px, py pixels: the label's
// key, its traverse object and entry; the traverse model writes its row.
extern LaterLink<void(int kind, int key, int object, int entry, double px, double py)> MoveTraverseLabel;
// The annotation card on DM1.TbNote's current row (being inserted or
// edited), shown modally with the hint ("New", "Edit"); true on "Ok".
extern LaterLink<bool(const QString& hint)> NoteCard;
// The card of land used by others on DM1.TbOther's current row, modally
// with the hint; true on "Ok".
extern LaterLink<bool(const QString& hint)> OtherCard;
// The parcel card on the current parcel, with "Edit".
extern LaterLink<void()> ParcelCard;
// The parcel view window in mode "Objects" over the selected objects.
extern LaterLink<void()> MapViewObjects;
// The map print preview of the drawing, shown modally.
extern LaterLink<void()> MapPreView;
// A point chosen in the coordinate list TListPoint.
struct ChosenPoint {
    int ID_Point = 0;
    double SortNumber = 0;
    double Number = 0;
    double X = 0;
    double Y = 0;
};
// The coordinate list shown modally with the hint ("Line1", "Buffer2" ...):
// its answer ("Ok", "Cancel" ...) and the point chosen.
extern LaterLink<QString(const QString& hint, ChosenPoint& point)> ListPoint;
// The calculation windows of a secant line and of a buffer zone, shown
// modally over the two chosen points.
extern LaterLink<void(const ChosenPoint& first, const ChosenPoint& second)> CalcLine;
extern LaterLink<void(const ChosenPoint& first, const ChosenPoint& second)> CalcBuffer;
} // namespace DrawingLinks
