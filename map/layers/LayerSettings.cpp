/*
 * Turns a layer into the texts and flags of the settings boxes and back again, and supplies the
 * field lists, menu values and style previews that go with them. Read and Store are a pair: what
 * Read shows for a value is in the form that Store converts, and layer members without a box pass
 * through Store untouched. The table functions take their names from LayerSql, so a statement
 * built here names the same table that LayerSql loads. The previews rebuild pen and brush from box
 * texts at each call. No state is kept between calls; RegisterFields alone depends on a global,
 * DM1.
 */
#include "map/layers/LayerSettings.h"

#include "common/MapFunctionsText.h"
#include "common/MapVlmView.h"
#include "common/ShapeFile.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "drawing/MapImageList.h"
#include "map/layers/LayerSql.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/picture/Canvas.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace LayerSettings {
namespace {

QString cut(const QString& text) {
    return text.left(255);
}

int roundInt(long double v) {
    return int(VlmFunctions::RoundHalfEven(v));
}

// The whole number a mode box holds; anything else is the conversion error.
int strictInt(const QString& text) {
    // Surrounding blanks are dropped, so " 7 " gives 7, while an empty box, "7,5", "-1" and "256"
    // throw. The range 0 to 255 is what lets Store cast the result to uint8_t without loss.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 255)
        throw VlmError(QStringLiteral("%1 не является допустимым целым значением").arg(quotedText(text)));
    return v;
}

// The line preview's pen: the styles of a pen of their own, else solid.
int penStyleOf(uint8_t style) {
    // A style number above PS_INSIDEFRAME has no pen style of its own, so the pen falls back to
    // solid and the special line is left to the drawing call.
    return style <= Gdi::PS_INSIDEFRAME ? style : Gdi::PS_SOLID;
}
// A null dataset gives an empty list, so RegisterFields can pass its members on unchecked.
QStringList namesOf(const Dataset* ds) {
    QStringList names;
    if (ds)
        for (const DatasetField* f : ds->fields())
            names << f->name();
    return names;
}

} // namespace

QString NumberText(double value) {
    // Fifteen significant digits hide the binary tail of a double: 0.1 shows as "0,1" and 2.0 as
    // "2".
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString ScaleText(int denominator) {
    return denominator == 0 ? QString() : QString::number(denominator);
}

Boxes Read(const MapTypes::TMapLayer& l) {
    Boxes b;
    b.Name = l.Name;
    b.FileName = l.FileName;
    b.FontName = l.Font.FontName;
    b.FontSize = QString::number(l.Font.FontSize);
    b.TextColor = QString::number(l.Font.TextColor);
    b.TextScale = QString::number(l.Font.TextScale);
    b.TextRotate = NumberText(l.Font.TextRotate);
    // Each style is one bit of TextStyle; any nonzero result of the mask ticks the box.
    b.Bold = l.Font.TextStyle & MapTypes::TextBold;
    b.Italic = l.Font.TextStyle & MapTypes::TextItalic;
    b.Underline = l.Font.TextStyle & MapTypes::TextUnderline;
    // A zero character would otherwise become a text of length one that looks empty; Store turns
    // the empty text back into the zero character.
    b.Symbol = l.Font.TextSymbol.isNull() ? QString() : QString(l.Font.TextSymbol);
    b.PntBitmap = QString::number(l.PntBitmap);
    b.PenWidth = NumberText(l.PenWidth);
    b.PenColor = QString::number(l.PenColor);
    b.PenMode = QString::number(l.PenMode);
    b.BrushColor = QString::number(l.BrushColor);
    b.ViewPoints = l.ViewPoints;
    b.ViewShadow = l.ViewShadow;
    b.ViewNameObj = l.ViewNameObj;
    b.ViewFieldName = l.ViewFieldName;
    b.ForAllObjects = l.ForAllObjects;
    b.ViewInScale = l.ViewInScale;
    b.ScaleMin = QString::number(l.ScaleMin);
    b.ScaleMax = QString::number(l.ScaleMax);
    b.FieldNameObject = l.FieldNameObject;
    b.FieldNameStreet = l.FieldNameStreet;
    b.FieldNameHouse = l.FieldNameHouse;
    // A kind outside 1 to 7 is shown as 0, which Store ignores, so opening and saving such a layer
    // keeps its kind.
    b.ObjType = l.ObjType >= 1 && l.ObjType <= 7 ? l.ObjType : 0;
    return b;
}

void Store(const Boxes& b, MapTypes::TMapLayer& layer) {
    using MapFunctions::StrToIntRound;
    // All conversions go into this copy. A box that throws halfway, such as PenMode, leaves the
    // caller's layer as it was, and members without a box keep their values.
    MapTypes::TMapLayer l = layer;
    l.Name = cut(b.Name);
    l.FileName = cut(b.FileName);
    l.Font.FontName = b.FontName;
    l.Font.FontSize = StrToIntRound(b.FontSize);
    // Only the first character of the symbol box counts.
    l.Font.TextSymbol = b.Symbol.isEmpty() ? QChar() : b.Symbol.at(0);
    l.Font.TextColor = uint32_t(StrToIntRound(b.TextColor));
    l.Font.TextScale = StrToIntRound(b.TextScale);
    l.Font.TextRotate = double(MapFunctions::StrToFloatLenient(b.TextRotate, 0));
    // The style is rebuilt from the three boxes alone, so any other bit set in TextStyle is
    // cleared by a save.
    l.Font.TextStyle = (b.Bold ? MapTypes::TextBold : 0) | (b.Italic ? MapTypes::TextItalic : 0) |
                       (b.Underline ? MapTypes::TextUnderline : 0);
    l.PntBitmap = StrToIntRound(b.PntBitmap);
    l.PenWidth = double(MapFunctions::StrToFloatLenient(b.PenWidth, 0));
    l.PenColor = uint32_t(StrToIntRound(b.PenColor));
    l.PenMode = uint8_t(strictInt(b.PenMode));
    l.BrushColor = uint32_t(StrToIntRound(b.BrushColor));
    l.ViewPoints = b.ViewPoints;
    l.ViewNameObj = b.ViewNameObj;
    l.ViewShadow = b.ViewShadow;
    l.ViewFieldName = cut(b.ViewFieldName);
    l.ForAllObjects = b.ForAllObjects;
    // Read looks at ViewInScale only, so a ScaleView that differed from it is brought into line
    // here.
    l.ScaleView = b.ViewInScale;
    l.ViewInScale = b.ViewInScale;
    l.ScaleMin = StrToIntRound(b.ScaleMin);
    l.ScaleMax = StrToIntRound(b.ScaleMax);
    l.FieldNameObject = cut(b.FieldNameObject);
    l.FieldNameStreet = cut(b.FieldNameStreet);
    l.FieldNameHouse = cut(b.FieldNameHouse);
    if (b.ObjType >= 1 && b.ObjType <= 7)
        l.ObjType = uint8_t(b.ObjType);
    // The one write to the caller's layer, reached only when every box has been converted.
    layer = std::move(l);
}

bool DatabaseLayer(const MapTypes::TMapLayer& layer) {
    // Kinds 6 and 7 count as database layers too, although RegisterFields has no field list for
    // them.
    return layer.MapType >= 2 && layer.MapType <= 7;
}

QString TablePath(const MapTypes::TMapLayer& layer, const QString& folder) {
    if (layer.FileName.trimmed().isEmpty())
        return QString();
    // Only the directory of this path is used; the table's name is worked out again from the
    // layer's file name. For "Roads.v2.shp" the file looked for is "Roads.Dbf" in that directory.
    const QString dbf = ShapeFile::LayerFileNames(layer.FileName, folder).Dbf;
    QString name = layer.FileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString dir = QFileInfo(dbf).absolutePath();
    // The table is named by the file name up to its first ".".
    const QString found = ShapeFile::FindIgnoringCase(dir + QLatin1Char('/') + LayerSql::TableNameOf(name));
    // The search result is tested before it is returned, so a caller can take a non-empty path as
    // an existing file.
    return QFileInfo(found).isFile() ? found : QString();
}

QString TableStatement(const MapTypes::TMapLayer& layer) {
    // The quotes are needed because of the dot: unquoted, Roads.Dbf would be read as table Dbf of
    // database Roads.
    return QStringLiteral("Select *\nFrom \"") + LayerSql::TableNameOf(layer.FileName) + QLatin1Char('"');
}

QStringList FieldNames(const MapTypes::TMapLayer& layer, const QStringList& tableFields,
                       const std::function<QStringList(int)>& databaseFields) {
    QStringList names = tableFields;
    // An empty callback is skipped. Names found in both sources are listed twice, as nothing here
    // removes duplicates.
    if (layer.MapType >= 2 && layer.MapType <= 5 && databaseFields)
        names << databaseFields(layer.MapType);
    return names;
}

QStringList RegisterFields(int mapType) {
    // Without a data module the list is empty, and the drop-downs offer the table's own fields
    // alone.
    if (!DM1)
        return {};
    switch (mapType) {
    case 2:
    case 3:
        return namesOf(DM1->QbObject);
    case 4:
        return namesOf(DM1->TbPlan);
    case 5:
        return namesOf(DM1->TbAgro);
    default:
        return {};
    }
}

QList<int> ScaleItems() {
    return {0,     1,     50,    100,   200,   500,   1000,   2000,   5000,
            10000, 15000, 25000, 30000, 40000, 50000, 100000, 150000, 200000};
}

QList<int> FontSizeItems() {
    return {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 36, 48, 72, 100, 150, 200};
}

QList<double> LineWidthItems() {
    return {0.01, 0.05, 0.1, 0.5, 1, 2, 4, 8, 16, 24};
}

QList<std::pair<QString, int>> FillStyleItems() {
    // The order is that of the menu, not of the numbers: the third item stores 4. Take the style
    // from the pair, never from the position.
    return {{QStringLiteral("без заливки"), 1},
            {QStringLiteral("сплошная заливка"), 0},
            {QStringLiteral("наклонная с права - на лево"), 4},
            {QStringLiteral("наклонная с лева - на право"), 5},
            {QStringLiteral("клетка"), 6},
            {QStringLiteral("клетка наклонная"), 7},
            {QStringLiteral("горизонтальные линии"), 2},
            {QStringLiteral("вертикальные линии"), 3},
            {QStringLiteral("многолетние насаждения"), 8},
            {QStringLiteral("сады цитрусовые"), 9},
            {QStringLiteral("растительность высокорослая"), 10},
            {QStringLiteral("растительность травяная"), 11},
            {QStringLiteral("растительность влаголюбивая"), 12},
            {QStringLiteral("газоны"), 13}};
}

void DrawBrushPreview(QImage& image, const QString& fillColour, uint8_t brushStyle,
                      const QColor& background) {
    image.fill(Qt::white);
    QPainter painter(&image);
    Canvas canvas(painter);
    canvas.pen = CanvasPen{Qt::white, Gdi::PS_SOLID, 0};
    canvas.brush.color = Gdi::colorFromRef(uint32_t(MapFunctions::StrToIntRound(fillColour)));
    // SetFill comes after the colour and before the test below, which depends on the style it
    // leaves in the brush.
    MapImageList::SetFill(canvas.brush, brushStyle);
    // A clear brush would leave the white of the first fill showing; painting the background
    // colour makes the picture blend into its group.
    if (canvas.brush.style == Gdi::BS_CLEAR) {
        canvas.brush.style = Gdi::BS_SOLID;
        canvas.brush.color = background;
    }
    MapVlmView view;
    view.PixelWidth = image.width();
    view.PixelHeight = image.height();
    const int w = image.width(), h = image.height();
    // The ring is closed by repeating its first point. Its right and bottom edges lie at w and h,
    // one pixel past the picture.
    view.DrawPolygonClipped(
        canvas, QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(w, h), QPoint(0, h), QPoint(0, 0)}), 0, 0);
}

void DrawLinePreview(QImage& image, const QString& lineColour, const QString& width,
                     const QString& fillColour, uint8_t penStyle, uint8_t brushStyle) {
    image.fill(Qt::white);
    QPainter painter(&image);
    Canvas canvas(painter);
    // A width of 1 gives 3 pixels and 0,1 gives 0,3, which rounds to 0.
    const int penWidth = roundInt(MapFunctions::StrToFloatLenient(width, 0) * 3);
    canvas.pen = CanvasPen{Gdi::colorFromRef(uint32_t(MapFunctions::StrToIntRound(lineColour))),
                           penStyleOf(penStyle), penWidth};
    canvas.brush.color = Gdi::colorFromRef(uint32_t(MapFunctions::StrToIntRound(fillColour)));
    MapImageList::SetFill(canvas.brush, brushStyle);
    MapVlmView view;
    view.PixelWidth = image.width();
    view.PixelHeight = image.height();
    // Dividing by 2.0L keeps the half of an odd height for the rounding instead of truncating it.
    const int y = roundInt(image.height() / 2.0L);
    // The layer's own style number goes along, not the one reduced by penStyleOf, so the view can
    // still tell the special line types apart.
    view.DrawPolylineClipped(canvas, QPolygon({QPoint(0, y), QPoint(image.width(), y)}), penStyle, penWidth);
}

} // namespace LayerSettings
