#include "drawing/DrawingLinks.h"

namespace DrawingLinks {
LaterLink<bool(const QString&)> ListProject("ListProject");
LaterLink<void()> Plotvue("Plotvue");
LaterLink<void(int, int, int, int, double, double)> MoveTraverseLabel("MoveTraverseLabel");
LaterLink<void()> MapPreView("MapPreView");
} // namespace DrawingLinks
