#pragma once
#include "map/find/MapFind.h"
#include "map/layers/LayerSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TPlotvue;

// The layer settings dialog of the map window: the active layer's name,
// file, label font, line, fill, kind, what is shown and at which scales,
// the fields for labels and search, and a look at its table through an SQL
// box. Made with the map window and shown modally by its layer command.
class TProLayer : public QDialog {
public:
    explicit TProLayer(TPlotvue& map, QWidget* parent = nullptr);

    // Fills the boxes from the active layer and shows the dialog modally;
    // nothing without an active layer.
    void ShowLayer();
    // Stores every box into the layer (nothing when one cannot be
    // converted), refreshes its list entry, redraws the map and closes.
    void Save();
    void DrawBrushPreview();
    void DrawLinePreview();
    // "Открыть базу данных" and "Выполнить запрос": nothing for a layer of
    // the register.
    void OpenDatabase();
    void ExecuteQuery();
    // A value chosen from one of the map window's menus for the box the
    // menu target names ("LayerScaleMin", "LayerScaleMax",
    // "LayerTextScale", "Layer").
    void MenuChosen(const QString& menu, const QVariant& value);

    int Layer = -1; // the layer edited, read when shown

    QLineEdit *EditName, *EditFileName, *EditFont, *EditSize, *EditTextColor, *EditTextScale, *EditRotate;
    QCheckBox *cbBold, *cbItalic, *cbUnderline;
    QLineEdit *EditSymbol, *EditPntBitmap, *EditWidth, *EditPenColor, *EditPenMode, *EditBrushColor;
    QCheckBox *cbViewPoints, *cbViewShadow, *cbViewNameObj, *cbForAllObjects, *cbViewInScale;
    QComboBox *cbViewField, *cbObject, *cbStreet, *cbHouse;
    QLineEdit *EditScaleMin, *EditScaleMax;
    QToolButton* KindButtons[7];
    QToolButton *SBMinSize, *SBMaxSize, *SBScale2, *SBSize, *SpeedButton8, *SpeedButton11;
    QToolButton *BtnFont, *BtnFontColor, *BtnPenColor, *BtnBrushColor, *BtnSymbol, *BtnLineStyle;
    QToolButton *BtnRotateUp, *BtnRotateDown;
    QLabel *ImageBrush, *ImageLine;
    QWidget* BrushGroup;
    QPlainTextEdit* MapMemo;
    QTableWidget* MapDBGrid;
    QPushButton *BtnOpenDb, *BtnExecSql, *BtnSave, *BtnCancel;
    // The map window's menus: scale, font size, line width, fill style.
    QMenu *PMenuZoom, *PMenuSize, *PMenuWidth, *PMenuStylePlan;

private:
    MapTypes::TMapLayer* layer() const;
    LayerSettings::Boxes boxes() const;
    void fill(const LayerSettings::Boxes& b);
    void showRows();
    void fillFieldLists();
    void popup(QMenu* menu, const QString& target, QWidget* under);
    void chooseFont();
    void chooseColour(QLineEdit* box);
    void chooseSymbol();
    void chooseLineStyle();

    TPlotvue& m_map;
    MapFind m_query;
};
