#pragma once
// The keys of a pop-up menu's items act where the menu pops up.
//
// A pop-up's item shows its key beside its caption; the key works while the
// focus is in the widget the menu pops up on (a list, a grid, a tab strip),
// without the menu being open, as if the item were chosen from it. The
// pop-up's keys come before the window's own and before the widget's own
// key handling: a list's Ctrl+Del deletes the list's row even where the
// window's menu gives Ctrl+Del to another command, and a grid that searches
// as letters are typed still gives Shift+M to its menu. A child that takes
// the key itself (a cell editor typing a letter) keeps it; a key the cell
// editor leaves first writes what was typed into the row and closes the
// editor, as leaving the cell does, and then acts. Before a key acts, the menu is told it is about to
// show, so the item is enabled exactly as it would be in the opened menu; a disabled item's key does nothing.
// Items added later and sub-menus are included.
#include <QList>

class QAction;
class QMenu;
class QWidget;

namespace PopupKeys {
// The menu's item keys act while the focus is in owner; the items of
// `except` keep their key for the menu alone. A menu popping up on several
// widgets is attached to each; attaching it again to the same widget
// replaces the exceptions.
void Attach(QMenu* menu, QWidget* owner, const QList<QAction*>& except = {});
// The menu shows at the mouse on owner's right click (on a scroll area's
// viewport), and its keys act in owner as Attach says.
void PopUpOn(QMenu* menu, QWidget* owner);
// The widgets the menu's keys act in; none when the menu was not attached.
QList<QWidget*> Owners(const QMenu* menu);
// The items of the menu and its sub-menus whose key acts in owner.
QList<QAction*> KeyedItems(const QMenu* menu, const QWidget* owner);
} // namespace PopupKeys
