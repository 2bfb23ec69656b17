#pragma once
#include "drawing/DrawingDocument.h"
#include "drawing/LabelIndex.h"
#include "drawing/NeighbourShapes.h"
#include "drawing/tools/EditorTool.h"

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class Canvas;
class VectorPicture;
class PictureComposer;
class PictureOverlays;
class DrawingTool;

// One selected label: the labelled row's key, the label kind, the record
// number of the label index and the pick point (pixel X, Y).
struct TSelLabelItem {
    int32_t ID = 0;
    int32_t Kind = 0;
    int32_t Index = 0;
    VlmTypes::TCorner Point{};
};
struct TSelLabels {
    QVector<TSelLabelItem> Items;
    uint8_t Flag = 0;
    VlmTypes::TCorner Anchor{};
};

// The interaction of the drawing editor without widgets: the tool modes,
// each a tool (drawing/tools) that press, move and release on plain event
// records go to, the state the tools share, the hit test and the rectangle
// selections, the finishing of a drawn object, the view and layer-list
// commands. What the window
// shows (cursor, frame shapes, info panel texts, enabled commands) is kept
// here as values that the window copies into its controls after each event;
// rubber figures go into the overlays' transient layer.
class DrawingInteraction {
public:
    explicit DrawingInteraction(DrawingDocument& doc);
    ~DrawingInteraction();
    DrawingInteraction(const DrawingInteraction&) = delete;
    DrawingInteraction& operator=(const DrawingInteraction&) = delete;

    DrawingDocument& Doc;
    EditorHost& Host;
    // The composition's label records and the overlays; optional.
    PictureComposer* Composer = nullptr;
    PictureOverlays* Overlays = nullptr;
    // The label record at that index: through read when given, else the
    // composition's, else the label file's.
    TLabelRecord LabelRecordAt(int index, const std::function<TLabelRecord(int)>& read = {}) const;

    // ---- tool modes ----
    enum Tool { TbZoom, TbMove, TbPick, TbLabel, TbDraw, TbEdit, TbLen, TbOffset };
    Tool Down = TbZoom;
    // The tool button clicks: the tool goes down and takes its cursor.
    void SetTool(Tool tool);
    // The tool of a mode; the events go to the tool of Down.
    EditorTool& ToolOf(Tool tool) const;
    static int ToolCursor(Tool tool);
    void SetObjCursor(int cursor);
    bool TbSnap = false;
    bool tbSnapToLine = false;
    int TrackBarSnap = 1;
    bool nRotateText = false;
    // NEdit shows "Перемещение"; otherwise a construction tool is chosen.
    bool NEditPoints = true;

    // ---- shared state ----
    int DownX = 0, DownY = 0;
    double DownPixelX = 0, DownPixelY = 0;
    // The start of the drag or of the drawn segment; StartSet tells whether
    // there is one (a start at 0 is a start like any other).
    double StartN = 0, StartE = 0;
    bool StartSet = false;
    // The cursor's pixel of the last drawn or dragged point.
    int CursorX = 0, CursorY = 0;
    std::vector<VlmTypes::TCorner> PickedPoints; // northing, easting
    double RulerLength = 0;
    double DrawnArea = 0, DrawnPerimeter = 0;
    int PickedCount = 0;
    int DownGrip = 0;
    VlmTypes::TSelObjectItem EditHit;
    TSelLabelItem LabelHit;
    TSelLabelItem MenuLabelHit;
    TSelLabels SelectedLabels;
    bool Tracking = false;
    bool DrawingActive = false;
    bool LabelDragging = false;
    bool CopyLabel = false;
    bool MenuShown = false;
    bool ReloadPending = false;
    int NonNtPlatform = 0;
    // The last hit's snap height (segment snaps).
    double PointH = 0;

    // ---- what the window shows ----
    int Cursor = 10;
    // Shape1 to Shape4 of the dotted frame.
    std::array<QRect, 4> FrameShapes;
    bool FrameShapesVisible = false;
    // Texts by control name: Edit1, Edit2, Label100 ... Label173, lerRotate,
    // StatusBar4 and StatusBar5 (panels 4 and 5 of StatusBar1).
    QHash<QString, QString> Texts;
    bool PanelInfoShows = true;
    bool Panel10Visible = false, Panel11Visible = false, Panel13Visible = false;
    bool ActionCancelObjectEnabled = false;
    bool ActionDeleteLastPointEnabled = false;
    bool N153Enabled = false;
    bool N154Enabled = false;
    // The snap indicator: Shape5, Shape6, Shape7 lit.
    bool SnapObject = false, SnapSegment = false, SnapVertex = false;

    // Opens a popup ("PMenuPick", "PMenuDraw", "PopupScreen") at a screen
    // point and answers the chosen item's objectName (empty: closed without
    // a command). The window's menu service in the program; tests script it.
    std::function<QString(const QString& menu, const QPoint& screen)> Popup;
    // Runs a popup's item by objectName; the window connects the items of
    // its other menus here.
    std::function<void(const QString& item)> RunMenuItem;
    // The label selection changed (the window redraws its overlay).
    std::function<void()> LabelSelectionChanged;

    // ---- mouse ----
    void VlmImageMouseDown(const DrawMouseEvent& e);
    void VlmImageMouseMove(const DrawMouseEvent& e);
    void VlmImageMouseUp(const DrawMouseEvent& e);
    // Qt's double-click: the press with the double flag, then the host's
    // double-click step; the release follows as its own event.
    void DoubleClickPress(const DrawMouseEvent& e);

    // ---- hit test and selection ----
    VlmTypes::TSelObjectItem HitTest(double E, double N);
    HitTolerances Tolerances() const;
    // Whether objects of the layer kind answer picks (shown and selectable).
    bool LayerAnswers(int layerKind) const;
    static int LayerRowOf(int layerKind);
    int GripAt(int X, int Y) const;
    TSelLabelItem LabelAt(int X, int Y) const;
    void SelectObjectsInRect(int X, int Y, Qt::KeyboardModifiers Shift);
    void SelectLabelsInRect(int X, int Y, Qt::KeyboardModifiers Shift);
    // The neighbour shapes the hit test walks: the composition's.
    const std::vector<NeighbourShape>* Neighbours() const;

    // ---- overlays ----
    // With InScreen the point is pixel (y, x); with ToScreen the result is
    // pixels. Returns (easting, northing) or (pixel x, pixel y).
    QPointF TransformByGrip(int X, int Y, int FromX, int FromY, int Grip, bool Rotate, bool InScreen,
                            bool ToScreen, double N, double E) const;
    void CalcDrawnPolygon(bool WithCursor, double N, double E);
    void ShowFrameShapes(int A, int B, int Mode);

    // ---- finishing ----
    void FinishObject();
    void RemoveLastPoint();
    void ActionCancelObjectExecute();
    void CentreOnCursor();
    void ZoomOutFromMenu();
    void ZoomInFromMenu();
    void SelectAllObjects();
    void PMenuDrawPopup();

    // ---- view ----
    void ZoomOut();
    void ZoomIn();
    // The scale index one step out (to the next larger denominator) or in,
    // from the current scale as ZoomOut and ZoomIn step it.
    static int ZoomStep(bool out);
    // The wheel zooms one step about the pointer: in when turned away from
    // the user, out towards; the world point under the pointer stays under it.
    void VlmImageMouseWheel(const DrawMouseEvent& e);
    void SetScaleByName(const QString& name); // N1110, NZoomNN, N1x0000001
    void ResetView();
    // N8, N1 of the point grid's popup, TbShowPoint: the current row of the
    // boundary-point grid (DM1.TbPoint) becomes the view centre, redrawn.
    // N94 (and N93, TbShowAll, ActionViewAll) returns to the default view.
    void CentreOnCurrentPoint();
    void StoreCurrentScale();
    // What PMenuScale chooses: the document's ScaleMenuMode.
    void PMenuScaleClick(const QString& hint);
    // Mode "ScaleNote": the annotation being edited (DM1.TbNote, put into
    // editing) takes the denominator as its Scale, "0" clears it; the
    // annotation card posts it.
    static void NoteScaleClick(const QString& hint);
    // The parcel's default scale (Scale of the current parcel row); null clears it.
    void WriteParcelScale(const QVariant& scale);

    // ---- layers ----
    // Whether the user has made a layer active (a click on its caption in
    // ListLayers) or chose one when asked: new drawings go there.
    bool DrawLayerChosen = false;
    // Asks which layer a drawing goes to: a row of ListLayers, or -1 when
    // the user declines. Unset: nothing is asked.
    std::function<int()> AskDrawLayer;
    // Before the draw tool goes down: true when a layer has been chosen, now
    // or before, or nothing can ask. A row chosen now becomes the active
    // layer, shown and open for editing; the answer is kept for the window's
    // lifetime, so drawing never goes silently to the layer the window
    // starts with.
    bool ChooseDrawLayer();
    // Clicks on LVLayer and ListLayers at a pixel (row by y, column by x).
    void LVLayerClick(int x, int y);
    void ListLayersClick(int row, int x);
    // "теодолитный ход" opens the projects list, "карта" the map window.
    void ListLayersDblClick(int row, int x);
    void ActionViewPlan();
    void ActionViewAgro();
    void ActionViewNote();
    bool CheckBox5 = true, CheckBox13 = false, N119 = false;
    // Row height of the lists in pixels; LVLayer has one row.
    int LayerRowHeight = 17;
    // Whether a screen point lies over LVLayer, or, while the panel shows,
    // over ListLayers or MapLayersPanel (rectangles on the screen).
    bool PointOverLayerList(const QPoint& screen) const;
    QRect LVLayerRect, ListLayersRect, MapLayersPanelRect;
    bool MapLayersPanelVisible = false;

    // ---- window ----
    void FormShow();
    void FormActivate();
    void FormClose();

    // Reload and redraw with the interaction's own state.
    void ReloadAndRedraw();

    // The first part of the calculation table's overlay (the host's
    // RedrawTableOverlay until that table connects its own): TableImage anew, as large
    // as VlmImage, with the points being entered.
    std::shared_ptr<VectorPicture> TableImage;
    std::shared_ptr<VectorPicture> EnteredPointsPicture() const;
    void DrawEnteredPoints();
    std::function<void()> TableImageChanged;
    // The chosen construction tool's rubber figure, installed by the
    // calculation table: whether the tool shows one at its current pick, and
    // its strokes on a canvas in window pixels (red pen set) towards the
    // cursor at (X, Y), world point (E, N).
    std::function<bool()> ToolRubberShown;
    std::function<void(Canvas& c, int X, int Y, double E, double N)> ToolRubber;

    // ---- what the tools share ----
    // The cursor's pixel as a world point, snapped to a vertex (and with
    // lineSnap to a segment) when the snaps are on, with its hit.
    struct Snapped {
        VlmTypes::TSelObjectItem Hit;
        double E = 0, N = 0;
        int X = 0, Y = 0;
    };
    Snapped snap(int X, int Y, bool lineSnap);
    QPointF w(const DrawMouseEvent& e) const;
    void compose();
    // A right drag pans the picture by the drag (unless it moved at most a
    // pixel and always is false).
    void panByRightButton(const DrawMouseEvent& e, bool always);
    void openPopup(const QString& menu, const DrawMouseEvent& e, bool setShown);
    void syncLabelSelection();
    // The window's picture without any tool's figure.
    void restoreWindow();
    // The tool's figure over the window's picture, in place of the last one.
    void showOverlay(EditorTool& tool);

private:
    void runMenuItem(const QString& item);
    void toggleLayerIcon(EditorHost::LayerRow& row, int x);
    int activeRowKey() const;

    std::array<std::unique_ptr<DrawingTool>, 8> Tools;

    // The host's calculation table until the table installs its own.
    class EnteredPointsTable final : public CalcTableService {
    public:
        explicit EnteredPointsTable(DrawingInteraction& in) : In(in) {}
        void RedrawTableOverlay() override { In.DrawEnteredPoints(); }

    private:
        DrawingInteraction& In;
    } EnteredPoints{*this};
};

// Rounds half to even.
int RoundPixel(long double v);
