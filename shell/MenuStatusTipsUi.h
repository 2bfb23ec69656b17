#pragma once
// Why a menu item is disabled, where a user can read it. A menu shows no
// tool tips and hovers only its enabled items, so nothing would show the
// reason a disabled item was given. Once installed, the item under the mouse
// in any menu of the program, when disabled, puts its reason in the status
// bar of the window the menu belongs to (the main frame's for the menus it
// shows), as an enabled item's status tip is shown; the message goes when
// the mouse leaves the item or the menu closes.
#include <QString>

class QAction;
class QMenu;
class QStatusBar;
class QWidget;

namespace MenuStatusTips {
// Watches every menu of the application; a second call does nothing.
void Install();
// The reason a disabled item shows: its status tip, else a tool tip it was
// given (one other than its caption); empty for an enabled item.
QString Reason(const QAction* action);
// The status bar the menu's messages go to: that of the window showing the
// menu (through its menu bar or the menu it opens from), else of the
// widget it was made for; null when that window has none.
QStatusBar* StatusBarOf(const QMenu* menu);
} // namespace MenuStatusTips
