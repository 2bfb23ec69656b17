#pragma once
#include "common/LaterLink.h"
#include "common/VlmTypes.h"

#include <QString>
#include <QVector>
#include <optional>
#include <utility>

// How the drawing editor reaches the windows and models of later folders:
// typed links that app/ installs once the folder that answers exists. Until
// then a command that goes through one does nothing.
namespace DrawingLinks {
// The list of geodetic computation projects shown modally with the hint
// ("New"); true when it answers "Ok".
extern LaterLink<bool(const QString& hint)> ListProject;
// What the point picker of the current parcel answers on "Ok": the
// confirmed vertex (ID its ID_Point, X, Y, H, Number, SortNumber, Name) with
// its contour, and the marked vertices in the list's order.
struct PickedPoints {
    VlmTypes::TArrPoint Point;
    int ID_Polygon = 0;
    QVector<VlmTypes::TArrPoint> Marked;
};
// The point picker shown modally with the mode ("CalcXY1", "Cross1" ...) and
// multi-row marking when asked; nothing when it was not confirmed.
extern LaterLink<std::optional<PickedPoints>(const QString& hint, bool marking)> ListPoint;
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
// A point chosen in the point picker (ListPoint) for the calculation
// windows.
struct ChosenPoint {
    int ID_Point = 0;
    double SortNumber = 0;
    double Number = 0;
    double X = 0;
    double Y = 0;
};
// The calculation windows of a secant line and of a buffer zone, shown
// modally over the two chosen points.
extern LaterLink<void(const ChosenPoint& first, const ChosenPoint& second)> CalcLine;
extern LaterLink<void(const ChosenPoint& first, const ChosenPoint& second)> CalcBuffer;
// The coordinate window with the hint ("5": the current contour's points,
// "Full"): shown modally when item is empty, else its command item run
// ("mPointToUp", "mLineToPoly", "mPolyLine") without showing it.
extern LaterLink<void(const QString& hint, const QString& item)> TransformXY;
// The conversion between rectangular systems over the current parcel,
// modally.
extern LaterLink<void()> CalcRotate;
// The window of the shift by a conversion key with the hint, modally.
extern LaterLink<void(const QString& hint)> CalcShift;
// The key window in its combined mode over two points of the parcel (its
// key): the converted points when a key was applied, nothing when cancelled.
extern LaterLink<std::optional<std::pair<VlmTypes::TCalcPoint, VlmTypes::TCalcPoint>>(
    int owner, const VlmTypes::TCalcPoint& first, const VlmTypes::TCalcPoint& second)>
    ConvertByKey;
// The window creating a point, modally.
extern LaterLink<void()> ClickPoint;
// The point import window, modally; AddImportLine appends a point line to
// its text pane without showing it.
extern LaterLink<void()> ImportPoints;
extern LaterLink<void(const QString& line)> AddImportLine;
// The lists of annotations and of land used by others, modally.
extern LaterLink<void()> ListNote;
extern LaterLink<void()> ListOther;
// The servitude card on DM1.TbServitut's current row with the hint; true on "Ok".
extern LaterLink<bool(const QString& hint)> ServitutCard;
// The linear intersection's distances window with the hint ("Enter") over a
// base of the given length: the two distances on "Ok" (it refuses a pair
// shorter together than the base), nothing otherwise.
extern LaterLink<std::optional<std::pair<double, double>>(const QString& hint, double base)> MarkCalc;
// The window of the distance between bases with the hint ("Bazis1"), modally.
extern LaterLink<void(const QString& hint)> CalcBazis;
// The transformation of a rectangular system over the two chosen points,
// modally.
extern LaterLink<void(const VlmTypes::TArrPoint& first, const VlmTypes::TArrPoint& second)> CalcRotatePoints;
// The same with the two points' reduced coordinates filled in as well.
extern LaterLink<void(const VlmTypes::TArrPoint& first, const VlmTypes::TArrPoint& second,
                      const VlmTypes::TArrPoint& reducedFirst, const VlmTypes::TArrPoint& reducedSecond)>
    CalcRotateReduced;
// The geodetic computation window set to left angles along the traverse.
extern LaterLink<void()> CalcGeodeticLeftAngles;
// The project card on a new geodetic project (HV false) with the hint
// ("New"): the stored project's key on "Ok", nothing otherwise.
extern LaterLink<std::optional<int>(const QString& hint)> NewProject;
} // namespace DrawingLinks
