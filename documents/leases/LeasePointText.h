#pragma once
#include <QString>
#include <vector>

// The plain text of a leased contour's points: one point line per point
// (number, X, Y, height, name), an empty line between two contours.
namespace LeasePoints {

// A point as read from a line.
struct Point {
    double Number = 0;
    double X = 0, Y = 0, Z = 0;
    QString Name;
};
using Object = std::vector<Point>;

// The lines of the text, split at CR LF (a lone LF too) and trimmed; a
// non-empty line is a point of the current object, an empty one ends it.
// A line that does not read throws VlmError naming its line ("Строка N: ").
std::vector<Object> Read(const QString& text);

} // namespace LeasePoints
