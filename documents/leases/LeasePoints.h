#pragma once
#include "documents/leases/LeasePointText.h"

#include <QString>
#include <functional>

class QKeyEvent;
#include <vector>

class Dataset;

// Copy, cut and paste of a leased contour's points (DM1.TbLeasePoint) as
// plain text: one point line per point, an empty line between two contours.
// Both lease point grids run these from their keys.
namespace LeasePoints {

// The points of the keys, in that order, each as a CR LF and its point line
// (the whole part of its number, its name as code): the text begins with an
// empty line. No keys give an empty text.
QString CopyText(Dataset& points, const std::vector<int>& keys);

// The copied text goes to the clipboard first, then the points go with
// their neighbours, all in one transaction.
void Cut(Dataset& points, const std::vector<int>& keys,
         const std::function<void(const QString&)>& toClipboard);

inline QString PasteQuestion() {
    return QStringLiteral("Добавить кординаты в конец списка (Да), или после текущей координаты (Нет) ?");
}
// Pastes the text's objects into the current contour after the question:
// at the end (Yes) or after the current point (No), point by point; each
// object's last point takes as its number its first point's rounded
// position. A refused point stops the paste with its error; the points
// posted before stay. Nothing to paste, or Cancel, does nothing. The number
// of points posted.
int Paste(Dataset& points, const QString& text);

// The clipboard command of a key pressed in a point grid: Ctrl with C, X or
// V, or with the Cyrillic letter the same key carries (С, Ч, М), whatever
// the layout, and the platform's copy, cut and paste keys.
enum class KeyCommand { None, Copy, Cut, Paste };
KeyCommand KeyCommandOf(const QKeyEvent& key);

} // namespace LeasePoints
