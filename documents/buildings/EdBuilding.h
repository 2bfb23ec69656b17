#pragma once
#include "documents/RegisterWindowUi.h"
#include "register/records/DetailCardsUi.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace Buildings {
const Cards::CardSpec& BuildingCardSpec();
} // namespace Buildings

// The card of one building or flat: its state and kind, the parcel it
// stands on, its number and territory, street, house, block, flat and
// floor, the address, name, area and values, the comments and its holders.
class TNewBuilding : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewBuilding(QWidget* parent = nullptr);

    QComboBox *cbState, *cbType;
    QLineEdit *EditObject, *EditStreet;
    Documents::TerritoryNames territory;
    QPushButton *sbObject, *sbKuatu, *sbStreet, *sbAddress, *abListEvent;
    QLabel *LabelFlat, *LabelFloor;
    QTableView* DBGridUser;

    // The street, territory, tabs and flat boxes as the record and the
    // boxes stand.
    void RefreshCard();
    void sbObjectClick();
    void sbKuatuClick();
    void sbStreetClick();
    void sbAddressClick();
    void save() override;

protected:
    void refresh() override;
};
