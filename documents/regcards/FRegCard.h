#pragma once
#include "documents/RegisterWindowUi.h"

class QMenu;
class QMenuBar;

// "Регистрационные карточки": the cards with their links, the card states,
// replications and the statistics by district and by performer.
class TRegCard : public DocumentRegisterWindow {
    Q_OBJECT
public:
    explicit TRegCard(QWidget* parent = nullptr);

    QMenuBar* MainMenu1;
    QAction *tbAppend, *tbEdit, *tbDelete, *tbFind, *tbFindNext, *tbSelect, *tbSave, *tbRecalcSum, *tbFilter,
        *tbSetValues, *tbSetScan, *nPrintCard, *N39, *nUnSelectAllCards, *N25, *N57, *N58, *nLinksAppend,
        *nLinksDelete;
    QTableView *DBGridCard, *DBGridCardsLnk, *DBGridStatistics, *DBGridStatus, *DBGridStatFirms,
        *DBGridReplication;
    QMenu *FilterMenu, *SetValuesMenu, *SetScanMenu, *PopupMenuCards, *PopupMenuLinks;
    // The window items ("wOrder" ...), mirroring the main frame's.
    QList<QAction*> windowItems;

    // Read "pqv.ini", position the lists, mirror the frame's window items.
    void FormShow();
    void appendCommand();
    void editCommand();
    void deleteCommand();
    void tbSaveClick();
    void tbRecalcSumClick();
    // The filters: 0 all, 1 replication, 2 chosen states, 3 other states.
    void filterCommand(int item);
    // The batch: 0 replication, 1 performer, 2 state, 3 territorial code.
    void setValuesCommand(int item);
    // The same values applied to each card whose barcode is scanned.
    void setScanCommand(int item);
    // The field clipboard text of the selected column; its paste.
    void N57Click();
    static void N58Click();
    void QuickFind(const QString& typed);
    // The keys of the selected cards.
    QList<int> selectedCards() const;
    QList<int> selectedStates() const;

protected:
    bool typed(QTableView* grid, const QString& text) override;
    void showEvent(QShowEvent* event) override;

private:
    void pickLink(bool append);
    // The editor of a statistics or replication grid's rows; empty for others.
    QString batchEditor(QTableView* grid) const;
    // Asks for the value of a batch: its column, the value and its shown text.
    bool askValue(int item, QString& column, QVariant& value, QString& shown);
    int m_filter = 1, m_setValues = 0;
};
