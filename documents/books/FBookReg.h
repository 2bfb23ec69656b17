#pragma once
#include "documents/RegisterWindowUi.h"
#include "documents/books/BooksExchange.h"

class QMenu;
class QLabel;

// "Книги регистрации": the books, the entries of the current book, the
// entry's parcel links and the statistics per district with their totals.
class TBookReg : public DocumentRegisterWindow {
    Q_OBJECT
public:
    explicit TBookReg(QWidget* parent = nullptr);

    QAction *tbAppend, *tbEdit, *tbDelete, *tbFind, *tbFindNext, *tbSeek, *tbSave, *tbPrintBookReg,
        *ToolButton1, *tbExport, *tbImport, *tbImpFromExcel, *tbImpFromExcel2;
    QTableView *DBGrid, *DBGridLnk, *DBGrid1, *DBGridStatistics;
    QMenu *pMenu, *pMenuLinks, *pMenuObject, *PopupMenuStatistics;
    QAction *nLinksAppend, *nLinksEdit, *nLinksDelete, *N2, *N3, *N4;
    // The totals: "всего" and "в т.ч. паи", S15/P15 then 01 to 14.
    QList<QLabel*> totals, shares;

    void FormShow();
    void appendCommand();
    void editCommand();
    void deleteCommand();
    void nLinksAppendClick();
    void nLinksEditClick();
    void nObjectAppendClick();
    void ShowTotals();
    // The entries' field clipboard text: copy of the selected column, paste.
    void N3Click();
    static void N4Click();
    // The waybill: the firm, the person, then the scanned books.
    static void ToolButton1Click();
    // The Paradox pair: export of every book, import of a pair.
    static void tbExportClick();
    static void tbImportClick();
    // Entries of the current book from a workbook in the layout.
    static void ImportFromExcel(BooksExchange::Layout layout);

protected:
    bool typed(QTableView* grid, const QString& text) override;
    void showEvent(QShowEvent* event) override;
};
