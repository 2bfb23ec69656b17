#pragma once
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class CalcGeodeticData;
class Dataset;
class DatasetCardGrid;
class DatasetNavigator;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;
class TDM3;
class TFileDialog;
namespace GeoFileRows {
struct Parsed;
}
class TraverseSchemeData;
class SchemeTools;

// The scheme's picture, replayed at the drawing area's size, with what the
// mouse tools show over it while a button is down: the panned picture, the
// zoom frame or the dragged label.
class SchemeImage : public QWidget {
    Q_OBJECT
public:
    SchemeImage(TraverseSchemeData& scheme, SchemeTools& tools, QWidget* parent = nullptr);
    // The tools' cursor on the image.
    void ShowCursor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TraverseSchemeData& m_scheme;
    SchemeTools& m_tools;
};

// "Расчёт и уравнивание теодолитных ходов и пикетов": the working window of
// the current project, modal and maximised: the traverse scheme above, the
// grids of fixed points, traverses, pickets and levelling below.
class TCalcGeodetic : public QDialog {
    Q_OBJECT
public:
    TCalcGeodetic(TDM3& dm, CalcGeodeticData& calc, TraverseSchemeData& scheme, QWidget* parent = nullptr);
    ~TCalcGeodetic() override;

    TDM3& Dm;
    CalcGeodeticData& Calc;
    TraverseSchemeData& Scheme;
    std::unique_ptr<SchemeTools> Tools;

    QMenuBar* MainMenu1;
    QToolBar *ToolBar1, *ToolBarZoom;
    QAction *ToolButtonDel, *ToolButtonAdd, *ToolButton3, *ToolButton8, *ToolButton4, *TBLeft, *TBRight;
    DatasetNavigator* DBNavigator;
    QLineEdit* Edit1;
    QToolButton* SpeedButton1;
    QAction *TBZoom, *TBMove, *TbLabel, *ToolButton11, *ToolButton10, *TBShowGeoTable, *TBCalcGeoTable,
        *ToolButton12, *ToolButton13, *ToolButton15, *ToolButton17, *ToolButton18;
    QLineEdit* EditScale;
    QToolButton* SpeedButton2;
    // The scale presets: PMenuScale's NS1 ... NS17 and "Шкала"'s NM1 ... NM17.
    QMenu* PMenuScale;
    QScrollArea* MapScrollBox;
    SchemeImage* MapImage;
    QSplitter* Splitter1;
    QWidget* Panel4;
    QToolButton* SpeedButton3;
    QTabWidget* PageControl1;
    QTableView *DBGrid3, *DBGrid1;
    DatasetCardGrid *DBCtrlGrid1, *DBCtrlGrid2;
    QTabBar *TabCntProj, *TabCntPoint, *TabCntHeight;
    QStatusBar* MapStatusBar;
    QLabel* StatusPanels[7];
    // Menu items with handlers of their own.
    QAction *N1, *N22, *N32, *N33, *N35, *NShowLine, *NShowCut, *NSplitPnt, *nViewPoints, *nViewColor, *nHelp;
    QAction *nRotateWay, *nCalcHorL, *N55, *N71;
    // The pop-up menu of the grids and the one of the tab controls.
    QMenu *PopupMenu, *pmMove;
    QAction *MenuItemAdd, *MenuItemEdit, *MenuItemDel, *miRotateWay, *miMoveAdd, *miMoveEdit, *miMoveDel,
        *NMoveAdd, *NMoveEdit, *NMoveDel;
    // The station card's edits (DBEdit1 ... DBEdit25, by field) and the
    // header's check boxes that choose which of them Tab visits.
    QLineEdit* DBEdit(int number) const;
    QCheckBox* CheckBoxes[21];

    void ToolButtonAddClick();
    void ToolButtonDelClick();
    void NMoveAddClick();
    void NMoveDelClick();
    void PopupMenuPopup();
    void nRotateWayClick();
    void nCalcHorLClick();
    void N55Click();
    void N71Click();
    // Index 1 to 21: the tab stop of one card edit from its check box; 0 all.
    void ApplyTabStops(int Index);
    // Scheme tools.
    void NSClick(int i);
    void EditScaleKeyUp();
    void SpeedButton2MouseUp();
    // "изменить шаблон" and "открыть": a template chosen from "Reports".
    void N57Click();
    void N58Click();
    // "Позиционирование на объект": the current station's or picket's data.
    void ToolButton15Click();

    // "Экспорт" and "Импорт": the exchange, point and measurement files, the
    // survey and total-station files, the import window and a parcel point.
    QAction *N23, *N24, *N25, *N6, *N26, *N27, *N28, *N42, *N3;
    void N23Click();
    void N24Click();
    void N25Click();
    void N6Click();
    void N26Click();
    void N27Click();
    void N28Click();
    void N42Click();
    void N3Click();
    static TFileDialog& OpenDialog1();
    static TFileDialog& SaveDialog1();

    // Life cycle: shown, activated, closing (false: the window stays).
    void FormShow();
    void FormActivate();
    bool FormClose();

    // "Выбор из списка" (also the button SpeedButton1): the project list;
    // the window goes on with the project current afterwards.
    void ChooseProject();
    void SpeedButton1Click();
    void N22Click();
    void ApplyProjectSettings();
    void PageControl1Change(int index);
    void TabCntProjChange(int index);
    void TabCntPointChange(int index);
    void TabCntHeightChange(int index);
    void ToolButton4Click();
    void TBLeftClick();
    void TBRightClick();
    void ToolButton8Click();
    void nHelpClick();
    void TBShowGeoTableClick();
    void SpeedButton3Click();
    void Splitter1Moved();
    void NShowLineClick();
    void NShowCutClick();
    void NSplitPntClick();
    void N35Click();
    // The tab controls take the captions of the computation's tabs.
    void ShowTabs();
    // The status bar and the scale edit take the scheme's texts.
    void ShowSchemeTexts();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindNavigator(Dataset* ds);
    // HV posted, then the project computed.
    void setAngles(bool right);
    // The window's parts, built once by the constructor in this order.
    void buildRecordToolBar();
    void buildSchemeToolBar();
    void buildSplitter();
    void buildStationsPage();
    void buildTraversesPage();
    void buildStationCard();
    void buildPicketsPage();
    void buildLevellingPage();
    void connectPages();
    void buildStatusBar();
    void buildMenu();
    void buildFileMenus();
    // A read file stored, then the grids' angle columns, tabs and scheme.
    void importParsed(const GeoFileRows::Parsed& parsed);
    // The scheme's drawing area: the scroll box's visible size.
    void schemeArea();
    void refitScheme();
    void splitScheme();
    bool m_splitMoved = false;
    void schemeOptionChanged(bool redrawFirst);
    void setDmsColumns(bool decimal);
    void buildCardHeader(QWidget* header);
    void buildPopups();
    bool cardKey(QObject* watched, QEvent* event);
    bool picketGridKey(QEvent* event);
    Dataset* boundDataset() const;
    bool m_filling = false;
    QHash<int, QLineEdit*> m_cardEdits;
};

namespace CalcGeodeticWindow {
// The window, made on first use over the data module, the computation and
// the scheme, and kept; shown modally with the steps of FormShow.
void Show(TDM3& dm, CalcGeodeticData& calc, TraverseSchemeData& scheme);
// The window, made when there is none, not shown.
TCalcGeodetic* Ensure(TDM3& dm, CalcGeodeticData& calc, TraverseSchemeData& scheme);
TCalcGeodetic* Existing();
// Destroys the kept window (end of a run, tests).
void Reset();
} // namespace CalcGeodeticWindow
