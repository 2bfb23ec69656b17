/*
 * Keeps the layers of a map, the panel list that orders them and the view onto the ground. A layer
 * is known by its index in View.Project.Layers; closing one only marks it in the parallel list
 * Closed, so the other indexes stay valid. ListLayers holds the panel's rows and LVLayer a copy of
 * the active row, which has to be refreshed whenever that row changes. The zoom and pan methods
 * change View's centre and scale and then call Redraw. SetupView has to run before them, because
 * it sets the view's size and the units per pixel they calculate with.
 */
#include "map/document/MapDocument.h"
#include "map/document/MapRounding.h"

#include "common/MapCode.h"
#include "common/MapFunctionsText.h"
#include "common/ShapeFile.h"
#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"
#include "platform/system/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
using MapRounding::roundInt;

} // namespace

void MapDocument::DefaultLayerSettings(MapTypes::TMapLayer& l, bool fileLayer) {
    l.PenColor = 0;
    l.PenStyle = 1;
    l.PenWidth = 0.01;
    l.PenMode = 4;
    l.PntBitmap = 0;
    l.TypeLegend = 0;
    l.BrushColor = 16777215;
    l.BrushStyle = 1;
    l.Font.FontName = QStringLiteral("Arial CYR");
    l.Font.FontSize = 12;
    l.Visible = true;
    l.Snap = true;
    l.ForAllObjects = true;
    l.ViewShadow = false;
    // Layers read from files start out editable, others do not.
    l.Edited = fileLayer;
}

namespace {

// The name up to its first "." with a new extension.
QString withExtension(const QString& name, const QString& ext) {
    // The dot is looked for only after the last separator, so dots in folder names survive:
    // "C:/a.b/roads.old.shp" with ".dbf" becomes "C:/a.b/roads.dbf". Without a separator the
    // search starts at 0, and an empty ext just strips the extension.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = name.indexOf(QLatin1Char('.'), slash + 1);
    return (dot < 0 ? name : name.left(dot)) + ext;
}

} // namespace

MapDocument::MapDocument() {
    Decode = [](double value, int axis) { return MapCode::DecodeCoordinate(axis, value); };
    View.ObjectsPerBlock = BlockSize;
    // The callback captures this, so it is valid only while the document stays at the same
    // address.
    DrawImageObject = [this](Canvas& c, const QString& name, int rop, int w, int h,
                             const MapTypes::TMapBox& box) { DrawPicture(c, name, rop, w, h, box); };
    LayerFolder = QDir::currentPath();
    WorkFolder = QDir::currentPath();
}

MapDocument::~MapDocument() = default;

QString MapDocument::layerPath(const QString& name) const {
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty name stays empty; joined to LayerFolder it would turn into the folder itself.
    if (n.isEmpty() || QFileInfo(n).isAbsolute())
        return n;
    return QDir(LayerFolder).filePath(n);
}

// ---- Layers

bool MapDocument::OpenLayerFile(const QString& FileName, int LayerIndex, bool New) {
    auto& layers = View.Project.Layers;
    // A new layer is appended first and then read through the same path as an existing one; the
    // LayerIndex passed in is replaced by the new position.
    if (New) {
        MapTypes::TMapLayer l;
        DefaultLayerSettings(l, true);
        l.FileName = withExtension(FileName, QStringLiteral(".Shp"));
        l.Number = int(layers.size());
        // The caption is the lower-cased file name with its own extension: "C:\Maps\Roads.SHP"
        // gives "roads.shp".
        QString name = FileName.toLower();
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        l.Name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
        l.MapType = 1;
        l.ObjType = 2;
        layers.append(l);
        // Closed has to keep the same length as Layers; the added entry is false, meaning open.
        Closed.resize(layers.size());
        LayerIndex = int(layers.size() - 1);
        View.Project.ActiveLayer = LayerIndex;
    }
    if (LayerIndex < 0 || LayerIndex >= layers.size())
        return false;
    MapTypes::TMapLayer& l = layers[LayerIndex];
    // Only layers of MapType 1 are read from shape files.
    if (l.MapType != 1)
        return false;
    const ShapeFile::LayerFiles files = ShapeFile::LayerFileNames(l.FileName, LayerFolder);
    // Cleared before the files are checked, so a failed open leaves no objects from an earlier
    // read behind.
    l.Objects.clear();
    l.BlockBoxes.clear();
    if (!QFileInfo(files.Shp).isFile() || !QFileInfo(files.Shx).isFile()) {
        Prompt::error(QStringLiteral("Ошибка открытия слоя ") + l.FileName + QStringLiteral(" !"));
        return false;
    }
    return ReadLayerIndex(LayerIndex);
}

// Makes a layer by copying the three template files for the shape type under the new name and
// opening the copy. A refusal to overwrite or a missing template returns false, while a copy that
// fails throws VlmError.
bool MapDocument::NewLayerFromTemplate(int ShapeType, const QString& NewName) {
    const char* kind = ShapeType == 1   ? "point"
                       : ShapeType == 3 ? "polyline"
                       : ShapeType == 5 ? "polygon"
                                        : "image";
    const QString base = withExtension(NewName, QString());
    const QString exts[3] = {QStringLiteral(".shp"), QStringLiteral(".shx"), QStringLiteral(".dbf")};
    bool present = false;
    for (const QString& e : exts)
        present = present || QFileInfo::exists(base + e);
    if (present && !Prompt::yesNo(QStringLiteral("Файл(ы) ") + base +
                                  QStringLiteral(".shp(shx,dbf) уже присутствуют в папке !\nПерезаписать "
                                                 "существующие файлы ?")))
        return false;
    const QString templ = templateBase(QLatin1String(kind));
    // All three templates are checked before the first existing file is removed, so a missing
    // template costs the user nothing.
    for (const QString& e : exts)
        if (!QFileInfo(templ + e).isFile()) {
            Prompt::error(QStringLiteral("Не найден файл(ы) шаблона ") + templ +
                          QStringLiteral(".shp(shx,dbf)"));
            return false;
        }
    for (const QString& e : exts) {
        // QFile::copy does not overwrite, so the old file has to go first.
        QFile::remove(base + e);
        if (!QFile::copy(templ + e, base + e))
            throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(base + e));
        // The copy takes over the template's permissions; a read-only template would otherwise
        // give a layer that cannot be written.
        QFile(base + e).setPermissions(QFile(base + e).permissions() | QFileDevice::WriteOwner);
    }
    const bool opened = OpenLayerFile(base + exts[0], -1, true);
    RebuildLayerList();
    // The new layer has the highest index and was not listed yet, so the rebuild has put it last.
    ShowActiveLayer(int(ListLayers.size() - 1));
    return opened;
}

// A template in the work folder wins over the installed one. When neither exists the work folder's
// path is returned, and the caller's error message then names that place.
QString MapDocument::templateBase(const QString& kind) const {
    const QString own = QDir(WorkFolder).filePath(QStringLiteral("Default/") + kind);
    if (QFileInfo(own + QStringLiteral(".shp")).isFile())
        return own;
    const QString installed = AppPaths::locate(QStringLiteral("Default/") + kind + QStringLiteral(".shp"));
    // Drops the four characters of ".shp", as callers add the extensions themselves.
    return QFileInfo(installed).isFile() ? installed.chopped(4) : own;
}

void MapDocument::CloseActiveLayer() {
    const int active = ActiveLayer();
    if (active < 0)
        return;
    // Has to be set before RebuildLayerList runs, which would otherwise append the layer again as
    // one missing from the list.
    Closed[active] = true;
    int position = -1;
    for (int i = 0; i < ListLayers.size(); ++i)
        if (ListLayers[i].Layer() == active)
            position = i;
    if (position >= 0)
        ListLayers.remove(position);
    // The entry that takes the removed one's place, else the last.
    const int next = std::min(position, int(ListLayers.size()) - 1);
    // Example: closing the last of three rows gives min(2, 1) = 1, the new last row; closing the
    // first gives 0, the row that moved up. Closing the only row gives -1, and no layer is active
    // any more.
    RebuildLayerList();
    if (next >= 0) {
        ShowActiveLayer(next);
        View.Project.ActiveLayer = ListLayers[next].Layer();
    } else {
        LVLayer.reset();
    }
}

// The index of the active layer, or -1 when no row is active, its index is out of range or the
// layer is closed. Closed.value gives false past the end, so a layer that Closed does not cover
// yet counts as open.
int MapDocument::ActiveLayer() const {
    if (!LVLayer)
        return -1;
    const int l = LVLayer->Layer();
    return l >= 0 && l < View.Project.Layers.size() && !Closed.value(l) ? l : -1;
}

bool MapDocument::ActiveEditable() const {
    // The first test also guarantees that LVLayer is set before it is read. Image 79 is the row's
    // mark for an editable layer.
    return ActiveLayer() >= 0 && LVLayer->SubImages[2] == 79;
}

std::vector<int> MapDocument::LayerOrder() const {
    std::vector<int> order;
    for (const TLayerEntry& e : ListLayers)
        order.push_back(e.Layer());
    return order;
}

bool MapDocument::HasLayers() const {
    for (int i = 0; i < View.Project.Layers.size(); ++i)
        if (!Closed.value(i))
            return true;
    return false;
}

void MapDocument::RebuildLayerList() {
    // Keeps the list's order for the layers it holds; new layers follow.
    const std::vector<int> old = LayerOrder();
    // Sized first, because the loops below index Closed directly.
    Closed.resize(View.Project.Layers.size());
    std::vector<int> order;
    for (int l : old)
        if (l >= 0 && l < View.Project.Layers.size() && !Closed[l])
            order.push_back(l);
    // Example: with layers 0 to 3, rows 2, 1, 0 and layer 1 closed, the first loop keeps 2, 0 and
    // this one adds 3.
    for (int l = 0; l < View.Project.Layers.size(); ++l)
        if (!Closed[l] && std::find(order.begin(), order.end(), l) == order.end())
            order.push_back(l);
    ListLayers.resize(qsizetype(order.size()));
    for (int i = 0; i < int(order.size()); ++i)
        RefreshLayerListItem(i, order[size_t(i)]);
}

void MapDocument::RefreshLayerListItem(int Position, int Layer) {
    if (Position < 0 || Position >= ListLayers.size() || Layer < 0 || Layer >= View.Project.Layers.size())
        return;
    const MapTypes::TMapLayer& l = View.Project.Layers[Layer];
    TLayerEntry& e = ListLayers[Position];
    e.Caption = l.Name;
    // The first three values are the on or off pictures for visible, snap and edited; the fourth
    // carries the layer's index, which ties the row to its layer after rows are moved.
    e.SubImages = {l.Visible ? 75 : 76, l.Snap ? 77 : 78, l.Edited ? 79 : 80, Layer};
    // LVLayer is a copy, so it would keep the old caption and marks without this.
    if (LVLayer && LVLayer->Layer() == Layer)
        *LVLayer = e;
}

void MapDocument::RefreshLayerOfList(int Layer) {
    for (int i = 0; i < ListLayers.size(); ++i)
        if (ListLayers[i].Layer() == Layer) {
            RefreshLayerListItem(i, Layer);
            return;
        }
}

// Makes a row the active one by copying it to LVLayer. A position outside the list changes
// nothing, except that an empty list clears the active row.
void MapDocument::ShowActiveLayer(int Position) {
    if (Position >= 0 && Position < ListLayers.size()) {
        LVLayer = ListLayers[Position];
        View.Project.ActiveLayer = LVLayer->Layer();
    }
    if (ListLayers.isEmpty())
        LVLayer.reset();
}

// Target is the row's place after the move: moving row 0 of A, B, C, D to 2 gives B, C, A, D. Only
// the rows move; the layers keep their indexes.
void MapDocument::MoveLayerListItem(int Target, int Source) {
    const int n = int(ListLayers.size());
    if (Target < 0 || Source < 0 || Target >= n || Source >= n || Target == Source)
        return;
    const TLayerEntry moved = ListLayers[Source];
    ListLayers.remove(Source);
    ListLayers.insert(Target, moved);
    ShowActiveLayer(Target);
}

// Handles a click at horizontal position X in a row: the zones 131 to 152, 153 to 177 and beyond
// 177 switch visible, snap and edited. Returns true only when visibility changed, as the other two
// marks do not alter the picture.
bool MapDocument::ListLayersClick(int Position, int X) {
    if (Position < 0 || Position >= ListLayers.size())
        return false;
    TLayerEntry& e = ListLayers[Position];
    bool redraw = false;
    if (X >= 131 && X <= 152) {
        e.SubImages[0] = e.SubImages[0] == 75 ? 76 : 75;
        redraw = true;
    } else if (X >= 153 && X <= 177) {
        e.SubImages[1] = e.SubImages[1] == 77 ? 78 : 77;
    } else if (X > 177) {
        e.SubImages[2] = e.SubImages[2] == 79 ? 80 : 79;
    }
    // A click left of the marks activates the row. A click on a mark leaves another layer active,
    // but if the row is already active its copy in LVLayer has to take over the switched mark.
    const bool active = LVLayer && LVLayer->Layer() == e.Layer();
    if (X < 130 || active)
        ShowActiveLayer(Position);
    const int index = e.Layer();
    // The row was switched first, so its marks are now carried back to the layer; a later
    // RefreshLayerListItem rebuilds them from there.
    if (index >= 0 && index < View.Project.Layers.size()) {
        MapTypes::TMapLayer& l = View.Project.Layers[index];
        l.Visible = e.SubImages[0] == 75;
        l.Snap = e.SubImages[1] == 77;
        l.Edited = e.SubImages[2] == 79;
    }
    return redraw;
}

QSize MapDocument::LayersPanelSize() const {
    // Never fewer than five rows: three layers give 5, seven give 7.
    const int rows = ListLayers.size() < 6 ? 5 : int(ListLayers.size());
    return QSize(RowWidth + 6, RowHeight * rows + 2);
}

MapDocument::ToolButtons MapDocument::UpdateToolButtons() const {
    ToolButtons b;
    const bool any = HasLayers();
    b.SaveProject = b.LayerDelete = b.Info = any;
    // Selecting and editing act on the layers' objects; drawing new ones has
    // no tool of its own.
    b.Pick = b.Edit = any;
    return b;
}

// ---- View

void MapDocument::SetupView(int PixelWidth, int PixelHeight, double UnitsPerPixel) {
    // At least one pixel each way, so the view never has a zero size in pixels.
    View.PixelWidth = std::max(PixelWidth, 1);
    View.PixelHeight = std::max(PixelHeight, 1);
    View.UnitsPerPixelX = View.UnitsPerPixelY = UnitsPerPixel;
    View.ViewWidth = View.PixelWidth * UnitsPerPixel;
    View.ViewHeight = View.PixelHeight * UnitsPerPixel;
    // Only a view that was never placed gets the starting centre and 1:500; a later call, such as
    // one from Resize, keeps what is set.
    if (View.CentreX == 0 && View.CentreY == 0 && View.Scale == 0) {
        View.CentreX = View.CentreY = 1000;
        View.Scale = MapVlmView::DenominatorToScale(500);
    }
}

double MapDocument::Denominator() const {
    return View.Scale == 0 ? 1 : MapVlmView::ScaleToDenominator(View.Scale);
}

// Mode 0 sets the scale 1:Value, mode 1 doubles the scale and so shows half as much ground each
// way, mode 2 halves it.
void MapDocument::ZoomByFactor(int Mode, double Value) {
    if (Mode == 0)
        View.Scale = MapVlmView::DenominatorToScale(Value);
    else if (Mode == 1)
        View.Scale *= 2;
    else if (Mode == 2)
        View.Scale /= 2;
    // 1:1 is the largest scale allowed; anything beyond it, or a scale of 0, is brought back
    // there.
    if (View.Scale == 0 || MapVlmView::ScaleToDenominator(View.Scale) < 1)
        View.Scale = MapVlmView::DenominatorToScale(1);
    Redraw();
}

void MapDocument::ZoomToBox(double E1, double N1, double E2, double N2) {
    // The factor 1.1 leaves a margin, and the smaller scale fits both ways. Example: a view of
    // 22000 x 11000 units and a box of 100 x 100 give 200 and 100; at 100 the view covers 220 x
    // 110. The corners may come in either order.
    const double cx = E1 == E2 ? 0 : View.ViewWidth / (std::abs(E2 - E1) * 1.1);
    const double cy = N1 == N2 ? 0 : View.ViewHeight / (std::abs(N2 - N1) * 1.1);
    // A box without height or width gives 0, which ends at 1:1 below.
    if (cx != 0 || cy != 0)
        View.Scale = std::min(cx, cy);
    View.CentreX = (E1 + E2) / 2;
    View.CentreY = (N1 + N2) / 2;
    if (View.Scale == 0 || MapVlmView::ScaleToDenominator(View.Scale) < 1)
        View.Scale = MapVlmView::DenominatorToScale(1);
    Redraw();
}

void MapDocument::ZoomToRect(int Mode, QPoint P1, QPoint P2) {
    if (Mode == 4) {
        // Both corners are converted before ZoomToBox changes the centre and scale that PixelToMap
        // relies on.
        const MapTypes::TMapPoint a = PixelToMap(P1), b = PixelToMap(P2);
        ZoomToBox(a.X, a.Y, b.X, b.Y);
        return;
    }
    if (View.Scale == 0 || MapVlmView::ScaleToDenominator(View.Scale) < 1)
        View.Scale = MapVlmView::DenominatorToScale(1);
    Redraw();
}

void MapDocument::MoveViewCentre(double E, double N) {
    View.CentreX = E;
    View.CentreY = N;
    Redraw();
}

void MapDocument::Pan(QPoint Press, QPoint Release) {
    if (View.Scale == 0)
        return;
    // The centre moves against the drag so the ground follows the mouse: 30 pixels to the right at
    // 25 units per pixel and scale 50 lower CentreX by 15. The sign differs for y because pixel
    // rows grow downwards and north upwards.
    View.CentreX += (Press.x() - Release.x()) * View.UnitsPerPixelX / View.Scale;
    View.CentreY -= (Press.y() - Release.y()) * View.UnitsPerPixelY / View.Scale;
    Redraw();
}

void MapDocument::MouseWheel(int Delta) {
    // Turning the wheel forward zooms out and backward zooms in; a delta of 0 does nothing.
    if (Delta > 0)
        ZoomByFactor(2, 0);
    else if (Delta < 0)
        ZoomByFactor(1, 0);
}

void MapDocument::Resize(int PixelWidth, int PixelHeight) {
    // The centre and the scale stay: a window made larger shows more of the
    // ground, one made smaller less, and the way back shows the same again
    // (a window squeezed to a strip and restored zooms nowhere).
    SetupView(PixelWidth, PixelHeight, View.UnitsPerPixelX);
}

MapTypes::TMapBox MapDocument::ViewWindow() const {
    if (View.Scale == 0)
        return MapTypes::TMapBox{View.CentreX, View.CentreY, View.CentreX, View.CentreY};
    // Half the view in ground units: 20000 units at scale 200 reach 50 to each side of the centre.
    const double hw = View.ViewWidth / 2 / View.Scale, hh = View.ViewHeight / 2 / View.Scale;
    return MapTypes::TMapBox{View.CentreX - hw, View.CentreY - hh, View.CentreX + hw, View.CentreY + hh};
}

// The ground point under a pixel, the reverse of MapToPixel up to rounding. In a view 800 pixels
// wide, x = 400 gives CentreX. Without a scale the result is a zero point, not a division by 0.
MapTypes::TMapPoint MapDocument::PixelToMap(QPoint P) const {
    if (View.Scale == 0)
        return MapTypes::TMapPoint{};
    return MapTypes::TMapPoint{
        (P.x() * View.UnitsPerPixelX - View.ViewWidth / 2) / View.Scale + View.CentreX,
        (View.ViewHeight / 2 - P.y() * View.UnitsPerPixelY) / View.Scale + View.CentreY, 0};
}

QPoint MapDocument::MapToPixel(double E, double N) const {
    const QPoint c = View.MapToScreen(E, N);
    // The y from MapToScreen grows upwards and is negated for pixel rows.
    return QPoint(roundInt(c.x() / View.UnitsPerPixelX), roundInt(-c.y() / View.UnitsPerPixelY));
}

MapTypes::TMapBox MapDocument::CalcAllLayersExtent() const {
    // Only layers with something in them count: an empty layer's box of
    // zeros is no place on the map, while a coordinate of 0 in a layer
    // that has objects is one.
    ShapeWriter::Box b;
    for (int i = 0; i < View.Project.Layers.size(); ++i) {
        // Closed layers are still in the project and have to be passed over.
        if (Closed.value(i))
            continue;
        const MapTypes::TMapLayer& l = View.Project.Layers[i];
        if (!LayerHasExtent(l))
            continue;
        b.Widen(l.MtMin.X, l.MtMin.Y);
        b.Widen(l.MtMax.X, l.MtMax.Y);
    }
    return b.Plain();
}

bool MapDocument::LayerHasExtent(const MapTypes::TMapLayer& l) {
    // A layer read from files has its objects; a database layer keeps only
    // the extent of its table's shapes, which a table without shapes leaves
    // at 0.
    if (l.MapType < 2)
        return !l.Objects.isEmpty();
    return !(l.MtMin.X == 0 && l.MtMin.Y == 0 && l.MtMax.X == 0 && l.MtMax.Y == 0);
}

void MapDocument::ViewAllLayers() {
    const MapTypes::TMapBox b = CalcAllLayersExtent();
    View.CentreX = (b.MinX + b.MaxX) / 2;
    View.CentreY = (b.MinY + b.MaxY) / 2;
    ZoomToBox(b.MinX, b.MinY, b.MaxX, b.MaxY);
}

// Shows the selection's extent, or the layer's own when nothing is selected or UseSelection is
// off. Fit changes only the scale and Centre only the centre, so either can be used alone.
void MapDocument::ViewLayerExtent(int Layer, bool UseSelection, bool Fit, bool Centre) {
    if (Layer < 0 || Layer >= View.Project.Layers.size())
        return;
    MapTypes::TMapBox b;
    if (UseSelection && !View.Extents.Items.isEmpty()) {
        b = MapTypes::TMapBox{View.Extents.MinPoint.X, View.Extents.MinPoint.Y, View.Extents.MaxPoint.X,
                              View.Extents.MaxPoint.Y};
    } else {
        const MapTypes::TMapLayer& l = View.Project.Layers[Layer];
        b = MapTypes::TMapBox{l.MtMin.X, l.MtMin.Y, l.MtMax.X, l.MtMax.Y};
    }
    // A layer with no objects has no extent (a null or inverted box): the
    // view stays where it is.
    if (b.MaxX < b.MinX || b.MaxY < b.MinY || (b.MinX == 0 && b.MinY == 0 && b.MaxX == 0 && b.MaxY == 0))
        return;
    if (Fit) {
        // No absolute value is needed here, unlike in ZoomToBox, because inverted boxes have
        // already been turned away.
        const double cx = b.MinX == b.MaxX ? 0 : View.ViewWidth / ((b.MaxX - b.MinX) * 1.1);
        const double cy = b.MinY == b.MaxY ? 0 : View.ViewHeight / ((b.MaxY - b.MinY) * 1.1);
        if (cx != 0 || cy != 0)
            View.Scale = std::min(cx, cy);
        if (View.Scale == 0 || MapVlmView::ScaleToDenominator(View.Scale) < 1)
            View.Scale = MapVlmView::DenominatorToScale(1);
    }
    if (Centre) {
        View.CentreX = (b.MinX + b.MaxX) / 2;
        View.CentreY = (b.MinY + b.MaxY) / 2;
    }
    Redraw();
}

const QList<int>& MapDocument::ScaleMenuDenominators() {
    static const QList<int> list{1,     50,    100,   200,   500,    1000,   2000,   5000,   10000, 15000,
                                 25000, 30000, 40000, 50000, 100000, 150000, 200000, 300000, 500000};
    return list;
}

void MapDocument::SelectScale(int Denominator) {
    if (Denominator <= 0)
        return;
    const double scale = MapVlmView::DenominatorToScale(Denominator);
    // Choosing the scale already shown costs no redraw.
    if (scale == View.Scale)
        return;
    View.Scale = scale;
    Redraw();
}

void MapDocument::ViewActiveObjects(bool CurrentParcel) {
    const int layer = ActiveLayer();
    if (layer < 0)
        return;
    // On a layer of MapType 2 the request ends here even without a parcel; it does not fall back
    // to the layer's extent.
    if (CurrentParcel && View.Project.Layers[layer].MapType == 2) {
        // The register's current parcel; nothing to show without one.
        const std::optional<MapTypes::TMapBox> b = CurrentParcelBox ? CurrentParcelBox() : std::nullopt;
        if (b)
            ZoomToBox(b->MinX, b->MinY, b->MaxX, b->MaxY);
        return;
    }
    ViewLayerExtent(layer, true, true, true);
}

void MapDocument::ViewNeighbourParcel(int Step) {
    // The callback is optional; without it, or when it returns no box, the view stays.
    if (!StepParcel)
        return;
    if (const std::optional<MapTypes::TMapBox> b = StepParcel(Step))
        ZoomToBox(b->MinX, b->MinY, b->MaxX, b->MaxY);
}

// Texts for four status panels: the scale, the ground size of the view and the mouse position. All
// are empty without a scale, and the last two without a mouse point.
QStringList MapDocument::ScaleStatus(std::optional<QPoint> Mouse) const {
    QStringList panels(4);
    if (View.Scale == 0)
        return panels;
    const double d = MapVlmView::ScaleToDenominator(View.Scale);
    // Scales above 1:1 are written the other way round: 500 gives "M 1:500", 0.5 gives "M 2:1".
    panels[0] =
        d < 1 ? QStringLiteral("M %1:1").arg(roundInt(1 / d)) : QStringLiteral("M 1:%1").arg(roundInt(d));
    panels[1] = QStringLiteral("Zoom: %1x%2 m")
                    .arg(roundInt(View.ViewWidth / View.Scale))
                    .arg(roundInt(View.ViewHeight / View.Scale));
    if (Mouse) {
        const MapTypes::TMapPoint p = PixelToMap(*Mouse);
        // To the millimetre.
        auto mm = [](double v) {
            return MapFunctions::FloatToStrDot(
                double(VlmFunctions::RoundHalfEvenValue((long double)v * 1000) / 1000));
        };
        // The axes are swapped for display: X shows the northing, which the map point keeps in Y,
        // and Y the easting. Halves round to even, so 0.0625 becomes 0.062.
        panels[2] = QStringLiteral("X = ") + mm(p.Y);
        panels[3] = QStringLiteral("Y = ") + mm(p.X);
    }
    return panels;
}
