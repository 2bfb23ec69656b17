#pragma once
#include "documents/RegisterWindowUi.h"
#include "shell/ShellLinks.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// " Недвижимость": the register of real-estate objects with their holders of
// rights, the plan objects they consist of, the holders' documents and the
// buildings' servitudes, restrictions and pledges.
class TBuilding : public DocumentRegisterWindow, public BuildingWindowLink {
    Q_OBJECT
public:
    explicit TBuilding(QWidget* parent = nullptr);

    QAction *tbRecordDel, *ToolButton5, *tbFindNext, *tbSelect, *tbSave, *tbPrintRegCard;
    QTableView *DBGridObject, *DBGridUser, *DBGridPlan, *DBGridListDoc, *DBGridServitut, *DBGridRestriction,
        *DBGridPledge;
    QWidget* PanelUsers;
    QTabWidget* PageControl1;
    QLineEdit* EditSQL;
    QPlainTextEdit* MemoSQL;
    QPushButton* sbTableActive;
    QMenu *PopupMenuObject, *PopupMenuUser, *pMenuListDoc;
    QAction *nObjectDel, *N179, *nObjectMark, *nObjectUnMark, *N181, *nUserDel, *MenuItem1;
    // The holder's boxes by objectName ("edUserName", ...).
    QHash<QString, QLineEdit*> holderBoxes;

    int PanelUsersHeight() const override;
    QString EditSQLText() const override;

    // The list read again from the filter box and the pressed sort button.
    void RebuildQuery();
    void RefreshPanels();
    void EnableCommands();
    void sbTableActiveClick();
    void EditSQLEnter();
    void QuickFind(const QString& typed);
    QString pressedSort() const { return m_sort; }

protected:
    bool typed(QTableView* grid, const QString& text) override;

private:
    void applyRights();
    QString m_sort;
};
