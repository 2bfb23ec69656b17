#pragma once
#include "documents/RegisterWindowUi.h"

class QMenu;

// "Заказы": the register of work orders with their customers' visits, the
// documents accepted with them and the parcels they concern; rows coloured
// by the order's deadline.
class TOrder : public DocumentRegisterWindow {
    Q_OBJECT
public:
    explicit TOrder(QWidget* parent = nullptr);

    QAction *tbAppend, *tbEdit, *tbDelete, *tbFind, *tbFindNext, *tbSelect, *tbSave;
    QTableView *DBGridBarcode, *DBGridCardsLnk, *DBGridVisit, *DBGridDoc;
    QMenu *PopupMenuOrder, *PopupMenuVisit, *PopupMenuDoc, *PopupMenuLinks;
    QAction *nAppend, *nEdit, *nDelete, *nVisitAppend, *nVisitEdit, *nVisitDelete, *nDocAppend, *nDocEdit,
        *nDocDelete, *N2, *nLinksAppend, *nLinksDelete;

    void appendOrder();
    void editOrder();
    void visit(bool append);
    void document(bool append);
    void viewDocument();
    void linkParcel();
    void DBGridBarcodeDblClick();
    void DBGridVisitDblClick();
    void DBGridDocDblClick();
    // The quick find, the typed character in.
    void QuickFind(const QString& typed);

protected:
    bool typed(QTableView* grid, const QString& text) override;
};
