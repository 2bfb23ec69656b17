#pragma once
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>

class MapDocument;
class ReportDataSource;

// The coordinate sheet of the selected map objects: one row per vertex with
// the lengths and angles of the segments and the totals over all objects,
// served to the template "Ведомость координат объектов.frf" as the report
// dataset "dm1.QuerySQL".
namespace CoordinateSheet {

// One vertex of a shape part: easting and northing, and the pixel column
// and row of a picture's control point (0 for other objects).
struct Vertex {
    double E = 0;
    double N = 0;
    int32_t W = 0;
    int32_t H = 0;
};
using Part = QVector<Vertex>;

// One row; X is the northing and Y the easting. Len and DCut are of the
// same side, the segment starting at the vertex: its length and its
// direction angle (from the north towards the east) in radians; the last
// vertex of an open part and the closing vertex of a ring start none and
// keep 0. CutIn is the angle at the vertex in degrees.
struct Row {
    double Number = 0;
    double X = 0;
    double Y = 0;
    double W = 0;
    double H = 0;
    double Len = 0;
    double DCut = 0;
    double CutIn = 0;
};

struct Sheet {
    QVector<Row> Rows;
    // Smallest and largest easting (X) and northing (Y) of the vertices,
    // all 0 while HasExtent is false (no vertex yet).
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    bool HasExtent = false;
    double Area = 0;
    double Perimetr = 0;
    int NextNumber = 1; // the running point number
};

// Appends the rows of one object's parts. A part's rings close where a
// vertex repeats the ring's first one; the closing vertex of a closed part
// repeats the number of the part's first vertex. The object's area is the
// sum of its contours' areas, each taken absolute: a part lying inside
// another (a cut-out) counts with its sign in the contour around it, so
// that one drawn the other way subtracts; separate parts add whichever way
// they run.
void AddShape(Sheet& sheet, const QVector<Part>& parts);

// The sheet of the document's selection, each object's shape read from its
// layer in selection order.
Sheet Build(MapDocument& doc);
// The parts of one object as read from its layer; none for an object that
// cannot be read.
QVector<Part> ReadObjectParts(MapDocument& doc, int layer, int object);

// The rows as the template reads them: Number, Name, X, Y, W, H, Len, DCut, CutIn.
std::shared_ptr<ReportDataSource> DataSource(Sheet sheet);

// Builds the sheet, sets "XMin", "YMin", "XMax", "YMax", "Area" and
// "Perimetr", and shows the template of the working folder's "Reports".
void Print(MapDocument& doc);

} // namespace CoordinateSheet
