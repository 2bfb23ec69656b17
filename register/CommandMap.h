#pragma once
#include "common/LaterLink.h"

#include <QString>
#include <functional>
#include <vector>

// The register window's commands that only open another window, as data.
namespace CommandMap {

// A reference directory of the menu "Списки": item, caption, list window
// and the mode put into its Hint first (null: the Hint stays as the last
// caller set it).
struct ListCommand {
    const char* Item;
    const char* Caption;
    const char* Window;
    const char* Mode;
};
const std::vector<ListCommand>& ListCommands();

// Shows a list window modally in a mode; the window libraries install it.
using ListRunner = std::function<void(const QString& window, const QString& mode)>;
void SetListRunner(ListRunner runner);
ListRunner GetListRunner();
void RunList(const ListCommand& command);

// Shows the drawing editor without waiting; app/ connects it once the
// editor is built (until then the commands only reset the scale).
extern LaterLink<void()> DrawingEditor;
// "Камеральные функции": no scale chosen, so the editor fits the whole
// drawing when it next composes it; then the editor.
void OpenDrawingEditor();

// Every item of the register window: where it sits, its objectName, caption
// and shortcut, and whether it is shown permanently disabled. Where: the
// menu's title path ("Печать/Ведомости координат участка"), a pop-up's or
// toolbar's objectName ("pMenuPoint", "ToolBar6", "ToolBarPlan"), or empty
// for an action of the window.
struct MapItem {
    const char* Container;
    const char* Item;
    const char* Caption;
    const char* Shortcut;
    bool Disabled;
};
const std::vector<MapItem>& Items();

// The small toolbars of the tabs: the toolbar's objectName, the tab's title
// and its buttons in order.
struct TabToolBar {
    const char* Name;
    const char* Tab;
};
const std::vector<TabToolBar>& TabToolBars();

// Windows of later subsystems that the view commands open; app/ connects
// them as they exist. Each is modal; until connected a command does nothing.
// The parcel's view ("MapView"), fitted, showing one kind of its objects
// (Polygon: the current boundary contour with its vertices).
enum class ViewOf { Plan, Agro, Servitut, Limination, Lease, Polygon };
extern LaterLink<void(ViewOf)> MapView;
// The coordinate transformation ("TransformXY") of the parcel's vertices
// (its mode "5") or of the plan contour's points ("20").
enum class TransformOf { ParcelVertices, PlanPoints };
extern LaterLink<void(TransformOf)> TransformXY;
// A point of the plan made a circle ("PutToRound", mode "Plan").
extern LaterLink<void()> PutToRound;
// The point-file import window ("ImpPrism"), from the toolbar and the point
// grids' pop-ups.
extern LaterLink<void()> ImportPoints;
// The project list ("ListProject") in the mode "New"; true when it answers
// "Ok".
extern LaterLink<bool()> ListProject;
// The geodetic computation ("CalcGeodetic") and the registration form
// ("Registration").
extern LaterLink<void()> CalcGeodetic;
extern LaterLink<void()> Registration;
// The lease view, only for a lease the parcel's lease query holds and its
// card query finds.
void ShowLease();
// Moves the lease register's query to the lease, opening it first; a lease
// written since the query was read (from another window or workstation) is
// found after it is read again. False when the register holds no such lease.
bool LocateLease(const QVariant& idLease);
// The geodetic computation, only after the project list answers "Ok".
void Geodetic();

} // namespace CommandMap
