#pragma once
#include "forms/CardKitUi.h"
#include "register/records/ParcelCardLogic.h"

class QComboBox;
class QMenu;
class QStackedWidget;
class QStandardItemModel;
class QTabWidget;

// The parcel card: territory and farm, address, areas, coordinate-system
// parameters, valuation, display settings, links to earlier parcels and the
// parcel's holders.
class TNewObject : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewObject(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QLineEdit *EditArea, *EditRegion, *EditAdvice, *EditPlace, *EditKSP, *EditStreet;
    QComboBox* ComboBox2; // "активна", "пасивна"
    QPushButton *sbSelectKsp, *sbSelectKuatu, *SpeedButton6, *SpeedButton13, *SpeedButton8, *sbLinkNew,
        *sbLinkDel, *abListEvent;
    QMenu* PSelectRound;
    QTableView *DBGridLnk, *DBGridUser;
    // A new parcel's links, kept until Save stores the parcel: shown in
    // place of the stored links.
    ParcelCard::PendingLinks pendingLinks;
    QTableView* GridLnkPending;
    // The choices bound to columns by their lists of items.
    QHash<QString, QComboBox*> choices;

    void ShowAddressInfo();
    void sbSelectKuatuClick();
    void sbSelectKspClick();
    void SpeedButton6Click();
    void SpeedButton13Click();
    void MenuItem7Click(const QString& hint);
    void sbLinkNewClick();
    void sbLinkDelClick();

protected:
    void refresh() override;

private:
    // The stored links, or for a new parcel those kept for its Save.
    void showLinks();
    QStackedWidget* m_linkPages;
    QStandardItemModel* m_pendingModel;
    QComboBox* addChoice(const QString& label, const QString& column, const QStringList& items);
    QWidget* page(const QString& title);
};
