#pragma once
#include "drawing/PictureMapLayers.h"
#include "map/MapDocument.h"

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
class TMapVlm;

// The map-document window: tool bars, the active-layer line with the layer
// list that pops down under it, the map control, menus and six status
// panels. What it does lives in its MapDocument; the window shows it and
// passes its events on.
class TPlotvue : public QMainWindow {
public:
    explicit TPlotvue(QWidget* parent = nullptr);
    ~TPlotvue() override;

    MapDocument& Doc() { return m_doc; }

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
    QLineEdit* EditScale = nullptr;
    QLabel* StatusPanels[6] = {};

    void tbLayerInsertClick();
    void tbLayerDeleteClick();
    void tbOpenImageClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    MapTool tool() const;
    void mapResized();
    void fillEntry(QTreeWidgetItem* item, const TLayerEntry& e);
    void showPanel(bool show);
    void infoAt(QPoint p);

    MapDocument m_doc;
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
