#pragma once
#include <QCursor>
#include <QString>

// The program's own cursors, kept under their numbers as the windows ask for
// them (the map and drawing tools). The main frame installs them at start.
namespace ScreenCursors {
enum Number : int {
    ZoomIn = 10,
    ZoomOut = 11,
    HandMove = 12,
    PointsIns = 16,
    Pick = 20,
    Rotate = 21,
    RotateLeft = 22,
    RotateTop = 23,
    Polygon = 30,
    PolygonLine = 31,
    PolygonEdit = 32,
    PolygonMove = 33,
    PointNew = 40,
};

void install(int number, const QCursor& cursor);
bool has(int number);
// The cursor installed under the number, else the arrow.
QCursor cursor(int number);
// A tool's cursor: the installed one for a positive number, the system's
// for the negative ones (-6 .. -9 sizing, -21 pointing hand, -22 moving),
// else the arrow.
QCursor toolCursor(int number);
void clear();

// Loads a picture file as the cursor of `number`, its hot spot at the centre.
// A missing or unreadable file installs nothing and is no error.
bool loadFile(int number, const QString& fileName);
} // namespace ScreenCursors
