#pragma once
#include "common/MapTypesText.h"
#include "common/VlmFunctionsText.h"

#include <QChar>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

// The in-memory model of a shape-layer map: a project of layers, each with
// the objects of its shapefile, its legend classes, display settings and
// label font, and the records with which the map view keeps its extent and
// selection, the object being digitised and find results. Declarations only.
//
// Coordinates are those of the shapefiles: X the easting (to the right), Y the
// northing (up). In an extent a value of exactly 0 means "not set yet" to
// every routine that accumulates extents.
namespace MapTypes {

// A point of three doubles; Z is 0 in extents.
struct TMapPoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
    bool operator==(const TMapPoint&) const = default;
};

// A box of four doubles.
struct TMapBox {
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
    bool operator==(const TMapBox&) const = default;
};

// One vertex: X, Y and Z (Z only for image objects, shape type 10), then three
// values the readers leave 0.
struct TShpPoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
    std::array<double, 3> Spare{};
};

// One part (ring or line) of a shape.
struct TShpParts {
    QVector<TShpPoint> Points;
};

// One shape record in memory.
struct TShpObject {
    // 1, 11, 21 points; 3, 13, 23 polylines; 5, 15, 25 polygons; 10 image objects.
    int32_t ShapeType = 0;
    QVector<TShpParts> Parts;
    double MinX = 0; // the record's box; for a point all four are the point
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
    // Carried by shape-type-10 records only.
    int32_t ImageValue1 = 0;
    int32_t ImageValue2 = 0;
};

// One object of a layer, one per record of the layer's .shx index.
struct TMapObject {
    int32_t ShxOffset = 0;     // offset in the .shp file in 16-bit words
    int32_t ContentLength = 0; // content length in bytes
    TShpObject Shape;          // filled only while drawn or inspected
    int32_t ID_Object = 0;     // database layers: the parcel the object shows
    uint8_t Drawn = 0;         // drawn by the last drawing of the layer
    uint8_t Changed = 0;       // coordinates changed in memory, not yet written
};

// One legend class.
struct TLegend {
    uint8_t ObjType = 0; // stored with the class; classification ignores it
    // An exact text, "null", "not null", or for numeric fields the lower
    // bound of a range.
    QString Values;
    int32_t Number = 0; // the colour or style value of the class
};

// Flags of TMapFont::TextStyle.
constexpr uint8_t TextBold = 1;
constexpr uint8_t TextItalic = 2;
constexpr uint8_t TextUnderline = 4;
constexpr uint8_t TextStrikeOut = 8;

// The label font of a layer.
struct TMapFont {
    QString FontName;
    int32_t FontSize = 0;   // points
    int32_t TextScale = 0;  // reference denominator; above 0 the size follows the scale
    double TextRotate = 0;  // degrees
    uint32_t TextColor = 0; // Windows RGB
    uint8_t TextStyle = 0;  // TextBold | TextItalic | TextUnderline | TextStrikeOut
    QChar TextSymbol;
    uint8_t Charset = 0;
    uint8_t Align = 0; // 0 top centre, 1 centre, 2 baseline left
};

// One layer of a map document.
struct TMapLayer {
    // 0, 1 read from files; 2 parcels, 3 cadastral blocks, 4 plan contours,
    // 5 soil-group contours, 6 servitudes, 7 limitations.
    uint8_t MapType = 0;
    uint8_t ObjType = 0; // 1 points, 2 polylines, 3 polygons, 6 image objects
    QVector<TMapObject> Objects;
    QVector<TMapBox> BlockBoxes; // one per block of ObjectsPerBlock objects
    QVector<TLegend> Legend;
    TMapPoint MtMin;
    TMapPoint MtMax;
    TMapPoint Center;
    QString FileName; // the .shp file (or picture)
    QString Name;     // caption in the layer list
    QString ImgName;  // the picture of a raster layer
    QString ViewFieldName;
    QString FieldNameObject;
    QString FieldNameStreet;
    QString FieldNameHouse;
    QString FieldNameLegend;
    int32_t ShapeType = 0;
    int32_t Number = 0; // index in TMapProject::Layers
    int32_t ScaleMin = 0;
    int32_t ScaleMax = 0;
    int32_t PtMinX = 0;
    int32_t PtMinY = 0;
    int32_t PtMaxX = 0;
    int32_t PtMaxY = 0;
    int32_t PntBitmap = 0;  // point symbol of a point layer
    int32_t TypeLegend = 0; // above 0 the legend is applied
    double S = 0;           // total area
    double P = 0;           // total perimeter
    // Georeference of a raster layer.
    double XError = 0;
    double YError = 0;
    double PsToPtX = 0;
    double PsToPtY = 0;
    double RCenterX = 0;
    double RCenterY = 0;
    double PenWidth = 0; // drawing passes Round(PenWidth * 100)
    bool ScaleView = false;
    bool ViewPoints = false;
    bool Visible = false;
    bool Snap = false;
    bool Edited = false;
    bool ForAllObjects = false;
    bool ViewInScale = false;
    bool ViewNameObj = false;
    bool ViewShadow = false;
    uint32_t PenColor = 0;   // Windows RGB
    uint32_t BrushColor = 0; // Windows RGB
    uint8_t PenStyle = 0;
    uint8_t PenMode = 0;
    uint8_t BrushStyle = 0;
    TMapFont Font;
};

// The layers of one map document.
struct TMapProject {
    QVector<TMapLayer> Layers; // document order
    TMapPoint MinPoint;
    TMapPoint MaxPoint;
    TMapPoint CentrePoint;
    int32_t ActiveLayer = 0;
};

// One selected object; the map-document editor adds its own values.
struct TSelItem {
    int32_t Layer = 0;
    int32_t Object = 0; // 0-based: the attribute "ID" minus 1
    int32_t Part = 0;
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
};

// The extent and selection list of the map view.
struct TSelObjects {
    // Two counters of the map-document editor, reset with the list.
    int32_t Count1 = 0;
    int32_t Count2 = 0;
    QVector<TSelItem> Items;
    uint8_t Flag = 0;
    TMapPoint MinPoint;
    TMapPoint MaxPoint;
    TMapPoint CentrePoint;
    TMapPoint MarkPoint; // the marker; CentrePoint when both X and Y are 0
};

// One vertex of the object being digitised.
struct TNewPoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

// The object being digitised in the map window, whose digitising state the
// map window keeps beside it.
struct TNewObject {
    QVector<TNewPoint> Points;
};

// One result of the map find dialog.
struct TSeekMapRecord {
    int32_t Layer = 0;
    int32_t MatchKind = 0; // 1 street and house, 2 street only, 3 house only
    int32_t RecordCount = 0;
    int32_t ObjectID = 0;
    QString Street;
    QString House;
};

} // namespace MapTypes

// The routine every shapefile reader and writer applies to the big-endian
// header fields (file code, file length, record numbers and lengths).
namespace ArcView {
inline int32_t SwapInt32(int32_t value) {
    return VlmFunctions::SwapInt32(value);
}
} // namespace ArcView
