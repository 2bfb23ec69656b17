#pragma once
// The shared records are declared by group; this header gathers them.
#include "common/VlmSymbols.h"
#include "common/VlmTypesPoints.h"
#include "common/VlmTypesText.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

// Plain records that several subsystems pass to one another, and the empty
// dBASE III table headers from which the exports start their attribute
// tables. The records hold the fields the common library relies on; the
// subsystems that fill and read them add the rest.
namespace VlmTypes {

// ---- schema upgrade ----------------------------------------------------------

// A column that the start-up upgrade adds when missing and widens when its
// width differs ("VarChar(250)", "Integer", "DateTime", "Float").
struct TUpdateDb {
    QString Column;
    QString SqlType;
};

struct TUpdateIndex {
    QString Index;
    QString Text;
};

// ---- merge base and explication -------------------------------------------------

// One field-list entry of the merge base.
struct fArray {
    QString Name;
    int32_t Value = 0;
};

// One entry of a land explication.
struct TExpLand {
    QString Name;
    double Area = 0;
};

// ---- parcel drawing model ------------------------------------------------------

// A block of five doubles whose first two are the easting and the northing.
using TCorner = std::array<double, 5>;

// One vertex of a drawing object.
struct TArrPoint {
    int32_t ID = 0;        // key of the point row (ID_Point, ID_NotePoint, ...)
    int32_t Xpt = 0;       // picture column of a control point of a picture note
    int32_t Ypt = 0;       // picture row
    int32_t ResidualE = 0; // easting residual of the picture fit, whole metres
    int32_t ResidualN = 0; // northing residual
    QString Name;          // up to 255 characters
    double SortNumber = 0;
    double Number = 0;
    double Y = 0; // easting
    double X = 0; // northing
    double H = 0;
    double LenLine = 0; // length of the segment that ends here
    double DCut = 0;    // direction angle of the segment that starts here, degrees
    double CutIn = 0;   // inner angle, degrees, 0 to 360
    QString Label;      // carried by merging and subtracting into their own point records
};

// One object of the drawing: a contour ring, a plan or soil-group contour, a
// run of the calculation table, a note, a servitude, a restriction, a
// neighbouring parcel or a traverse point set.
struct TArrPoly {
    QString Name;             // up to 255 characters
    int32_t ID = 0;           // key of the source row (the parcel's ID_Object for a contour ring)
    int32_t ID_Polygon = 0;   // contour key of a contour ring
    int32_t PictureIndex = 0; // a picture note's entry in the picture cache
    uint8_t LayerKind = 0;
    uint8_t ObjectKind = 0;
    uint8_t PointStyle = 0;
    QVector<TArrPoint> Points;
    double Area = 0;
    double Perimeter = 0;
    TCorner Max{}; // relative to the display offsets
    TCorner Min{};
    TCorner Center{};
    double Oy = 0; // easting display offset (the contour's Oy)
    double Ox = 0; // northing display offset (the contour's Ox)
};

// One drawing model or one undo snapshot.
struct TArrObjects {
    QVector<TArrPoly> Items;
    double Area = 0; // totals of an undo snapshot
    double Perimeter = 0;
    TCorner Min{}; // extent of the model
    TCorner Max{};
    TCorner Center{};
};

// The editor's undo store: up to ten steps over a ring of five snapshots.
struct THistoryLayer {
    static constexpr int MaxSteps = 10;
    int32_t ID_Object = 0;  // the parcel the store belongs to
    int32_t Top = -1;       // index of the current step; -1 when empty
    QVector<int32_t> Steps; // slot numbers 1 to 5, oldest first
    std::array<TArrObjects, 5> Slots;
};

// A hit record of the editor: an object, a vertex of it and what was hit.
struct TSelObjectItem {
    int32_t ObjectIndex = -1; // into the model's objects
    int32_t VertexIndex = -1; // -1 when the whole object is meant
    int32_t GripIndex = -1;
    bool OnObject = false;
    bool OnVertex = false;
    bool OnSegment = false;
    double PointE = 0; // snap point
    double PointN = 0;
};
// The editor's selection (VlmTypes::TSelObjects, not the map's).
struct TSelObjects {
    QVector<TSelObjectItem> Items;
    uint8_t RotateMode = 0; // 0 move and resize, 1 rotate
    TCorner FrameMax{};
    TCorner FrameMin{};
    TCorner FrameCentre{};
    TCorner RotationCentre{};
};

// One selected label of the label index.
struct TSelPoint {
    int32_t Owner = 0;
    int32_t Kind = 0;
    int32_t Record = 0;
    uint8_t Flag = 0; // 0 in use
    TCorner Point{};
};
struct TSelPoints {
    QVector<TSelPoint> Items;
};

// One raster picture of the drawing.
struct TVLMBitmap {
    QString FileName;
    QString BmpFileName; // drawn band by band from this BMP file
    QImage Bitmap;       // when the picture is drawn from memory
};

// One object collected before a coordinate rotation.
struct TVlmObjPoint {
    int32_t Key = 0;
    double X = 0;
    double Y = 0;
    double Z = 0;
};
struct TVlmObj {
    int32_t Owner = 0; // a polygon or note row
    uint8_t Kind = 0;
    QVector<TVlmObjPoint> Points;
};

// An operand of merging or subtracting contours.
struct TCalcPolyPoint {
    QString Label;
    int32_t ID_Point = 0;
    int32_t ID = 0;     // working key, unique over the operands' points
    int32_t LinkID = 0; // ID of the matching point of the other ring; 0 when not shared
    double SortNumber = 0;
    double Number = 0;
    double Y = 0; // easting
    double X = 0; // northing
    double H = 0;
};
struct TCalcPoly {
    QVector<TCalcPolyPoint> Points;
    double MatchCount = 0; // shared vertices counted when it was absorbed; non-zero: consumed
    double EdgeCount = 0;  // shared edges counted for it
};

// ---- cut-out matching --------------------------------------------------------------

struct TArrExtPoint {
    int32_t ID_Point = 0;
    std::array<QString, 8> Texts; // the point row's texts
    double SortNumber = 0;
    double Number = 0;
    double X = 0;
    double Y = 0;
    double Z = 0;
    QVector<int32_t> Links; // the matched point of another ring (its key, 0 when unmatched)
};
struct TArrExtPoly {
    QString Name;
    int32_t ID_Object = 0;
    QVector<TArrExtPoint> Points;
    double Matched = 0; // points matched with the first ring; 0 for a ring not joined
};
struct TArrExtObjects {
    QVector<TArrExtPoly> Objects;
};

// ---- shapes ----------------------------------------------------------------------------

struct TShpPoint {
    double X = 0;
    double Y = 0;
};
using TShpParts = QVector<TShpPoint>;

struct TShpBox {
    double Xmin = 0;
    double Ymin = 0;
    double Xmax = 0;
    double Ymax = 0;
};

// A neighbour shape of the drawing editor (VlmTypes::TShpObject, not the map's).
struct TShpObject {
    int32_t ShapeType = 0;
    QVector<TShpParts> Parts;
    TShpBox Box;
};

// One polygon of a shapefile being written.
struct TObjectShp {
    int32_t RecordNumber = 0;
    int32_t ContentLength = 0; // in 16-bit words
    int32_t ShapeType = 0;
    TShpBox Box;
    int32_t NumParts = 0;
    int32_t NumPoints = 0;
    QVector<int32_t> Parts;
    QVector<TShpPoint> Points;
};

// The main file being written.
struct TShp {
    int32_t FileCode = 9994;
    int32_t FileLength = 0; // in 16-bit words
    int32_t Version = 1000;
    int32_t ShapeType = 0;
    TShpBox Box;
    QVector<TObjectShp> Objects;
};

struct TShxEntry {
    int32_t Offset = 0; // in 16-bit words
    int32_t ContentLength = 0;
};
// The index file being written.
struct TShx {
    int32_t FileCode = 9994;
    int32_t FileLength = 0;
    int32_t Version = 1000;
    int32_t ShapeType = 0;
    TShpBox Box;
    QVector<TShxEntry> Entries;
};

struct TArcView {
    TShp Shp;
    TShx Shx;
};

// ---- geodesy ---------------------------------------------------------------------------

// One point of a geodetic object: a fixed point, a traverse station or a
// picket. Label offsets are in pixels (y growing downwards); a label is
// drawn at its computed place minus its offset.
struct TMapStation {
    QString Name;   // label text, up to 255 characters; empty: no name label
    double Key = 0; // key of the source row (ID_Geostation, ID_Geoproject, ID_Geopoint)
    double Number = 0;
    double X = 0; // northing
    double Y = 0; // easting; easting and northing both 0: no coordinates
    double H = 0;
    double L = 0;    // horizontal length of the side that leaves the point
    double Dcut = 0; // direction angle of that side, degrees
    double Lcut = 0; // horizontal angle measured at the point, degrees
    double mnY = 0;  // name label offset: horizontal
    double mnX = 0;  //   and vertical
    double mlY = 0;  // side length label offset
    double mlX = 0;
    double mcY = 0; // measured angle label offset
    double mcX = 0;
    // The traverse model's entry: the row's Move, the height, the corrections
    // of the side length (cm), of the measured angle (seconds) and of the
    // increments of the side ending here (cm), and that side's increments (m).
    double Move = 0;
    double Z = 0;
    double EdL = 0;
    double EdLcut = 0;
    double EdX = 0;
    double EdY = 0;
    double DX = 0;
    double DY = 0;
};
// One drawn object of a geodetic project: a fixed point, a picket group, a
// traverse line or a connecting leg (VlmTypes::TMapObject, not the map's).
struct TMapObject {
    QString Name;
    int32_t Key = 0; // for a traverse the Number of its row
    double LenCourse = 0;
    double DifAngular = 0;
    double NormDifAngular = 0;
    double DifX = 0;
    double DifY = 0;
    double LenDif = 0;
    double DifRelative = 0;
    uint8_t Kind = 0; // 0 fixed point, 1 picket group, 6 traverse line, 9 connecting leg
    // Extent of the object's points.
    double MinE = 0;
    double MinN = 0;
    double MaxE = 0;
    double MaxN = 0;
    QVector<TMapStation> Stations; // in drawing order
    // The traverse model: the first row's key, the traverse number, the
    // counts and sums of the computation and the adjustment's results
    // (angles in degrees, lengths and misclosures in metres).
    int32_t FirstKey = 0;
    int32_t Move = 0;
    int32_t SideCount = 0;
    int32_t AngleCount = 0;
    int32_t DirectionCount = 0;
    int32_t StartIndex = 0;
    int32_t EndIndex = 0;
    double LengthSum = 0;
    double TheoreticalSum = 0;
    double AngleSum = 0;
    double SumDX = 0;
    double SumDY = 0;
    double AngleMisclosure = 0;
    double AnglePermissible = 0;
    double MisclosureX = 0;
    double MisclosureY = 0;
    double LinearMisclosure = 0;
    double RelativeDenominator = 0;
};

// One occurrence of a nodal point: the traverse and station it is, a count,
// the working numbers of the nodal adjustment, and for the system
// adjustment the direction towards the chosen neighbour and the point's X, Y.
struct TEquaPnt {
    QString Name;
    int32_t Traverse = 0;
    int32_t Station = 0;
    int32_t Count = 0;
    QVector<double> Values;
    double Direction = 0;
    double X = 0;
    double Y = 0;
};
// One nodal point of the system adjustment with its occurrences.
struct TEquaMap {
    QString Name;
    QString Neighbour; // the chosen neighbouring station
    int32_t Chosen = 0;
    QVector<TEquaPnt> Points;
};
// One point of a levelling line: differences and corrections in mm, heights in m.
struct TEquaHeightPoint {
    int32_t Key = 0; // ID_Geoheight
    int32_t Support = 0;
    QString Name;
    double Exces = 0;
    double Correction = 0;
    double Corrected = 0;
    double X = 0;
    double Y = 0;
    double Z = 0;
};
// One levelling line: its points and statistics.
struct TEquaHeight {
    int32_t ProjectKey = 0;
    int32_t Move = 0;
    int32_t Unit = 1;
    int32_t SetupSum = 0;
    QString Name;
    QVector<TEquaHeightPoint> Points;
    double LengthKm = 0;
    double MeasuredSum = 0;
    double TheoreticalSum = 0;
    double Misclosure = 0;
    double Permissible = 0;
};

// ---- dBASE header templates ------------------------------------------------------------

// Empty dBASE III tables as hexadecimal text (two upper-case digits a byte):
// header, field descriptors, the terminator 0x0D and the end-of-file mark.
extern const char* const DbfParcelTemplate;    // 21 fields, 706 bytes
extern const char* const DbfBuildingTemplate;  // 10 fields, 354 bytes
extern const char* const DbfValuationTemplate; // 12 fields, 418 bytes
extern const char* const DbfSeedTemplate;      // 1 field, 66 bytes

// The bytes of a template.
QByteArray DecodeDbfTemplate(const char* hex);
// Writes a template's bytes as a new file; false when it cannot be written.
bool WriteDbfTemplate(const QString& path, const char* hex);
} // namespace VlmTypes
