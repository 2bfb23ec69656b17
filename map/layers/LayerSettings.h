#pragma once
#include "common/MapTypes.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class MapVlmView;
class QImage;

// What the layer settings dialog shows and stores, without its window: the
// boxes as texts, their conversion back into the layer, the statement over
// the layer's table, the field lists and the two style previews.
namespace LayerSettings {

struct Boxes {
    QString Name, FileName;
    QString FontName, FontSize, TextColor, TextScale, TextRotate;
    bool Bold = false, Italic = false, Underline = false;
    QString Symbol; // empty for the zero character
    QString PntBitmap;
    QString PenWidth, PenColor, PenMode, BrushColor;
    bool ViewPoints = false, ViewShadow = false, ViewNameObj = false;
    QString ViewFieldName;
    bool ForAllObjects = false;
    bool ViewInScale = false;
    QString ScaleMin, ScaleMax;
    QString FieldNameObject, FieldNameStreet, FieldNameHouse;
    int ObjType = 0; // the pressed kind button 1..7; 0 none pressed
};

Boxes Read(const MapTypes::TMapLayer& layer);
// Converts every box first (whole numbers and numbers read leniently, the
// mode box strictly); a box that cannot be converted throws VlmError naming
// its text, and nothing of the layer changes. Texts are cut to 255
// characters; an empty symbol box stores the zero character; both
// ViewInScale and ScaleView take the scale check box; no kind button
// pressed leaves ObjType.
void Store(const Boxes& boxes, MapTypes::TMapLayer& layer);

// Layers of the register (parcels, blocks, plans, soil groups, servitudes,
// restrictions) rather than of files.
bool DatabaseLayer(const MapTypes::TMapLayer& layer);
// The layer's table file in the folder (found ignoring letter case); empty
// when there is none.
QString TablePath(const MapTypes::TMapLayer& layer, const QString& folder);
// "Select *" and the From line over the layer's table.
QString TableStatement(const MapTypes::TMapLayer& layer);
// The field names the four drop-downs offer: the table's, then for parcel
// and block layers those of the parcel query, for plan layers those of the
// plan table, for soil-group layers those of the soil-group table.
QStringList FieldNames(const MapTypes::TMapLayer& layer, const QStringList& tableFields,
                       const std::function<QStringList(int mapType)>& databaseFields);
// The register's fields for a database layer's kind, from the working data module.
QStringList RegisterFields(int mapType);

// The scale menu's denominators (0 "без масштабирования" first, then 1
// to 200000), the font-size menu's sizes and the line-width menu's widths
// in millimetres.
QList<int> ScaleItems();
QList<int> FontSizeItems();
QList<double> LineWidthItems();
// The fill-style menu: each item's caption and the style it stores.
QList<std::pair<QString, int>> FillStyleItems();
// A denominator as the scale boxes show it: empty for 0.
QString ScaleText(int denominator);
// A width as the width box shows it, "," before the decimals.
QString NumberText(double value);

// The fill preview: white, then the picture's rectangle filled in the fill
// colour box's colour with the layer's brush style; the clear style fills
// solid in the group's background colour instead.
void DrawBrushPreview(QImage& image, const QString& fillColour, uint8_t brushStyle, const QColor& background);
// The line preview: a horizontal line through the middle in the line colour
// box's colour, Round(width box x 3) pixels wide, of the layer's line type.
void DrawLinePreview(QImage& image, const QString& lineColour, const QString& width,
                     const QString& fillColour, uint8_t penStyle, uint8_t brushStyle);

} // namespace LayerSettings
