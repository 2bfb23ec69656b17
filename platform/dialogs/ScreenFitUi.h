#pragma once
// Windows open inside the screen's available area, their frame included.
//
// A window larger than the area is made as large as the area allows (not
// below its minimum size: a window whose content cannot shrink scrolls it
// itself) and moved so that its title bar and its buttons are on the
// screen; a window that fits is left where it is. The screen is the one
// the window's parent is on. The window manager's frame is taken from the
// window itself once it has one, else from another shown window, else a
// usual title bar and border are assumed.

class QPoint;
class QWidget;
class QRect;

namespace ScreenFit {
// Fits the window into its screen's available area.
void Fit(QWidget* window);
// The area a window's own geometry (without its frame) may take on its screen.
QRect Room(const QWidget* window);
// Moves the window so that its frame's centre is at `centre`, as a window
// placing itself does: a dialog places itself so again when it is shown next.
void CentreOn(QWidget* window, QPoint centre);
// From now on every window is fitted once it is shown (a dialog after it
// has placed itself over its parent).
void Install();
} // namespace ScreenFit
