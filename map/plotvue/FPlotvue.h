#pragma once
#include "drawing/PictureMapLayers.h"
#include "map/document/MapDocument.h"
#include "map/tools/MapToolSet.h"
#include "shell/ProgramEnd.h"

#include <QMainWindow>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TFindPlotvue;
class TMapVlm;
class TProLayer;
class TProLegend;

// The map-document window: tool bars, the active-layer line with the layer
// list that pops down under it, the map control, menus and six status
// panels. What it does lives in its MapDocument; the window shows it and
// passes its events on.
class TPlotvue : public QMainWindow, public ProgramEndWork {
public:
    explicit TPlotvue(QWidget* parent = nullptr);
    ~TPlotvue() override;

    // At the end of the run the document is kept as on closing: a new one
    // with layers through the save-as dialog.
    void ProgramEnding() override;

    MapDocument& Doc() { return m_doc; }
    MapToolSet& Tools() { return m_tools; }

    // Draws the document and shows it on the map control.
    void Redraw();
    void ShowScaleStatus(std::optional<QPoint> Mouse = std::nullopt);
    // The status bar's gauge: the upper bar for reading, the lower for drawing.
    void DrawProgress(double Lower, double Upper);
    void UpdateToolButtons();
    void RebuildLayerList();
    void ShowActiveLayer(int Position);
    // Creates the map-document window when there is none and shows it.
    static TPlotvue* Instance();
    // The window in front: the active child of the main frame, and its frame
    // the active window. The new and open project commands and the picture
    // layer's file dialog end with it, whichever window the work or the
    // dialog's closing made active meanwhile.
    void BringForward();

    // Set by app/: moves the register's parcel query to the parcel and shows its card; false when
    // the query has no such parcel.
    std::function<bool(int ID_Object)> OpenParcelCard;

    // Controls by their names.
    TMapVlm* MapImage = nullptr;
    QWidget* MapScrollBox = nullptr;
    QTreeWidget* LVLayer = nullptr;
    QWidget* MapLayersPanel = nullptr;
    QTreeWidget* ListLayers = nullptr;
    QToolBar* ToolBarMain = nullptr;
    QToolBar* ToolBarZoom = nullptr;
    QToolBar* ToolBarView = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* PBZoom = nullptr;
    QAction* TbLen = nullptr;
    QAction* tbInfo = nullptr;
    QAction* PBPick = nullptr;
    QAction* pbDraw = nullptr;
    QAction* pbEdit = nullptr;
    QAction* tbOpenImage = nullptr;
    QAction* TBZoom = nullptr;
    QAction* TBMove = nullptr;
    QAction* tbZoomOut = nullptr;
    QAction* tbZoomIn = nullptr;
    QAction* TbViewLayers = nullptr;
    QAction* tbPriorZoom = nullptr;
    QAction* tbNextZoom = nullptr;
    QAction* tbOpenProject = nullptr;
    QAction* tbSaveProject = nullptr;
    QAction* tbLayerInsert = nullptr;
    QAction* tbLayerDelete = nullptr;
    QAction* TbViewObjects = nullptr;
    QAction* TbSelectObject = nullptr;
    QAction* SBScale1 = nullptr;
    QLineEdit* EditScale = nullptr;
    QLabel* StatusPanels[6] = {};

    void tbLayerInsertClick();
    void tbLayerDeleteClick();
    void tbOpenImageClick();

    // ---- "Слой"
    QAction* nOpenLayer = nullptr;
    QAction* nCloseLayer = nullptr;
    QAction* nNewLayerPoint = nullptr;
    QAction* nNewLayerPolyline = nullptr;
    QAction* nNewLayerPoligon = nullptr;
    QAction* N23 = nullptr; // a picture layer
    // The register's layers: blocks, parcels, plan contours, soil groups,
    // servitudes, restrictions.
    QAction* N136 = nullptr;
    QAction* N66 = nullptr;
    QAction* N137 = nullptr;
    QAction* N138 = nullptr;
    QAction* N139 = nullptr;
    QAction* N140 = nullptr;
    QAction* N7 = nullptr;
    // The layer list's pop-up menu.
    QMenu* PMenuLayers = nullptr;
    QAction* mPropertiesLayer = nullptr;
    // A new layer of the shape type (1, 3, 5, 15) from its template, under
    // the name the dialog "Создание слоя" gives.
    void NewLayerFromTemplate(int ShapeType);
    // A layer of the register, kind 0..5 in the order of the items above.
    void AddDatabaseLayer(int Kind);
    // "Пересчёт слоя": the extent of all layers computed again.
    void N7Click();
    // The list entry double-clicked becomes active and its settings open.
    void ListLayersDblClick(int Position);

    // ---- "Вид"
    QAction* nZoomIn = nullptr;
    QAction* nZoomOut = nullptr;
    QAction* nViewLayers = nullptr;
    QAction* nViewObjects = nullptr;
    QAction* N49 = nullptr;
    QAction* N58 = nullptr;
    QAction* N36 = nullptr;
    QAction* N96 = nullptr;
    QAction* aPriorObject = nullptr;
    QAction* aNextObject = nullptr;
    // "Просмотр текущего объекта": the active layer's selection, else its
    // extent, fitted in the view. "Позиционирование на объект": the same,
    // or on a parcel layer the register's current parcel. Nothing without
    // an active layer.
    void TbViewObjectsClick();
    void TbSelectObjectClick();
    // The objects pop-up of the active-layer box: the active layer's
    // objects viewed and positioned on as by the tool buttons; its
    // "Параметры", "Удалить" and "Дублировать" have no command and are
    // shown disabled.
    QMenu* PMenuObjects = nullptr;
    QAction* pnViewObjects = nullptr;
    QAction* pnSelectObject = nullptr;
    QAction* pnEditObjects = nullptr;
    QAction* N65 = nullptr;
    QAction* N119 = nullptr;
    // "Шкала" (NM1..NM19) and the pop-up of SBScale1 (NS1..NS19, of which
    // the last two do nothing).
    QMenu* MenuScale = nullptr;
    QMenu* PMenuScale = nullptr;
    // The ruler's "Удалить" (Del while a measurement is under way).
    QAction* NDelPoint = nullptr;
    void NDelPointClick();

    // ---- Documents
    // The first activation in a run opens the last document, else shows the
    // welcome window; every activation updates the tool buttons.
    void FormActivate();
    // Reads the document and shows it: layer list, active layer, view,
    // drawing. False when it was not read (no such file).
    bool OpenDocument(const QString& path);
    // The open dialog; 1 when a ".pvx" document was chosen and read.
    int OpenDocumentDialog();
    // The save-as dialog: asks before replacing a document, writes it and
    // reads it back under its new name. False when nothing was saved.
    bool SaveDocumentAsDialog();
    // "Сохранить": to the document's path, else through the save-as dialog.
    bool SaveDocument();
    // On closing: a document with a path is saved; a new one with layers
    // is offered to the save-as dialog, and after a cancel it stays open in
    // the window as it was (closing only minimises the window).
    void CloseDocument();

    // ---- Menu commands
    void nFileNewClick();
    void nFileOpenClick();
    void nFileSaveClick();
    void N20Click();
    void N54Click();
    void N25Click();
    void N121Click();
    void N35Click();
    void N57Click();
    void menuEditClick();
    void mObjectDeleteClick();
    void nEditInfoClick();
    void nSnapClick();
    void N130Click();
    void N131Click();
    void N134Click();
    void N135Click();

    // Windows built elsewhere, set when they exist; until then their
    // commands are disabled: the print layout, the quick find box, the find
    // window and its next match. The deletion of the selected objects is
    // the document's own.
    std::function<void()> PrintLayout;
    std::function<void()> QuickFind;
    std::function<void()> FindWindow;
    std::function<void()> FindNext;
    std::function<void()> DeleteSelectedObjects;
    // The "Поиск" and "Печать..." items follow what is connected.
    void UpdateConnectedItems();

    // The layer settings dialog and the hidden find window, made with the
    // window; the legend editor, made on first use. The layer menu's
    // "Параметры слоя" and "Параметры обозначений" open the first and the last.
    TProLayer* ProLayer = nullptr;
    TFindPlotvue* FindPlotvue = nullptr;
    TProLegend* ProLegend = nullptr;
    QAction* nPropertiesLayer = nullptr;
    QAction* nProLegend = nullptr;
    void nPropertiesLayerClick();
    void nProLegendClick();

    QAction* nFileNew = nullptr;
    QAction* nFileOpen = nullptr;
    QAction* nFileSave = nullptr;
    QAction* N20 = nullptr;
    QAction* N54 = nullptr;
    QAction* N25 = nullptr;
    QAction* N27 = nullptr;
    QAction* N121 = nullptr;
    QAction* N35 = nullptr;
    QAction* N57 = nullptr;
    QAction* mObjectDelete = nullptr;
    QAction* nEditInfo = nullptr;
    QAction* nSnap = nullptr;
    QAction* TBPointsSnap = nullptr;
    QAction* N130 = nullptr;
    QAction* N131 = nullptr;
    QAction* N132 = nullptr;
    QAction* N134 = nullptr;
    QAction* N135 = nullptr;
    QAction* nAbout = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The tool the checked buttons name; none for a tool of no map action.
    MapTool* tool();
    // The tool's figure over the map control's back buffer.
    void showOverlay(MapTool& Tool, MapOverlay What);
    // The selection as the active tool shows it: the frame, the vertices or
    // the information marks.
    void showSelectionOverlay();
    void mapResized();
    void fillEntry(QTreeWidgetItem* item, const TLayerEntry& e);
    void showPanel(bool show);
    void infoAt(QPoint p);
    void setupView();
    // Shows what the document holds after it was read or emptied.
    void showDocument();
    void buildDocumentMenus();
    // The "Слой", "Вид" and scale menus with their keys and buttons.
    void buildLayerMenu();
    void buildViewMenus();
    // After a layer joined the document: the list, the new layer active,
    // and a first layer with an extent shown whole.
    void layerAdded();
    // The ruler's state in the menu: "Удалить" with Del while measuring.
    void updateRulerItems();
    // The measured points drawn over the map up to the mouse, their
    // measures in the status bar; the map without them when it ended.
    void showRuler();
    void endRuler();
    // Makes the layer dialogs and the find window and connects their commands.
    void createLayerDialogs();

    MapDocument m_doc;
    MapToolSet m_tools{m_doc};
    bool m_activated = false;
};

// The map document as the parcel picture reads it: the window's layers,
// list order, folder and drawing routines. Creating the window goes through
// the main frame's "wMap", so that the frame keeps the one window.
class PlotvueDocumentLink : public MapDocumentLink {
public:
    void ShowWindow() override;
    std::vector<int> LayerOrder() const override;
    QString Folder() const override;
    MapVlmView& MapImage() override;
    void DrawPolygonShadow(Canvas& canvas, const QPolygon& points) override;
    double DecodeShapeCoordinate(double value, int axis) const override;

private:
    MapVlmView m_empty;
};
