/*
 * Turns a map document into "key=value" lines with a braced block per layer and back again, and
 * loads, saves and starts documents. Reading sets the layer folder first, then decodes the bytes
 * and walks the lines once, filling the layer array and opening each layer's file as its block
 * ends; the active layer and the list are settled last. Writing builds the whole text in memory,
 * replaces the file in one step and only then renumbers the "ID" columns of editable layers'
 * tables. Reader and writer share no table of keys, so a key added to one has to be added to the
 * other. The layer folder is derived from the document's path, and relative layer names depend on
 * it.
 */
#include "map/document/MapDocumentFile.h"

#include "common/MapFunctionsSystem.h"
#include "common/MapFunctionsText.h"
#include "common/ShapeFile.h"
#include "map/document/MapDocument.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/system/CodePage.h"
#include "platform/system/DbaseTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace MapDocumentFile {

namespace {
// Holds the one probe of the process, empty until SetWriteProbe fills it; being a local static, it
// is built on first use. WriteDocument tests it before each call.
std::function<void(qint64, qint64)>& writeProbe() {
    static std::function<void(qint64, qint64)> probe;
    return probe;
}

// Longest text in characters that a layer key keeps when read; the rest is cut off. Legend values
// do not pass through this limit.
constexpr int kTextLimit = 255;
const QString kIndent = QStringLiteral("   ");

// ---- Reading values

bool flag(const QString& v) {
    // The comparison is exact, so any other spelling, "true" included, counts as false.
    return v == QLatin1String("True") || v == QLatin1String("1");
}

// Reads a real number and falls back to def when the text is no number or the result is infinite,
// not a number or too large for a double, so that no such value gets into the view or a layer.
double number(const QString& v, double def) {
    try {
        const long double x = MapFunctions::StrToFloatLenient(v, def);
        return std::isfinite(double(x)) ? double(x) : def;
    } catch (const VlmError&) {
        return def;
    }
}

// Unreadable text gives 0 instead of an error, so a damaged line costs one value and not the whole
// document. A key that is present but unreadable therefore sets its field to 0.
qint32 integer(const QString& v) {
    try {
        return MapFunctions::StrToIntRound(v);
    } catch (const VlmError&) {
        return 0;
    }
}

QString text(const QString& v) {
    return v.left(kTextLimit);
}

// The key and value of a line either side of its first "=", trimmed.
std::pair<QString, QString> split(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A line without "=" becomes a key with no value. That is how "{" and blank lines pass through
    // the readers: their keys match nothing.
    if (eq < 0)
        return {line.trimmed(), QString()};
    // Cutting at the first "=" keeps later ones in the value: "Name=a=b" gives "Name" and "a=b".
    return {line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
}

// A block ends at its closing brace. Written documents put it on a line of
// its own, so a "}" inside a name or a value never ends a block.
bool closes(const QString& line) {
    return line.trimmed().startsWith(QLatin1Char('}'));
}

// Tries the encodings in turn: a UTF-8 mark is dropped, text with bytes above 0x7F is taken as
// UTF-8 if it decodes without error, and the rest is read as code page 1251, which is what
// DocumentText writes.
QString decode(const QByteArray& bytes) {
    QByteArray b = bytes;
    // Left in place, the mark would become part of the first line's key.
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    const bool ascii = std::all_of(b.cbegin(), b.cend(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString s = utf8.decode(b);
        if (!utf8.hasError())
            return s;
    }
    // The character 0 of a point layer's symbol stays itself.
    QStringList parts;
    // The bytes are cut at each 0, converted piece by piece and joined with the character 0 again,
    // so the zeros return to their places however the converter treats them.
    for (const QByteArray& part : b.split('\0'))
        parts << CodePage::fromCp1251(part);
    return parts.join(QChar(0));
}

// Looks the key up in a table built on the first call and lets its setter store the value in the
// layer. Keys match by exact case and unknown ones are ignored, so extra lines do no harm. Colours
// come as signed numbers and are cast back to unsigned; the style keys only add bits to TextStyle,
// so the caller must clear it first.
void applyLayerKey(MapTypes::TMapLayer& l, const QString& key, const QString& v) {
    static const QHash<QString, std::function<void(MapTypes::TMapLayer&, const QString&)>> setters = {
        {QStringLiteral("FileName"), [](auto& l, const QString& v) { l.FileName = text(v); }},
        {QStringLiteral("Name"), [](auto& l, const QString& v) { l.Name = text(v); }},
        {QStringLiteral("MapType"), [](auto& l, const QString& v) { l.MapType = uint8_t(integer(v)); }},
        {QStringLiteral("ImgName"), [](auto& l, const QString& v) { l.ImgName = text(v); }},
        {QStringLiteral("ObjType"), [](auto& l, const QString& v) { l.ObjType = uint8_t(integer(v)); }},
        {QStringLiteral("MtMinX"), [](auto& l, const QString& v) { l.MtMin.X = number(v, 0); }},
        {QStringLiteral("MtMinY"), [](auto& l, const QString& v) { l.MtMin.Y = number(v, 0); }},
        {QStringLiteral("MtMaxX"), [](auto& l, const QString& v) { l.MtMax.X = number(v, 0); }},
        {QStringLiteral("MtMaxY"), [](auto& l, const QString& v) { l.MtMax.Y = number(v, 0); }},
        {QStringLiteral("CenterX"), [](auto& l, const QString& v) { l.Center.X = number(v, 0); }},
        {QStringLiteral("CenterY"), [](auto& l, const QString& v) { l.Center.Y = number(v, 0); }},
        {QStringLiteral("S"), [](auto& l, const QString& v) { l.S = number(v, 0); }},
        {QStringLiteral("P"), [](auto& l, const QString& v) { l.P = number(v, 0); }},
        {QStringLiteral("PenColor"), [](auto& l, const QString& v) { l.PenColor = uint32_t(integer(v)); }},
        {QStringLiteral("PenStyle"), [](auto& l, const QString& v) { l.PenStyle = uint8_t(integer(v)); }},
        {QStringLiteral("PenWidth"), [](auto& l, const QString& v) { l.PenWidth = number(v, 0); }},
        {QStringLiteral("PenMode"), [](auto& l, const QString& v) { l.PenMode = uint8_t(integer(v)); }},
        {QStringLiteral("PntBitmap"), [](auto& l, const QString& v) { l.PntBitmap = integer(v); }},
        {QStringLiteral("BrushColor"),
         [](auto& l, const QString& v) { l.BrushColor = uint32_t(integer(v)); }},
        {QStringLiteral("BrushStyle"), [](auto& l, const QString& v) { l.BrushStyle = uint8_t(integer(v)); }},
        {QStringLiteral("FontName"), [](auto& l, const QString& v) { l.Font.FontName = text(v); }},
        {QStringLiteral("FontSize"), [](auto& l, const QString& v) { l.Font.FontSize = integer(v); }},
        {QStringLiteral("TextRotate"), [](auto& l, const QString& v) { l.Font.TextRotate = number(v, 0); }},
        {QStringLiteral("TextScale"), [](auto& l, const QString& v) { l.Font.TextScale = integer(v); }},
        {QStringLiteral("TextColor"),
         [](auto& l, const QString& v) { l.Font.TextColor = uint32_t(integer(v)); }},
        {QStringLiteral("TextStyleBold"),
         [](auto& l, const QString& v) { l.Font.TextStyle |= flag(v) ? MapTypes::TextBold : 0; }},
        {QStringLiteral("TextStyleItalic"),
         [](auto& l, const QString& v) { l.Font.TextStyle |= flag(v) ? MapTypes::TextItalic : 0; }},
        {QStringLiteral("TextStyleUnderline"),
         [](auto& l, const QString& v) { l.Font.TextStyle |= flag(v) ? MapTypes::TextUnderline : 0; }},
        {QStringLiteral("TextSymbol"),
         [](auto& l, const QString& v) {
             // Guards at(0) against an empty text; a blank value leaves the symbol as it was.
             if (!v.trimmed().isEmpty())
                 l.Font.TextSymbol = v.at(0);
         }},
        {QStringLiteral("ScaleMin"), [](auto& l, const QString& v) { l.ScaleMin = integer(v); }},
        {QStringLiteral("ScaleMax"), [](auto& l, const QString& v) { l.ScaleMax = integer(v); }},
        {QStringLiteral("ScaleView"), [](auto& l, const QString& v) { l.ScaleView = flag(v); }},
        {QStringLiteral("ViewPoints"), [](auto& l, const QString& v) { l.ViewPoints = flag(v); }},
        {QStringLiteral("XError"), [](auto& l, const QString& v) { l.XError = number(v, 0); }},
        {QStringLiteral("YError"), [](auto& l, const QString& v) { l.YError = number(v, 0); }},
        {QStringLiteral("PsToPtX"), [](auto& l, const QString& v) { l.PsToPtX = number(v, 0); }},
        {QStringLiteral("PsToPtY"), [](auto& l, const QString& v) { l.PsToPtY = number(v, 0); }},
        {QStringLiteral("RCenterX"), [](auto& l, const QString& v) { l.RCenterX = number(v, 0); }},
        {QStringLiteral("RCenterY"), [](auto& l, const QString& v) { l.RCenterY = number(v, 0); }},
        {QStringLiteral("Visible"), [](auto& l, const QString& v) { l.Visible = flag(v); }},
        {QStringLiteral("Snap"), [](auto& l, const QString& v) { l.Snap = flag(v); }},
        {QStringLiteral("Edited"), [](auto& l, const QString& v) { l.Edited = flag(v); }},
        {QStringLiteral("ForAllObjects"), [](auto& l, const QString& v) { l.ForAllObjects = flag(v); }},
        {QStringLiteral("ViewInScale"), [](auto& l, const QString& v) { l.ViewInScale = flag(v); }},
        {QStringLiteral("ViewNameObj"), [](auto& l, const QString& v) { l.ViewNameObj = flag(v); }},
        {QStringLiteral("ViewShadow"), [](auto& l, const QString& v) { l.ViewShadow = flag(v); }},
        {QStringLiteral("ViewFieldName"), [](auto& l, const QString& v) { l.ViewFieldName = text(v); }},
        {QStringLiteral("FieldNameObject"), [](auto& l, const QString& v) { l.FieldNameObject = text(v); }},
        {QStringLiteral("FieldNameStreet"), [](auto& l, const QString& v) { l.FieldNameStreet = text(v); }},
        {QStringLiteral("FieldNameHouse"), [](auto& l, const QString& v) { l.FieldNameHouse = text(v); }},
        {QStringLiteral("TypeLegend"), [](auto& l, const QString& v) { l.TypeLegend = integer(v); }},
        {QStringLiteral("FieldNameLegend"), [](auto& l, const QString& v) { l.FieldNameLegend = text(v); }},
    };
    const auto it = setters.constFind(key);
    if (it != setters.constEnd())
        it.value()(l, v);
}

// ---- Writing values

QString num(double v) {
    return MapFunctions::FloatToStrDot(v);
}

QString boolText(bool v) {
    return MapFunctions::BoolToText(v);
}

// A text on one line: line breaks would end its line early.
QString oneLine(const QString& v) {
    QString s = v;
    // A CR LF pair becomes two spaces, so the text keeps its length.
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Appends the lines between a layer's braces, the legend's nested blocks last. The caller passes a
// copy whose Number and FileName are already those to be written. Texts go through oneLine because
// the reader works line by line.
void writeLayer(QStringList& out, const MapTypes::TMapLayer& l) {
    auto key = [&out](const char* k, const QString& v) {
        out << kIndent + QString::fromLatin1(k) + QLatin1Char('=') + v;
    };
    key("FileName", oneLine(l.FileName));
    key("Number", QString::number(l.Number));
    key("Name", oneLine(l.Name));
    key("MapType", QString::number(l.MapType));
    key("ImgName", oneLine(l.ImgName));
    key("ObjType", QString::number(l.ObjType));
    key("MtMinX", num(l.MtMin.X));
    key("MtMinY", num(l.MtMin.Y));
    key("MtMaxX", num(l.MtMax.X));
    key("MtMaxY", num(l.MtMax.Y));
    key("CenterX", num(l.Center.X));
    key("CenterY", num(l.Center.Y));
    key("S", num(l.S));
    key("P", num(l.P));
    // Colours are written as signed 32-bit numbers because the reader's integer() returns that
    // type: 0x80000005 goes out as -2147483643 and the cast on reading restores it.
    key("PenColor", QString::number(qint32(l.PenColor)));
    key("PenStyle", QString::number(l.PenStyle));
    key("PenWidth", num(l.PenWidth));
    key("PenMode", QString::number(l.PenMode));
    key("PntBitmap", QString::number(l.PntBitmap));
    key("BrushColor", QString::number(qint32(l.BrushColor)));
    key("BrushStyle", QString::number(l.BrushStyle));
    key("FontName", oneLine(l.Font.FontName));
    key("FontSize", QString::number(l.Font.FontSize));
    key("TextRotate", num(l.Font.TextRotate));
    key("TextScale", QString::number(l.Font.TextScale));
    key("TextColor", QString::number(qint32(l.Font.TextColor)));
    key("TextStyleBold", boolText(l.Font.TextStyle & MapTypes::TextBold));
    key("TextStyleItalic", boolText(l.Font.TextStyle & MapTypes::TextItalic));
    key("TextStyleUnderline", boolText(l.Font.TextStyle & MapTypes::TextUnderline));
    // One character, the character 0 included.
    key("TextSymbol", QString(l.Font.TextSymbol));
    key("ScaleMin", QString::number(l.ScaleMin));
    key("ScaleMax", QString::number(l.ScaleMax));
    key("ScaleView", boolText(l.ScaleView));
    key("ViewPoints", boolText(l.ViewPoints));
    // The layer's box a second time under other keys; applyLayerKey has no setters for these four
    // and takes the box from the "Mt" keys.
    key("PtMinX", num(l.MtMin.X));
    key("PtMinY", num(l.MtMin.Y));
    key("PtMaxX", num(l.MtMax.X));
    key("PtMaxY", num(l.MtMax.Y));
    key("XError", num(l.XError));
    key("YError", num(l.YError));
    key("PsToPtX", num(l.PsToPtX));
    key("PsToPtY", num(l.PsToPtY));
    key("RCenterX", num(l.RCenterX));
    key("RCenterY", num(l.RCenterY));
    key("Visible", boolText(l.Visible));
    key("Snap", boolText(l.Snap));
    key("Edited", boolText(l.Edited));
    key("ForAllObjects", boolText(l.ForAllObjects));
    key("ViewInScale", boolText(l.ViewInScale));
    key("ViewNameObj", boolText(l.ViewNameObj));
    key("ViewShadow", boolText(l.ViewShadow));
    key("ViewFieldName", oneLine(l.ViewFieldName));
    key("FieldNameObject", oneLine(l.FieldNameObject));
    key("FieldNameStreet", oneLine(l.FieldNameStreet));
    key("FieldNameHouse", oneLine(l.FieldNameHouse));
    key("TypeLegend", QString::number(l.TypeLegend));
    key("FieldNameLegend", oneLine(l.FieldNameLegend));
    if (!l.Legend.isEmpty()) {
        out << QStringLiteral(" ");
        for (int j = 0; j < l.Legend.size(); ++j) {
            // The number after "Legend=" counts from 1 but is not used on reading: entries are
            // appended in the order of their blocks, so this order is what is kept.
            const MapTypes::TLegend& e = l.Legend[j];
            out << kIndent + QStringLiteral("Legend=") + QString::number(j + 1) << kIndent + QLatin1Char('{')
                << kIndent + kIndent + QStringLiteral("ObjType=") + QString::number(e.ObjType)
                << kIndent + kIndent + QStringLiteral("Values=") + oneLine(e.Values)
                << kIndent + kIndent + QStringLiteral("Number=") + QString::number(e.Number)
                << kIndent + QLatin1Char('}') << QStringLiteral(" ");
        }
    }
}

// A layer's file as written: relative to the written document's layer
// folder when inside it, else the full path, so that the document finds its
// layers also when it is saved elsewhere.
QString layerName(const MapDocument& doc, const QString& name, const QString& targetFolder) {
    QString n = name.trimmed();
    if (n.isEmpty())
        return name;
    // Backslashes become slashes so that the path functions see the folders in a stored Windows
    // name on every platform.
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The name is resolved against the folder the document uses now, not the one it is being
    // written for; an absolute name stays as it is.
    const QString file = QDir::cleanPath(QDir(doc.LayerFolder).absoluteFilePath(n));
    const QString relative = QDir(targetFolder).relativeFilePath(file);
    // With the file C:/maps/plan/roads.shp, the target C:/maps/plan gives "roads.shp", while
    // C:/maps/other gives "../plan/roads.shp" and so the full path. The second test covers another
    // drive, where no relative path exists.
    if (relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
        return file;
    return relative;
}

// The table of a layer, when it lies inside the folder (links resolved).
QString tableInside(const MapDocument& doc, const MapTypes::TMapLayer& l, const QString& folder) {
    const QString dbf = ShapeFile::LayerFileNames(l.FileName, doc.LayerFolder).Dbf;
    const QFileInfo fi(dbf);
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The added "/" keeps a sibling such as "plan2" from passing as inside "plan". An empty root,
    // from a folder that does not exist, must be refused first: the prefix would shrink to "/" and
    // match any path that starts with it.
    if (!fi.isFile() || root.isEmpty() || !fi.canonicalFilePath().startsWith(root + QLatin1Char('/')))
        return QString();
    return dbf;
}

// Makes the "ID" field of each row equal the row's number, counted from 1, in the table of an
// editable layer. True only when the table was rewritten; a bad index, a layer that does not
// qualify, a missing field or a table already in order gives False. Errors from the table go to
// the caller.
bool renumber(MapDocument& doc, int layer, const QString& folder) {
    if (layer < 0 || layer >= doc.View.Project.Layers.size())
        return false;
    const MapTypes::TMapLayer& l = doc.View.Project.Layers[layer];
    if (!l.Edited || l.FileName.trimmed().isEmpty())
        return false;
    // Only a table of the document's own folder: a document from elsewhere
    // never rewrites a table outside it.
    const QString dbf = tableInside(doc, l, folder);
    if (dbf.isEmpty())
        return false;
    DbaseEditor table(dbf);
    const int id = table.FieldIndex(QStringLiteral("ID"));
    if (id < 0)
        return false;
    std::vector<quint32> differ;
    for (quint32 r = 1; r <= table.RecordCount(); ++r) {
        bool ok = false;
        // A decimal comma is accepted and the comparison is by value, so "7,0" in row 7 is left
        // alone; a blank or unreadable value counts as different.
        const double v =
            table.Value(r, id).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || v != double(r))
            differ.push_back(r);
    }
    // With nothing to change the table is not saved, so its file stays untouched.
    if (differ.empty())
        return false;
    for (quint32 r : differ)
        table.SetValue(r, id, QString::number(r));
    table.Save(dbf);
    return true;
}

// The written order: each list entry whose layer lies in the array.
std::vector<int> writtenLayers(const MapDocument& doc) {
    std::vector<int> layers;
    // An entry whose index lies outside the array yields -1, which the users of this order test
    // for and skip.
    for (const TLayerEntry& e : doc.ListLayers)
        layers.push_back(e.Layer() >= 0 && e.Layer() < doc.View.Project.Layers.size() ? e.Layer() : -1);
    return layers;
}
} // namespace

QString RegistryKey() {
    return QStringLiteral("\\SOFTWARE\\Velmora 6");
}

// Gives the folder beside the document named by the part of its file name before the first dot:
// "C:/maps/plan.old.txt" gives "C:/maps/plan". Reading and writing both use it, so they agree on
// where relative layer names start.
QString LayerFolderOf(const QString& path) {
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return QDir(fi.absolutePath()).filePath(dot < 0 ? name : name.left(dot));
}

// Builds the complete file content without changing the document. Layer names are made relative to
// targetFolder, or to the document's own layer folder when that is empty. LayersCount has to come
// before the first layer block, because ParseDocument sizes its array from it.
QByteArray DocumentText(const MapDocument& doc, const QString& targetFolder) {
    const MapVlmView& v = doc.View;
    QStringList out;
    out << QStringLiteral("!Plotvue v.") + QLatin1String(VersionText) << QString();
    // These names must match kPanels in ParseDocument.
    const std::pair<const char*, bool> panels[] = {
        {"ZoomPanel", v.ZoomPanel},   {"PickPanel", v.PickPanel},
        {"PointPanel", v.PointPanel}, {"MarkPanel", v.MarkPanel},
        {"TextPanel", v.TextPanel},   {"SymbolPanel", v.SymbolPanel},
        {"MapPanel", v.MapPanel},     {"InformPanel", v.InformPanel},
        {"ShowMarks", v.ShowMarks},   {"ShowNamePoints", v.ShowNamePoints},
    };
    for (const auto& [k, on] : panels)
        out << QString::fromLatin1(k) + QLatin1Char('=') + boolText(on);
    out << QStringLiteral("X=") + num(v.CentreX) << QStringLiteral("Y=") + num(v.CentreY);
    // The file holds the scale's denominator and the view holds 100000 divided by it: a view scale
    // of 200 is written as 500. Zero, meaning no scale, is written as 0 to avoid the division.
    out << QStringLiteral("Scale=") + (v.Scale == 0 ? QStringLiteral("0") : num(100000.0 / v.Scale));
    const std::vector<int> layers = writtenLayers(doc);
    // The active layer by the place it is written at, which is its index
    // when the document is read again.
    if (doc.LVLayer)
        for (size_t i = 0; i < layers.size(); ++i)
            if (layers[i] >= 0 && layers[i] == doc.LVLayer->Layer())
                out << QStringLiteral("ActiveLayer=") + QString::number(i);
    out << QStringLiteral("LayersCount=") + QString::number(doc.ListLayers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] < 0)
            continue;
        out << QString() << QStringLiteral("Layer=") + QString::number(i + 1) << QStringLiteral("{");
        // A copy, so that the new number and file name reach only the text and not the open
        // document.
        MapTypes::TMapLayer l = doc.View.Project.Layers[layers[i]];
        l.Number = int(i);
        l.FileName = layerName(doc, l.FileName, targetFolder.isEmpty() ? doc.LayerFolder : targetFolder);
        writeLayer(out, l);
        out << QStringLiteral("}");
    }
    QByteArray bytes;
    // Each line ends in CR LF, the last included.
    for (const QString& line : out)
        bytes += CodePage::toCp1251(line) + "\r\n";
    return bytes;
}

// Empties the document and fills it from the bytes in one pass over the lines. LayerFolder must be
// set beforehand, since the layer files are opened during the pass and relative names resolve
// against it. DocumentPath is left to the caller.
void ParseDocument(MapDocument& doc, const QByteArray& bytes) {
    auto& layers = doc.View.Project.Layers;
    layers.clear();
    doc.Closed.clear();
    doc.View.Project.ActiveLayer = 0;
    doc.View.ResetExtents();
    doc.Selection.clear();
    doc.RebuildLayerList();
    doc.ShowActiveLayer(-1);

    QStringList lines = decode(bytes).split(QLatin1Char('\n'));
    // Splitting at LF and dropping a trailing CR accepts files with either kind of line end.
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // Every layer of a document has its block, which starts with a "Layer="
    // line: a count beyond the blocks the file can hold is no real count.
    int maxLayers = 0;
    // Adds 1 for each line whose key is "Layer". With three such lines a "LayersCount=1000000"
    // makes three layers, not a million.
    for (const QString& l : lines)
        maxLayers += split(l).first == QLatin1String("Layer");
    int active = 0;
    const qsizetype n = lines.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Reports on lines whose index is a multiple of 256. The loops below run through a block's
        // lines themselves, so an index inside a block is passed over.
        if (doc.DrawProgress && i % 256 == 0)
            doc.DrawProgress(0, double(i) / double(n));
        const auto [key, value] = split(lines[i]);
        if (key == QLatin1String("Layer")) {
            const int k = integer(value);
            // Blocks are numbered from 1 and the array from 0. The number must fit the array as
            // LayersCount has sized it by now.
            if (k >= 1 && k <= layers.size()) {
                MapTypes::TMapLayer& l = layers[k - 1];
                // The style setters can only add bits, so any default style must go before the
                // block is read.
                l.Font.TextStyle = 0;
                l.Number = k - 1;
                for (++i; i < n && !closes(lines[i]); ++i) {
                    const auto [lk, lv] = split(lines[i]);
                    if (lk == QLatin1String("Legend")) {
                        MapTypes::TLegend e;
                        // This loop takes the legend's own closing brace, so the outer loop does
                        // not mistake it for the end of the layer.
                        for (++i; i < n && !closes(lines[i]); ++i) {
                            const auto [ek, ev] = split(lines[i]);
                            if (ek == QLatin1String("ObjType"))
                                e.ObjType = uint8_t(integer(ev));
                            else if (ek == QLatin1String("Values"))
                                e.Values = ev;
                            else if (ek == QLatin1String("Number"))
                                e.Number = integer(ev);
                        }
                        l.Legend.append(e);
                        if (i >= n)
                            break;
                    } else if (lk != QLatin1String("Number")) {
                        // The file's "Number" is passed over because the layer's place in the
                        // array has already set it.
                        applyLayerKey(l, lk, lv);
                    }
                }
                try {
                    // Opened only after the whole block is read, when the file name and settings
                    // are known. The flag False marks a layer from a document, not a new one with
                    // default settings.
                    doc.OpenLayerFile(l.FileName, k - 1, false);
                } catch (const VlmError& e) {
                    // A damaged layer file: the layer stays, without objects.
                    layers[k - 1].Objects.clear();
                    layers[k - 1].BlockBoxes.clear();
                    Prompt::error(e.message());
                }
                // i stands on the block's closing brace here, and the loop's own step moves past
                // it.
                continue;
            }
        }
        static const char* const kPanels[] = {"ZoomPanel", "PickPanel",     "PointPanel", "MarkPanel",
                                              "TextPanel", "SymbolPanel",   "MapPanel",   "InformPanel",
                                              "ShowMarks", "ShowNamePoints"};
        // Paired with kPanels by position: a new flag needs an entry at the same place in both
        // arrays and a higher limit in the loop below.
        bool* const panelFlags[] = {&doc.View.ZoomPanel,     &doc.View.PickPanel,   &doc.View.PointPanel,
                                    &doc.View.MarkPanel,     &doc.View.TextPanel,   &doc.View.SymbolPanel,
                                    &doc.View.MapPanel,      &doc.View.InformPanel, &doc.View.ShowMarks,
                                    &doc.View.ShowNamePoints};
        bool done = false;
        for (int p = 0; p < 10 && !done; ++p)
            if (key == QLatin1String(kPanels[p])) {
                *panelFlags[p] = flag(value);
                done = true;
            }
        if (done)
            continue;
        if (key == QLatin1String("Scale")) {
            const double d = number(value, 1);
            // The reverse of the writing: 500 gives 200. Zero or a negative denominator gives no
            // scale, as does one so small that the quotient overflows.
            const double s = d > 0 ? 100000.0 / d : 0;
            doc.View.Scale = std::isfinite(s) ? s : 0;
        } else if (key == QLatin1String("ActiveLayer")) {
            // Only remembered here: DocumentText writes this line before LayersCount, so its range
            // cannot be checked until the pass is over.
            active = integer(value);
        } else if (key == QLatin1String("LayersCount")) {
            // A negative or unreadable count gives no layers.
            layers.resize(std::clamp(integer(value), 0, maxLayers));
            // Closed runs parallel to the layer array; the added entries are false, so the layers
            // start open.
            doc.Closed.resize(layers.size());
        } else {
            if (lines[i].contains(QLatin1String("X=")))
                doc.View.CentreX = number(value, 1);
            if (lines[i].contains(QLatin1String("Y=")))
                doc.View.CentreY = number(value, 1);
        }
    }
    if (active < 0 || active >= layers.size())
        active = 0;
    doc.View.Project.ActiveLayer = active;
    doc.RebuildLayerList();
    // The list follows the array after a read: the active layer's entry is
    // at its index.
    if (doc.HasLayers())
        doc.ShowActiveLayer(active);
    // Set again so that the index read from the file stands whatever the list calls above did to
    // it.
    doc.View.Project.ActiveLayer = active;
    if (doc.DrawProgress)
        doc.DrawProgress(0, 0);
}

// Loads the document at path and returns 1, or 0 when there is no such file. The layer folder is
// created first, even in that case. A failure to make the folder or open the file throws before
// the document is touched, so the one already open stays as it was.
int ReadDocument(MapDocument& doc, const QString& path) {
    const QString folder = LayerFolderOf(path);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw VlmError(QStringLiteral("Невозможно создать папку") + QDir::toNativeSeparators(folder));
    if (!QFileInfo(path).isFile())
        return 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    // Must precede ParseDocument, which opens the layers through this folder.
    doc.LayerFolder = folder;
    doc.DocumentPath = QFileInfo(path).absoluteFilePath();
    ParseDocument(doc, bytes);
    // Reached only when parsing did not throw, so a document that failed to load is not remembered
    // as the last one.
    SaveLastDocument(doc);
    return 1;
}

// Writes the document to path and then brings the "ID" columns into order. QSaveFile collects the
// data in a temporary file and replaces the target on commit, so a throw before that leaves the
// old file intact. The document's own path and layer folder are not changed here.
void WriteDocument(MapDocument& doc, const QString& path) {
    const QString folder = LayerFolderOf(path);
    const QByteArray bytes = DocumentText(doc, folder);
    QSaveFile f(path);
    auto fail = [&path](const QString& why) {
        throw VlmError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, why));
    };
    if (!f.open(QIODevice::WriteOnly))
        fail(f.errorString());
    // Pieces of 65536 bytes let the probe follow the progress: 150000 bytes give calls at 65536,
    // 131072 and 150000.
    constexpr qint64 chunk = 1 << 16;
    for (qint64 at = 0; at < bytes.size(); at += chunk) {
        const qint64 len = std::min(chunk, bytes.size() - at);
        if (f.write(bytes.constData() + at, len) != len)
            fail(f.errorString());
        if (writeProbe())
            writeProbe()(at + len, bytes.size());
    }
    // Errors can still surface here, so the tables are renumbered only after the commit has
    // succeeded.
    if (!f.commit())
        fail(f.errorString());
    // The document is saved: a table that cannot be renumbered is told,
    // and the other tables are still renumbered.
    for (int layer : writtenLayers(doc)) {
        if (layer < 0)
            continue;
        try {
            // The folder is that of the written path, so saving to another place leaves tables
            // outside that place's folder alone.
            renumber(doc, layer, folder);
        } catch (const VlmError& e) {
            Prompt::error(e.message());
        }
    }
}

// Renumbers a single layer against the document's present layer folder. Unlike in WriteDocument, a
// table error is not shown here but reaches the caller as an exception.
bool RenumberLayerIds(MapDocument& doc, int layer) {
    return renumber(doc, layer, doc.LayerFolder);
}

// Leaves an empty document with no path, which marks it as new. Until it has a path its layer
// folder is the "TempDir" from the registry, or the working folder when none is set.
void NewDocument(MapDocument& doc) {
    doc.View.Project.Layers.clear();
    doc.Closed.clear();
    doc.View.Project.ActiveLayer = 0;
    doc.View.ResetExtents();
    doc.Selection.clear();
    const QString temp = MapFunctions::RegReadString(RegistryKey(), QStringLiteral("TempDir"), QString());
    doc.LayerFolder = temp.isEmpty() ? doc.WorkFolder : temp;
    doc.DocumentPath.clear();
    doc.RebuildLayerList();
    doc.ShowActiveLayer(-1);
}

// Stores the path as it stands; a new document stores an empty one.
void SaveLastDocument(const MapDocument& doc) {
    MapFunctions::RegWriteString(RegistryKey(), QLatin1String(LastDocumentValue), doc.DocumentPath);
}

// Gives an empty text when nothing is stored.
QString LastDocument() {
    return MapFunctions::RegReadString(RegistryKey(), QLatin1String(LastDocumentValue), QString());
}

// Replaces the current probe; an empty function switches it off. It receives the bytes written so
// far and the total, and it runs before the commit, so an exception thrown from it leaves the old
// file in place.
void SetWriteProbe(std::function<void(qint64, qint64)> probe) {
    writeProbe() = std::move(probe);
}

} // namespace MapDocumentFile
