#pragma once
#include "forms/FormWindowsUi.h"

#include <functional>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;

// The annotation card on DM1.TbNote's current row (appended or put into
// editing by its caller): kind and layer, the style panel of the kind, the
// label panel, the point grids, and for pictures their registration and
// export. "Ok" after a save, "Cancel" otherwise.
class TNewNote : public Forms::CardWindow {
    Q_OBJECT
public:
    explicit TNewNote(QWidget* parent = nullptr);

    struct Logic : Forms::CardProtocol {
        Dataset* dataset() const override;
    } logic;
    QString& Hint() { return logic.Hint; }

    QLineEdit *NameType, *NameLayer;
    QToolButton *SpeedButton3, *SpeedButton5;
    QMenu *PSelectType, *PSelectLayer;
    QTabWidget* PageControl1;
    // The style panels of the kinds and the label panel.
    QWidget *PanelText, *PanelSymbol, *PanelPoints, *PanelLine, *PanelPolygon, *PanelImage, *PanelTextLabel;
    // Read-only style names: the point style (points, line, polygon panels),
    // the end symbols and the fill pattern.
    QLineEdit *EditPointStyle, *EditPointStyle1, *EditPointStyle2, *EditArrowFirst, *EditArrowLast,
        *EditBrushStyle;
    QToolButton *SpeedButton4, *SpeedButton9, *SpeedButton16, *SpeedButton17, *SpeedButton20, *SpeedButton28,
        *SpeedButton29, *SpeedButton30, *SpeedButton31, *SpeedButton32, *SpeedButton27, *SpeedButton33;
    // The scale pop-ups (symbol and label panels), the label panel's colour,
    // background colour and size buttons.
    QToolButton *SpeedButton19, *SpeedButton24, *SpeedButton22, *SpeedButton25, *SpeedButton23;
    QCheckBox *DBCheckBox2, *DBCheckBox3, *DBCheckBox5, *DBCheckBox7, *DBCheckBox9, *DBCheckBox10;
    QRadioButton* TextPosS[5]; // rbBottomS, rbTopS, rbLeftS, rbRightS, rbCenterS
    QRadioButton* TextPos[5];  // rbBottom, rbTop, rbLeft, rbRight, rbCenter
    QTableView *DBGridTable, *DBGridImage;
    // The line samples of the line and polygon panels.
    QLabel *ImageLine = nullptr, *ImageLine1 = nullptr;
    int SampleDraws = 0;
    // The symbol sample of the symbols panel.
    QLabel* Image1 = nullptr;
    int SymbolSampleDraws = 0;
    QMenu *PMenuTable = nullptr, *PMenuWidth = nullptr, *PMenuScale = nullptr;

    // The picture file chosen for "Выбор растрового изображения"; empty
    // when the choice is cancelled.
    static inline std::function<QString()> OpenImageFile;

    // Before it shows: the first page, the caption of the mode, the panels,
    // the style names and the label position; a new picture is chosen at once.
    void prepare();
    // The panels for the kind and the layer.
    void ArrangePanels();
    // The style names and the line samples.
    void ShowStyleNames();
    void DrawLineSamples();
    // The symbol once, centred, in the font, size and colour of the boxes
    // (the annotation's columns where a box is empty).
    void DrawSymbolSample();
    // Choice and registration of the picture, then the save.
    void ChooseAndRegisterPicture();
    void SpeedButton27Click();
    // The picture annotation into "proba" of the program folder.
    void ExportPictureLayer();
    void SpeedButton33Click();
    // The symbol panel's character from the font-and-character picker.
    void ChooseSymbol();
    // The polygon panel's fill pattern from the graphic-primitive picker.
    void ChooseFill();
    void save() override;

    // Kind (ID_Type, null for text) and layer (ID_Layer, null for
    // "обозначения"); their names follow.
    void SetKind(const QVariant& type);
    void SetLayer(const QVariant& layer);

protected:
    Forms::CardProtocol& protocol() override { return logic; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStackedWidget* m_styles = nullptr;
    QWidget* m_pointsPage = nullptr;
    // The controls of the panels: a box bound to a column of the
    // annotation, a tool button running its command guarded, a check box
    // bound to a column, the colour, font, line width and line type buttons
    // of a column, and a style panel of the stack.
    QLineEdit* boundEdit(QWidget* owner, const char* column, bool readOnly = false);
    QToolButton* toolButton(QWidget* owner, const char* name, const QString& text, std::function<void()> run);
    QCheckBox* boundCheck(QWidget* owner, const char* name, const char* column, const char* caption);
    // The colour dialog preset with the column's colour; on OK the column
    // takes the chosen one.
    QToolButton* colourButton(QWidget* owner, const char* name, const char* column);
    // The font dialog preset with FontName; on OK its name and size.
    QToolButton* fontButton(QWidget* owner, const char* name);
    // The line widths "1" to "9" under the button.
    QToolButton* widthButton(QWidget* owner, const char* name);
    // The line-type picker below the line box; it writes PenStyle itself.
    QToolButton* linesButton(QWidget* owner, const char* name, QWidget* under);
    QWidget* stylePanel(const char* name);
    // The window's parts, one a panel.
    void buildWidthMenu();
    QFormLayout* buildKindAndLayer();
    void buildTextPanel();
    void buildSymbolPanel();
    void buildPointsPanel();
    void buildLinePanel();
    void buildPolygonPanel();
    void buildImagePanel();
    void buildLabelPanel(QWidget* objects);
    void buildPointsPage();
    void connectStyleMenus();
    QMenu* styleMenu(const char* name);
    void pointMenu(const QString& item);
};
