#pragma once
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
void SetDrawingEditorOpener(std::function<void()> opener);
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

// Windows of later subsystems that the view commands open, reached by name
// (Details::Later): "MapView" (the parcel's view, fitted, in the mode
// "Plan", "Agro", "Servitut", "Limination" or "Lease"), "TransformXY" ("5"
// the parcel's vertices, "20" the plan contour's points), "PutToRound"
// ("Plan"), "ListProject" ("New", answering "Ok") and "CalcGeodetic", and
// "Registration". Each is modal; until connected a command does nothing.
void ShowView(const QString& window, const QString& mode);
// The lease view, only for a lease the parcel's lease query holds and its
// card query finds.
void ShowLease();
// The geodetic computation, only after the project list answers "Ok".
void Geodetic();

} // namespace CommandMap
