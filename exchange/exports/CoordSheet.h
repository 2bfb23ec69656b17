#pragma once
#include "geometry/GeometryDb.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DbConnection;
class GreedGauges;

// The coordinate sheets of the marked parcels in one framed text of fixed
// columns: per parcel its address and holder, a vertex line per boundary
// vertex with coordinates, distance and direction angle, then the perimeter
// and the area.
namespace CoordSheet {

struct Vertex {
    double Number = 0;
    QString Litera;
    double X = 0, Y = 0;
    std::optional<double> LenLine, DCut;
};

struct Parcel {
    QString Address, Holder;
    std::optional<double> Perimetr;
    double Area = 0;
    int Area_Type = 0;
    QVector<QVector<Vertex>> Contours; // in their stored order
};

struct Options {
    Geometry::Db::RecalcSettings Recalc;               // its precision writes the seconds and the area
    QString CoordFormat = QStringLiteral("0 000.000"); // display format of X and Y
};

// The 74-column rule and the three header lines.
QString RuleLine();
QStringList HeaderLines();
// "|%4d |%4d | %1s%1s |%14s |%14s |%7s | %3d %2d %5s |": minimum widths,
// right-aligned, nothing cut.
QString VertexLine(int running, int number, const QString& litera, const QString& x, const QString& y,
                   const QString& length, int degrees, int minutes, const QString& seconds);
// A direction angle in degrees as whole degrees, minutes and the seconds'
// text with two decimals (60,00 carried into the minutes).
void AngleParts(double degrees, int& d, int& m, QString& seconds);
// The block of one parcel, its closing empty line included.
QStringList Block(const Parcel& parcel, const Options& options);

// Reads a parcel as the sheet shows it; nullopt when it is no longer in the
// register.
std::optional<Parcel> ReadParcel(DbConnection& connection, int idObject);

struct Result {
    int Parcels = 0;
    bool Stopped = false;
};

// Recalculates each parcel of keys and writes its sheet into path. With
// store each recalculation is kept (one transaction per parcel); without it
// the recalculation is undone once the sheet is read. A failed
// recalculation stops the run with its message, the parcels before it kept
// as recalculated and the previous file in place; so does a stop asked for
// on the gauges.
Result Export(DbConnection& connection, const QList<int>& keys, const QString& path, bool store,
              const Options& options, GreedGauges& gauges);

} // namespace CoordSheet
