#pragma once
#include "documents/RegisterWindowUi.h"

class QMenu;

// "Договора аренды": the register of land lease contracts with their leased
// contours, the contours' points and the points' neighbours.
class TLease : public DocumentRegisterWindow {
    Q_OBJECT
public:
    explicit TLease(QWidget* parent = nullptr);

    QAction *tbMainAppend, *tbMainEdit, *tbMainDelete, *tbFind, *tbFindNext, *tbSelect, *tbSave, *tbDraw,
        *ToolButton2;
    QTableView *DBGridLease, *DBGridObject, *DBGridPoint, *DBGridVector;
    QMenu *PopupMenuLease, *PopupMenuObject;
    QAction *nLeaseAppend, *nLeaseEdit, *nLeaseDelete, *nObjectAppend, *nObjectEdit, *nObjectDelete;

    // The toolbar's commands, by the grid that last got the focus.
    void tbMainAppendClick();
    void tbMainEditClick();
    void tbMainDeleteClick();
    void tbSaveClick();
    void tbDrawClick();
    void ToolButton2Click();
    void DBGridLeaseDblClick();
    void DBGridObjectDblClick();
    // The quick find, the typed character in.
    void QuickFind(const QString& typed);

protected:
    bool typed(QTableView* grid, const QString& text) override;

private:
    void appendContract();
    void editContract();
    void linkParcel(bool append);
};
