#pragma once
#include "map/document/MapBitmaps.h"
#include "map/layers/LegendClasses.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;
class TPlotvue;

// The thematic legend editor of the map window's active layer: the field
// that classifies its objects, the kind of legend and the classes, each a
// value with a colour, size or picture number. Made on first use, shown
// modally; saving replaces the layer's legend and redraws the map.
class TProLegend : public QDialog {
public:
    explicit TProLegend(TPlotvue& map, QWidget* parent = nullptr);

    // Reads the active layer's table and legend into the dialog and shows it.
    void ShowLegend();
    // Fills the classes from the field's distinct values (kinds 1 to 3).
    void FillLegendClasses();
    // Repaints the samples of every row (0) or of one row.
    void DrawLegendSamples(int Row);
    void KindChanged();
    void CountChanged();
    // A double-click on the grid: a colour for the current row (kind 1 only).
    void GridDoubleClick();
    void Save();

    // The map window's picture of a number, for the samples of kind 3.
    std::function<QImage(int)> BitmapList = MapBitmaps::Picture;

    int Layer = -1;
    LegendClasses::Grid Grid;
    QComboBox *cbListTypes, *cbListLayers, *cbListFields, *cbListColor;
    QLineEdit* edLegendCount;
    QToolButton *sbSortDown, *sbSortUp;
    QTableWidget* StringGrid;
    QWidget *FieldPanel, *GridPanel;
    QPushButton *BtnSave, *BtnCancel, *BtnRefresh;

private:
    void showGrid();
    void takeGrid();
    MapTypes::TMapLayer* layer() const;

    TPlotvue& m_map;
    std::shared_ptr<LayerSql> m_table;
    bool m_filling = false;
};
