#pragma once
#include "documents/RegisterWindowUi.h"

class QMenu;

// "Государственные акты": the register of state acts with their links to
// parcels and right holders.
class TGosakt : public DocumentRegisterWindow {
    Q_OBJECT
public:
    explicit TGosakt(QWidget* parent = nullptr);

    QAction *tbAppend, *tbEdit, *tbDelete, *ToolButton3, *tbFind, *tbFindNext, *tbSelect, *tbSave,
        *tbCreateRegCard, *ToolButton2;
    QTableView *DBGridBarcode, *DBGrid2;
    QMenu* PopupMenu2;
    QAction *nLinksAppend, *nLinksEdit, *nLinksDelete;

    void nAppendClick();
    void nEditClick();
    // A new act in its card, the list read again after "Ok".
    void appendAct();
    // The current act in its card.
    void editAct();
    void nDeleteClick();
    void ToolButton3Click();
    void tbSaveClick();
    void DBGridBarcodeDblClick();
    void nLinksAppendClick();
    void nLinksEditClick();
    void nLinksDeleteClick();
    // The quick find, the typed character in.
    void QuickFind(const QString& typed);

protected:
    bool typed(QTableView* grid, const QString& text) override;

private:
    void pickLink(bool append);
};
