#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The polygon blob kept beside every shape (parcel shape record and the
// contour tables) and the parcel's shape record built from its contour points.
//
// The blob is little-endian without header or padding: ObjParts 32-bit part
// start indices, then ObjPoints points of two doubles, easting first. In the
// shape columns X is the easting and Y the northing; the point tables keep
// X north and Y east.
namespace Geometry {
// A blob point: easting, northing.
struct ShpPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const ShpPoint&) const = default;
};

// A shape in memory: the companion columns and the blob's contents.
struct PolygonShape {
    int32_t ObjType = 5; // 5 polygon, 3 polyline, 1 point
    double XMin = 0;     // smallest easting
    double YMin = 0;     // smallest northing
    double XMax = 0;
    double YMax = 0;
    std::vector<int32_t> Parts{0};
    std::vector<ShpPoint> Points;

    int32_t ObjParts() const { return int32_t(Parts.size()); }
    int32_t ObjPoints() const { return int32_t(Points.size()); }
};

QByteArray EncodePolygonBlob(const std::vector<int32_t>& parts, const std::vector<ShpPoint>& points);
inline QByteArray EncodePolygonBlob(const PolygonShape& s) {
    return EncodePolygonBlob(s.Parts, s.Points);
}
// Whether a reader accepts a blob: its size is exactly 4 x parts + 16 x points.
bool PolygonBlobAccepted(qint64 blobSize, qint64 objParts, qint64 objPoints);
// Parts and points of an accepted blob; nothing for a blob of the wrong size
// or with part starts that do not rise within the points.
std::optional<PolygonShape> DecodePolygonBlob(const QByteArray& blob, qint64 objParts, qint64 objPoints);

// Shape type of a parcel kind (`ID_Type`) or a plan contour kind
// (`ID_TypePlan`): 0 polygon (5), 1 polyline (3), 2 point (1); any other
// value is taken as a polygon.
int32_t ShapeTypeOfKind(int kind);
// A parcel whose address begins with "Кадастровый блок" is a cadastral block.
bool IsCadastralBlockAddress(const QString& address);

// A row of the parcel's contour points, contour by contour in vertex order
// (X north, Y east); Contour tells the contours apart.
struct ShapeVertex {
    double Number = 0;
    double X = 0;
    double Y = 0;
    int Contour = 0;
};
// The parcel's shape record: coordinates rounded to 4 decimals, the extent
// over the rounded points (0 for a shape without points), and a new part at
// each contour's first row and after a row once the part has more than 3
// points and the row carries the part's first number or lies on the shape's
// very first point. The rows are taken as they are (see CloseOpenRings).
PolygonShape ObjectShape(const std::vector<ShapeVertex>& rows, int idType);

// Closes the rings of a polygon shape (ObjType 5) as its records are
// written: a part whose last point does not lie on its first one and that
// has three distinct places or more gets a copy of its first point at its
// end, so that every reader draws its closing side. Polylines and points,
// and parts already closed, stay as they are.
void CloseOpenRings(PolygonShape& shape);
} // namespace Geometry
