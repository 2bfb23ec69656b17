#pragma once
#include "common/MapVlmView.h"
#include "drawing/PictureLayers.h"
#include "map/document/PictureRegistration.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVector>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Canvas;
class VectorPicture;
class DbConnection;

// One hit of a pick and one entry of the map window's selection: the
// selection item (Object is the 0-based object index) with what the pick
// found on the object.
struct TMapSelItem : MapTypes::TSelItem {
    int32_t Vertex = 0; // the vertex hit, or the end vertex of the segment hit
    int32_t ID_Object = 0;
    uint8_t Selected = 0;
    uint8_t OnSegment = 0;
    uint8_t OnVertex = 0;
    double VertexX = 0;
    double VertexY = 0;

    // A selected object with its box.
    static TMapSelItem Of(int32_t Layer, int32_t Object, const MapTypes::TMapBox& Box) {
        TMapSelItem item;
        item.Layer = Layer;
        item.Object = Object;
        item.Selected = 1;
        item.MinX = Box.MinX, item.MinY = Box.MinY, item.MaxX = Box.MaxX, item.MaxY = Box.MaxY;
        return item;
    }
};

// One entry of the layer list: the layer's name and four image indices,
// visibility (75 shown, 76 hidden), snapping (77 on, 78 off), editing (79
// on, 80 off) and the layer's index in the layer array.
struct TLayerEntry {
    QString Caption;
    int Image = 23;
    std::array<int, 4> SubImages{75, 77, 79, 0};
    int Layer() const { return SubImages[3]; }
};

// The map document of the map window without the window: the layers and
// their list, the active layer, the document and layer folders, the view
// and its commands, the selection, drawing and picking. The window shows
// what it holds; its mouse tools (map/tools) work on it.
class MapDocument {
public:
    MapDocument();
    ~MapDocument();
    MapDocument(const MapDocument&) = delete;
    MapDocument& operator=(const MapDocument&) = delete;

    static constexpr uint16_t BlockSize = 100;

    // The map control's model and view; the layers are View.Project.Layers.
    MapVlmView View;
    QString DocumentPath; // empty for a new document
    QString LayerFolder;  // relative layer names resolve against it
    QString WorkFolder;   // holds "Default" with the layer templates
    // Which field of the layer settings dialog the style menus fill.
    QString ModeText;
    // Per layer: closed layers stay in the array, neither listed nor drawn.
    QVector<bool> Closed;

    // The layer list and the active-layer line (no item when none).
    QVector<TLayerEntry> ListLayers;
    std::optional<TLayerEntry> LVLayer;
    int RowHeight = 17; // the active-layer line's height and width, pixels
    int RowWidth = 215;

    // A coordinate of a coded layer file decoded; axis 0 for x, 1 for y.
    // The map codec (MapCode) unless replaced.
    std::function<double(double value, int axis)> Decode;
    // The register's database for database layers; none leaves them empty.
    DbConnection* Database = nullptr;

    // ---- Layers
    // The settings every new layer starts with; file layers are editable.
    static void DefaultLayerSettings(MapTypes::TMapLayer& layer, bool fileLayer);
    // Appends a layer for FileName with the new flag (active, default
    // settings) and indexes a shapefile layer's ".Shp" and ".Shx": True when
    // indexed. A missing file says "Ошибка открытия слоя <file> !" and
    // leaves the layer listed without objects.
    bool OpenLayerFile(const QString& FileName, int LayerIndex, bool New);
    // Copies the working folder's template of the shape type (1, 3, 5, 15)
    // to NewName's three files, asking before it overwrites, and opens it.
    bool NewLayerFromTemplate(int ShapeType, const QString& NewName);
    // Appends a database layer of kind 0..5 (blocks, parcels, plan contours,
    // soil groups, servitudes, restrictions) and reads its extent.
    void AddDatabaseLayer(int Kind);
    // Closes the active layer; the entry at SelectedPosition afterwards
    // becomes active.
    void CloseActiveLayer();
    int ActiveLayer() const; // -1 when none
    bool ActiveEditable() const;
    // The layer indices in list order: drawing, picking and writing follow it.
    std::vector<int> LayerOrder() const;
    bool HasLayers() const;

    void RebuildLayerList();
    void RefreshLayerListItem(int Position, int Layer);
    void RefreshLayerOfList(int Layer);
    void ShowActiveLayer(int Position);
    void MoveLayerListItem(int Target, int Source);
    // A click on the list entry at Position, X pixels from its left: the
    // image columns toggle, the name makes it active. True when the map
    // must be drawn again (visibility changed).
    bool ListLayersClick(int Position, int X);
    QSize LayersPanelSize() const;

    struct ToolButtons {
        bool SaveProject = false, LayerDelete = false, Info = false;
        bool LayerInsert = true, Ruler = true;
        bool Pick = false, Draw = false, Edit = false;
    };
    ToolButtons UpdateToolButtons() const;

    // ---- View
    // The view for a control of PixelWidth x PixelHeight pixels of
    // UnitsPerPixel 0.01 mm; with no centre and scale yet: (1000, 1000) at 1:500.
    void SetupView(int PixelWidth, int PixelHeight, double UnitsPerPixel);
    double Denominator() const; // 1 when no scale
    void ZoomByFactor(int Mode, double Value);
    void ZoomToBox(double E1, double N1, double E2, double N2);
    void ZoomToRect(int Mode, QPoint P1, QPoint P2);
    void MoveViewCentre(double E, double N);
    void Pan(QPoint Press, QPoint Release);
    void MouseWheel(int Delta);
    // The window's new size keeps the view's centre and scale.
    void Resize(int PixelWidth, int PixelHeight);
    MapTypes::TMapBox ViewWindow() const; // left, bottom, right, top
    MapTypes::TMapPoint PixelToMap(QPoint P) const;
    QPoint MapToPixel(double E, double N) const;
    // The box over the open layers that hold something; 0 when none does.
    MapTypes::TMapBox CalcAllLayersExtent() const;
    // The extent of all layers as "Пересчёт слоя" last computed it.
    MapTypes::TMapBox FullExtent;
    // Whether the layer has objects to count in the all-layers box.
    static bool LayerHasExtent(const MapTypes::TMapLayer& layer);
    void ViewAllLayers();
    void ViewLayerExtent(int Layer, bool UseSelection, bool Fit, bool Centre);
    // The active layer's selection or extent fitted in the view; with
    // CurrentParcel on a parcel layer, the register's current parcel
    // (CurrentParcelBox), nothing when there is none.
    void ViewActiveObjects(bool CurrentParcel);
    // The register's current parcel's extent (its shape row built when
    // missing); none without a register or parcel. Set by the program.
    std::function<std::optional<MapTypes::TMapBox>()> CurrentParcelBox;
    // Moves the register's parcel query to the previous (-1) or next (+1)
    // parcel and gives its extent; none when it cannot move. Set by the program.
    std::function<std::optional<MapTypes::TMapBox>(int Step)> StepParcel;
    // The previous or next parcel of the register shown in the view.
    void ViewNeighbourParcel(int Step);
    // The denominators of the scale menu "Шкала", in order; the scale
    // pop-up offers the first seventeen.
    static const QList<int>& ScaleMenuDenominators();
    static constexpr int ScalePopupItems = 17;
    // A listed scale chosen: when it differs from the current one the view
    // takes it and is drawn again.
    void SelectScale(int Denominator);
    // The status texts: scale, view size, X (northing) and Y (easting) of
    // the mouse when given.
    QStringList ScaleStatus(std::optional<QPoint> Mouse) const;

    // ---- Selection
    // The selection becomes the object under the pixel (none: empty), or
    // with Add that object is added or, when selected, taken out. A press
    // on the one selected object switches between stretching and turning.
    void SelectAt(QPoint P, bool Add);

    // ---- Drawing
    // Draws every visible layer, last list entry first, onto the image, with
    // the labels kept in the label picture and laid over it; the back buffer
    // keeps the result.
    void Redraw();
    // The last drawing's main picture (labels apart), for printing and
    // export: recorded from the layers in the current view when first asked
    // after a drawing; none before the first drawing.
    std::shared_ptr<VectorPicture> MainPicture();
    std::shared_ptr<VectorPicture> LabelPicture() const { return m_labels; }
    // The last drawing as the control shows it: PixelWidth x PixelHeight.
    const QImage& Image() const { return m_image; }
    // Draws one picture record's raster; set by the picture services.
    std::function<void(Canvas&, const QString& FileName, int PenMode, int Width, int Height,
                       const MapTypes::TMapBox& Box)>
        DrawImageObject;
    // Called when a drawing is done, to show it.
    std::function<void()> Redrawn;
    // Set while the zoom-panel tool is active: the drawing marks each entry
    // of the selection by the selection picture at the centre of its box.
    bool MarkSelection = false;
    // The lower bar of the status gauge: the part of the layers drawn.
    std::function<void(double Lower, double Upper)> DrawProgress;
    // The shadow of a polygon, offset right and down by 4000 / denominator
    // × 100 units.
    void DrawPolygonShadow(Canvas& canvas, const QPolygon& points) const;
    int ShadowOffset() const;
    // A database layer's records of the last drawing, in the shapefile
    // layout (header, records); empty for other layers.
    QByteArray DatabaseRecords(int Layer) const;

    // ---- Ruler
    // Draws the measured points joined up to the cursor (map point) with
    // each segment's length along it; returns the status text "L= … P= …
    // S= …" (length of the last segment, perimeter, area with the cursor).
    QString DrawRuler(Canvas& canvas, const QVector<MapTypes::TMapPoint>& Points,
                      const MapTypes::TMapPoint& Cursor) const;
    // A length as users read it: rounded to two decimals, "," before them.
    static QString TwoDecimals(double v);
    // The angle of a length label along the segment between two screen
    // points, in degrees: never upside down.
    static double RulerLabelAngle(QPoint From, QPoint To);

    // ---- Pictures
    // A picture's file: a bare or relative name lies in the layer folder.
    QString PicturePath(const QString& name) const;
    // The picture's size in pixels; a missing file says so and gives 100 x 100.
    bool ReadPictureSize(TPictureRecord& Rec) const;
    // Two entries that show the whole picture in the view, centred.
    void FitPictureToView(TPictureRecord& Rec) const;
    // Appends the record to the active picture layer; with another active
    // layer, to a new picture layer made from the template under the name
    // AskNewPictureLayer gives (none: nothing appended), which then joins
    // the document. Only into an editable active layer.
    bool AppendPictureRecord(const TPictureRecord& Rec);
    std::function<QString()> AskNewPictureLayer;
    // Registers each file (world, ".TAB", ".RTR" or a bare picture) and
    // draws the map; the number of pictures appended.
    int RegisterRasterImages(const QStringList& Files);
    // The visible part of one picture, in the view's pixels.
    void DrawPicture(Canvas& canvas, const QString& FileName, int RopCode, int Width, int Height,
                     const MapTypes::TMapBox& Box);
    PictureLayers::RasterCut LastCut; // of the last picture drawn

    // ---- Layer files
    // Reads the layer's index into its objects (entries that existed keep
    // their other fields), block boxes, object type, shape type, box and
    // centre from the heads of the records; False and nothing changed when
    // the ".Shp" or ".Shx" is missing. After the program's own writes
    // (AfterWrite) both headers are refreshed: lengths from the files'
    // sizes and the records' true box.
    bool ReadLayerIndex(int Layer, bool AfterWrite = false);
    // Shape replaced by the object's geometry: its box, parts and, for a
    // picture, its size and reference entries (X, Y, pixel column in Z,
    // row in Spare[0]). Empty when the file or the object is missing.
    void ReadObjectGeometry(int Layer, int Index, MapTypes::TShpObject& Shape);
    // Sets FieldName of the object's row, found by position (Index + 1),
    // in the table beside the layer's ".Shp": a date for a date value, else
    // the text. Nothing when there is no such table, field or row.
    void SetObjectAttribute(int Layer, int Index, const QVariant& Value, const QString& FieldName);
    // Writes the object's changed Shape back into its record in place and
    // stamps "DATEEDIT"; the layer is re-read. False, nothing written,
    // unless the file exists, the object is marked Changed and the layer is
    // an editable file layer.
    bool WriteObjectGeometry(int Layer, int Index);
    // Appends the object being drawn (View.NewObject) to the editable
    // active layer, with its row, and selects it. A polygon's ring is
    // closed; a point layer stores (smallest X, smallest Y). False, nothing
    // written, for header type 15, a picture layer or another type.
    bool AppendNewObject();
    // Removes the selected objects of the editable active layer from its
    // three files in one pass (backups named with "`"); the layer is
    // re-read and the selection emptied. False when nothing was removed.
    bool DeleteSelectedObjects();

    // ---- Selection frame and vertex editing
    // The selection's frame lives in View.Extents: MinPoint and MaxPoint
    // the frame, CentrePoint its centre, MarkPoint the rotation centre,
    // Flag the mode (0 stretch and move, 1 rotate). Handles: 0 none, 1
    // bottom-left, 2 left, 3 top-left, 4 top, 5 top-right, 6 right, 7
    // bottom-right, 8 bottom, 9 centre.
    QPoint DragStart; // the pixel of the mouse-down that began a drag
    // The handle under the view's pixel (X, Y); where squares overlap the
    // one tested last wins, the centre over all others.
    uint8_t HitFrameHandle(int X, int Y) const;
    // Out := the point (X, Y) moved by a drag of Handle from the pixel
    // (DownX, DownY) to (CurX, CurY): map coordinates rounded to 3
    // decimals, or with ScreenOut 1 logical units; with ScreenIn 1 (X, Y)
    // is in logical units. A stretch across a frame of no width or height
    // leaves that coordinate.
    void TransformPoint(int DownX, int DownY, MapTypes::TMapPoint& Out, int RotateMode, int ScreenOut,
                        int ScreenIn, uint8_t Handle, int CurY, int CurX, double Y, double X) const;
    // Draws, in logical units, the selected objects as they would be after
    // dragging Handle from DragStart to the pixel (X, Y): lines and
    // polygons (filled blue, XOR) transformed, points as small circles,
    // pictures as crosses at their entries and their box's outline.
    void DrawTransformSketch(Canvas& canvas, int X, int Y, uint8_t Handle);
    // Applies the drag from DragStart to the pixel (X, Y) to the selected
    // objects of the editable active layer and writes them back. A stretch
    // of a frame of no width or height is refused with a message naming
    // the cause: False, nothing written.
    bool TransformSelectedObjects(int X, int Y, uint8_t Handle);
    // Moves the selected vertex of every selected object of the editable
    // active layer to Point and writes the objects back; with Ctrl on a
    // picture, the reference entry's pixel position instead. With Alt
    // nothing is written. True when an entry lies on that layer.
    bool MoveSelectedVertex(const MapTypes::TMapPoint& Point, Qt::KeyboardModifiers Shift);
    // The frame over the selected objects' boxes; the rotation centre is
    // its centre.
    void CalcSelectionFrame();
    // Draws, in logical units, the selected objects with their selected
    // vertex at Point (every entry, of any layer, unless Alt is held) and
    // the lengths of the segments beside it; with Ctrl on a picture, a
    // cross at Point. Returns the status text: the picture's pixel under
    // Point with Ctrl on a picture, else empty.
    QString DrawVertexDrag(Canvas& canvas, const MapTypes::TMapPoint& Point, Qt::KeyboardModifiers Shift);
    // Draws the outlines and vertex squares of the selected objects and
    // puts the frame over their boxes.
    void DrawSelectionVertices(Canvas& canvas);
    // Draws, in logical units, the selected objects that meet the view
    // (not in rotate mode) and the frame's handles: stretch handles on the
    // corners and edge midpoints and the move handle on the centre, or in
    // rotate mode the rotate handles inside the corners and on the edges and
    // the rotation centre; each handle only when its point lies in the view.
    void DrawSelectionFrame(Canvas& canvas);
    // The rotation centre's picture centred on it.
    void DrawRotationCentre(Canvas& canvas) const;
    // Marks the objects the information tool selected: their outlines and
    // vertices as the frame shows them.
    void DrawInfoMarks(Canvas& canvas);

    // ---- Overlays over the back buffer
    // Base (the last complete drawing) with what Draw paints over it in
    // logical units, one pixel being the view's units per pixel.
    QImage PaintOver(const QImage& Base, const std::function<void(Canvas&)>& Draw) const;

    // ---- Picking
    // The objects of the visible, snappable layers under the map point
    // (easting X, northing Y); without KeepSelection the selection becomes
    // every hit.
    void PickObject(bool KeepSelection, TMapSelItem& Item, double X, double Y);
    QVector<TMapSelItem> Selection; // the window's selection items
    // The object's box (a point's position for point shapes), all zeros when
    // the layer has no such object. With Select the selection becomes this
    // one object and the view is centred on the box.
    MapTypes::TMapBox LocateObject(int Layer, int Index, bool Select);

    // What the information tool found at a press.
    struct InfoResult {
        enum Kind { Nothing, ParcelCard, Attributes } What = Nothing;
        int Layer = -1;
        int Object = -1;
        int ID_Object = 0;
    };
    // Picks at the pixel; a parcel or block layer's object names a parcel of
    // the register, which must exist ("Земельный участок <layer> № <key> не
    // найден в базе !"); a file layer's object shows its attributes.
    InfoResult InfoAt(QPoint P);

private:
    // The selected objects' boxes from their records.
    void refreshSelectionBoxes();
    // The selected objects (of the view only when InView), each vertex
    // placed by Place from map to logical units: lines, polygons filled blue
    // (XOR), points as small circles, pictures as crosses at their entries
    // with their box's outline.
    void drawSelectedObjects(Canvas& canvas, const std::function<QPoint(double X, double Y)>& Place,
                             bool InView);
    void drawDatabaseLayer(int index, Canvas& main, Canvas& labels, int D);
    void drawFileLayer(int index, Canvas& main, Canvas& labels, int D);
    // The white ground, every visible layer and the selection marks.
    void drawLayers(Canvas& main, Canvas& labels, bool progress);
    QString layerPath(const QString& name) const;
    // The layer template of the kind ("point", "polyline", "polygon",
    // "image") without its suffix: the working folder's "Default", else
    // where the program's files are installed.
    QString templateBase(const QString& kind) const;
    // The labels of a parcel or block layer's rows by the parcel field,
    // read by the rows' keys; empty texts when Field is no parcel column.
    QStringList parcelLabels(const QString& Field, const QVector<int>& Keys) const;

    std::shared_ptr<VectorPicture> m_labels;
    std::shared_ptr<VectorPicture> m_main; // recorded on demand; none until asked
    bool m_drawn = false;                  // a drawing was made
    QImage m_image;
    // Database layers: their records in memory, in the shapefile layout.
    QVector<QByteArray> m_cache;
};
