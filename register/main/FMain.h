#pragma once
#include "register/main/RegisterMain.h"
#include "shell/ShellLinks.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class Dataset;
class DatasetNavigator;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QSplitter;
class QTabBar;
class QTabWidget;
class QTimer;
class QTableView;
class QToolBar;
class QToolButton;

// The land-parcel register window: the parcel list on the left, the holders
// and the fourteen tabs of the current parcel on the right. Every grid and
// panel shows a dataset of the working data module; the logic lives in
// TMainData, which this window shows.
class TMain : public QWidget, public TMainData, public ParcelRegisterLink {
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // ParcelRegisterLink
    void ClickWindowItem(const QString& itemName) override;
    int PanelUsersHeight() const override;
    int PanelRightWidth() const override;
    QString EditSQLText() const override;

    // Activation (whenever the window becomes the active MDI child).
    void FormActivate();

    // A move of the parcel or the holder only asks for the panels: they are
    // refreshed once the moves stop (a zero-delay timer, restarted by every
    // move), so that stepping through the list reads them once, for the
    // position it settles on. The list's details (holders, contours, the
    // tabs' rows) follow it the same way: a run of steps re-reads them once.
    // A refresh brings the details onto the list's record first and takes
    // the waiting one's place.
    void RefreshParcelPanels() override;
    void SettlePanels() override;
    // While the window is active, the list's details that neither the
    // holders' grid nor the shown tab shows follow the list only when read
    // or when their tab is opened; the panels' texts of hidden tabs are
    // filled when their tab is opened. Otherwise all follow it as it moves.
    void FollowShownTab();
    bool PanelShown(const char* control) const override;

    QToolBar* ToolBar6 = nullptr;
    DatasetNavigator* DBNavigator = nullptr;
    QMenuBar* MainMenu = nullptr;
    QWidget* PanelLeft = nullptr;
    QWidget* Panel14 = nullptr;
    QToolButton *sbSortIKN = nullptr, *sbSortAddress = nullptr, *sbSortArea = nullptr, *sbSortCode = nullptr,
                *sbSortOk = nullptr, *sbSortFlag = nullptr;
    QTableView* DBGridObject = nullptr;
    QWidget* Panel15 = nullptr;
    QLineEdit* EditSQLEdit = nullptr; // objectName "EditSQL"
    QToolButton* sbSelectKsp = nullptr;
    QPlainTextEdit* MemoSQLEdit = nullptr; // objectName "MemoSQL"
    QToolButton *sbTableActive = nullptr, *sbTableQuery = nullptr;
    QSplitter *Splitter1 = nullptr, *Splitter2 = nullptr;
    QWidget *PanelRight = nullptr, *PanelUsers = nullptr, *PanelExpert = nullptr;
    QTableView* DBGridUser = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTabBar* TabControlPolygon = nullptr;
    QWidget* StatusBar1 = nullptr;
    QLabel* StatusPanel[4] = {};
    QLineEdit *DBEdit46 = nullptr, *DBEdit48 = nullptr;

    // The grids by name ("DBGridPoint") and the pop-up menus ("pMenuPoint").
    QTableView* Grid(const QString& name) const { return m_grids.value(name); }
    QMenu* PopupMenu(const QString& name) const { return m_popups.value(name); }
    // The item of that name; made and added to the menu or pop-up of that
    // name (none when empty) when the window has none yet.
    QAction* AddCommand(const QString& menuName, const QString& name, const QString& caption);

protected:
    void StateChanged() override;
    bool IsActiveForm() const override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildMenus();
    void buildLeft();
    void buildRight();
    void buildTabs();
    QTableView* addGrid(QWidget* parent, const QString& name, Dataset* dataset, const QStringList& fields,
                        const QStringList& titles, const QString& popup, bool editableWithRight);
    QMenu* addPopup(const QString& name, QWidget* grid);
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption);
    void applyState();

    QHash<QString, QTableView*> m_grids;
    QHash<QString, QMenu*> m_popups;
    QHash<QTableView*, bool> m_gridEditableWithRight;
    QButtonGroup* m_sortGroup = nullptr;
    bool m_shownOnce = false;
    bool m_syncing = false;
    QTimer* m_panelsTimer = nullptr;
    // The parcel list, whose details follow its steps once they settle
    // while the window is open.
    QPointer<Dataset> m_parcels;
};

// Installs the register's window factory in the main frame's links.
void RegisterMainWindow();
