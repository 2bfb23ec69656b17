#include "drawing/DrawingLinks.h"

namespace DrawingLinks {
LaterLink<bool(const QString&)> ListProject("ListProject");
LaterLink<std::optional<PickedPoints>(const QString&, bool)> ListPoint("ListPoint");
LaterLink<void()> Plotvue("Plotvue");
LaterLink<void(int, int, int, int, double, double)> MoveTraverseLabel("MoveTraverseLabel");
LaterLink<void()> MapPreView("MapPreView");
LaterLink<bool(const QString&)> NoteCard("NoteCard");
LaterLink<void()> ParcelCard("ParcelCard");
LaterLink<bool(const QString&)> OtherCard("OtherCard");
LaterLink<void()> MapViewObjects("MapViewObjects");
LaterLink<void(const ChosenPoint&, const ChosenPoint&)> CalcLine("CalcLine");
LaterLink<void(const ChosenPoint&, const ChosenPoint&)> CalcBuffer("CalcBuffer");
} // namespace DrawingLinks
