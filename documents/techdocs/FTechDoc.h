#pragma once
#include "documents/RegisterWindowUi.h"

class QMenu;

// "Техническая документация": the register of the technical documentation
// of land management with its links to parcels and right holders.
class TTechDoc : public DocumentRegisterWindow {
    Q_OBJECT
public:
    explicit TTechDoc(QWidget* parent = nullptr);

    QAction *ToolButton3, *ToolButton26, *ToolButton1, *tbFind, *tbFindNext, *tbSelect, *tbSave;
    QTableView *DBGridBarcode, *DBGridCardsLnk;
    QMenu *pMenuMain, *pMenuLinks;
    QAction *MenuItem4, *MenuItem5, *MenuItem6, *nLinksAppend, *nLinksDelete;

    void ToolButton3Click();
    void ToolButton26Click();
    void ToolButton1Click();
    // A new document in its card, the list read again after "Ok".
    void appendDoc();
    // The current document in its card.
    void editDoc();
    void tbSaveClick();
    void DBGridBarcodeDblClick();
    void nLinksAppendClick();
    void nLinksDeleteClick();
    // The quick find, the typed character in.
    void QuickFind(const QString& typed);

protected:
    bool typed(QTableView* grid, const QString& text) override;
    void showEvent(QShowEvent* event) override;
};
