#pragma once
#include "common/PrecisionRounding.h"
#include "geodesy/construction/BaseFitting.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class DbConnection;

// A point replaced by a circle of points round it: the circle's centre from
// two points of a diameter or four points of the rim, the circle's points
// and their point lines, the import pane's points made circles, and the plan
// contour replaced by a circle.
namespace PointCircle {
using BaseFitting::Point3;

struct Centre {
    Point3 Point;
    double Radius = 0;
};
// Two points of a diameter: the midpoint and the mean height rounded to
// hundredths, half the distance as the radius.
Centre ByTwo(const Point3& p1, const Point3& p2);
// Four points of the rim: the first pairing of chords that cross (P1P2 with
// P3P4, P1P3 with P2P4, P1P4 with P2P3) gives the centre at coordinate
// precision, its height along the first chord; the radius is the mean
// distance to the four. Nothing when no pairing crosses.
std::optional<Centre> ByFour(const Point3& p1, const Point3& p2, const Point3& p3, const Point3& p4,
                             const Precision::PrecisionSettings& settings);
QString NoCrossingText();

// The most points a circle may have.
constexpr int kMostPoints = 3600;
// The texts of the radius, the count and the centre.
struct Fields {
    QString Radius, Count, X, Y, Z;
};
// The circle's points, anticlockwise on the map, one every 360 / count
// degrees while the summed angle stays below 360 (a count that does not
// divide 360 may give a last point close to the first). Nothing when the
// radius, the count or the centre's X or Y reads "0"; the fields are read
// strictly (VlmError on a text that is not a number); a count below 1 or
// above kMostPoints throws VlmError.
std::optional<QVector<Point3>> Points(const Fields& fields);
QString CountText();
// Point lines numbered from 1; with closing, the first line once more.
QStringList Lines(const QVector<Point3>& points, bool closing, const Precision::PrecisionSettings& settings);

// What the point import window's pane gives the circles: its lines, the
// line the operations start at (0-based) and its shift of coordinates.
struct ImportPane {
    QStringList Lines;
    int StartLine = 0;
    bool OnlyNegative = false; // "только отрицательные": a value below 0 gains 1000000
    bool Shift = false;        // "по заданным X и Y"
    int ShiftX = 0, ShiftY = 0;
};
// Every point line of the pane from its start line made the lines of a
// circle (closed) of the radius and count round it; lines with fewer than
// four words are passed over. Throws VlmError on a field or coordinate
// that is not a number.
QStringList PaneCircles(const ImportPane& pane, const QString& radius, const QString& count,
                        const Precision::PrecisionSettings& settings);
// The pane's new lines: those before the start line kept, the circles after.
QStringList PaneWithCircles(const ImportPane& pane, const QStringList& circles);

// The plan contour land's points replaced by the circle's, numbered from 1,
// and a last point repeating the first with Number 1; one transaction.
void WritePlan(DbConnection& connection, int land, const QVector<Point3>& points);
} // namespace PointCircle
