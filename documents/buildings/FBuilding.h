#pragma once
#include "documents/RegisterWindowUi.h"
#include "shell/ShellLinks.h"

class QLabel;
class QMenuBar;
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

    QMenuBar* MainMenu1;
    QAction *tbRecordNew, *tbRecordEdit, *tbRecordDel, *ToolButton5, *tbFindNext, *tbSelect, *tbSave,
        *tbPrintRegCard;
    QTableView *DBGridObject, *DBGridUser, *DBGridPlan, *DBGridListDoc, *DBGridServitut, *DBGridRestriction,
        *DBGridPledge;
    QWidget* PanelUsers;
    QTabWidget* PageControl1;
    QLineEdit* EditSQL;
    QPlainTextEdit* MemoSQL;
    QPushButton* sbTableActive;
    QMenu *PopupMenuObject, *PopupMenuUser, *pMenuListDoc, *pMenuPlan, *pMenuServitut, *pMenuRestriction,
        *pMenuPledge;
    QAction *nObjectNew, *nObjectEdit, *nObjectDel, *N179, *nObjectMark, *nObjectUnMark, *N181, *nUserNew,
        *nUserEdit, *nUserDel, *nUserClone, *MenuItem1;
    QAction *mObjectNew, *mObjectEdit, *mObjectDel, *mUserNew, *mUserEdit, *mUserDel, *mUserClone, *N120;
    // The menu "Окна"'s register windows.
    QList<QAction*> windowItems;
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

    void mObjectNewClick();
    void mObjectEditClick();
    void mUserNewClick();
    void mUserEditClick();
    void mUserCloneClick();
    // The create, edit and delete commands of the followed grid.
    void RecordNew();
    void RecordEdit();
    void RecordDelete();
    // "Печать по отмеченным" with the template chosen.
    void PrintMarked(const QString& file);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool typed(QTableView* grid, const QString& text) override;

private:
    void applyRights();
    void buildMenus();
    QString m_sort;
};
