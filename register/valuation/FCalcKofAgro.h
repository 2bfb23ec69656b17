#pragma once
#include "register/valuation/CalcKofAgroLogic.h"

#include <QDialog>

class DatasetNavigator;
class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTableView;
class QToolButton;

// The valuation window: the farm's land-use categories above, the soil
// groups of the current category below, the share and index computation,
// the money valuation, the reports and the import of coefficients.
class TCalcKofAgro : public QDialog {
    Q_OBJECT
public:
    explicit TCalcKofAgro(QWidget* parent = nullptr);
    ~TCalcKofAgro() override;

    // The window, created on first use and kept.
    static TCalcKofAgro* instance();
    static TCalcKofAgro* existing();
    // The register's command: the window (made on first use) shown modally.
    static void Show();

    CalcKofAgroLogic logic;

    QMenuBar* MainMenu = nullptr;
    DatasetNavigator* DBNavigator = nullptr;
    QLineEdit* EdNameKSP = nullptr;
    QTableView *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    QToolButton *sbSortObject = nullptr, *sbSortAgro = nullptr;
    QMenu* PopupMenu1 = nullptr;
    // Tool buttons and menu items by name ("ToolButton4", "N13", "nCreate").
    QAction* Item(const QString& name) const;

    void FormShow();
    void tbSelectKSPClick();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void N13Click();
    void N17Click();
    void ToolButton8Click();
    void N16Click();
    void N23Click();
    void PopupMenu1Popup();
    // The grid the navigator and the record buttons work on.
    void GridEnter(QTableView* grid);
    bool OnGrounds() const { return m_current == DBGrid2; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addItem(QMenu* menu, const char* name, const char* caption);
    void buildToolBar(class QToolBar* bar);
    void buildMenus();
    QHash<QString, QAction*> m_items;
    QTableView* m_current = nullptr;
};
