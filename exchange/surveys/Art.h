#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DbConnection;
class GreedGauges;
class TDM1;

// The ART text: per parcel a header, fixed-column vertex lines and "///",
// in the second variant followed by the neighbour descriptions. Written
// from the marked parcels; read back by the point window into new parcels.
namespace Art {

// ---- Writing ---------------------------------------------------------------

struct Vector {
    QString Litera;
    double Gradus = 0;
    QString Opismej, OpisDel, OpisAdr;
};
struct Vertex {
    double Number = 0, X = 0, Y = 0;
    std::optional<double> LenLine;
    QVector<Vector> Vectors; // by litera
};
struct Parcel {
    QString Holder; // the first holder's name
    QVector<QVector<Vertex>> Contours;
};

enum class Variant {
    Coordinates,  // "только координаты"
    Descriptions, // "координаты и описание смежеств"
};

// The parcel's lines, every ring of every contour written closed. In the
// second variant each ring's first vertex line and its closing line change
// places (the closing line carries the first vertex's neighbours), and each
// ring's descriptions start with the letters of their boundary stretch.
QStringList ParcelLines(const Parcel& parcel, Variant variant);

// Reads the parcels of keys (in that order) and builds the text; empty when
// a stop was asked for on the gauges (one step per parcel).
std::optional<QStringList> Build(DbConnection& connection, const QList<int>& keys, Variant variant,
                                 GreedGauges& gauges);
// The lines written into path in Windows-1251 with CR LF; the file replaces
// the old one only when whole.
void Save(const QString& path, const QStringList& lines);

// ---- Reading ---------------------------------------------------------------

struct Segment {
    QString Litera;
    std::optional<double> Gradus; // with Vector 4; turned into the drawing's convention
    QString Opismej, OpisDel;
};
struct Point {
    double Number = 0, X = 0, Y = 0;
    QVector<Segment> Segments;
};
struct Record {
    QString Address;
    QVector<Point> Points;
    // Where the parcel's contours after the first start in Points: a ring
    // (closed by its first vertex's number) lying inside the first ring of
    // the contour before it is that contour's cut-out, any other ring starts
    // a contour.
    QVector<qsizetype> ContourStarts;
};

// The pane's lines from start (0-based) cut into records: "ділянка № 001"
// and on; a number, coordinate or angle that is not one throws VlmError
// "Строка N: ..." (N from 1) before anything is stored.
QVector<Record> Read(const QStringList& lines, int start);

struct ImportResult {
    int Parcels = 0;
    bool Stopped = false;
};
// Stores the records in one transaction, each a new parcel with its
// contours (ContourStarts), vertices and boundary segments. Needs the right to edit geometry; a
// failure or a stop stores nothing.
ImportResult Store(TDM1& dm1, DbConnection& connection, const QVector<Record>& records, GreedGauges& gauges);

} // namespace Art
