#pragma once
#include "register/records/DetailCardsUi.h"

class QMenu;

// The plan-contour card: name, land type and purpose, address, number,
// drawing style, object type, its points, building characteristics and
// its rooms.
class TNewPlan : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewPlan(QWidget* parent = nullptr);

    QLineEdit *EditTypeLand, *EditTypeUses, *EditTypeFill, *EditObjectIKN;
    QPushButton *SpeedButton3, *SpeedButton5, *SpeedButton4, *SpeedButton87, *SpeedButton88;
    QTableView* DBGridFloor;
    QMenu* PopupMenu1;

    void ShowPlanInfo();
    void SpeedButton3Click();
    void SpeedButton5Click();
    void SpeedButton4Click();
    void SpeedButton87Click();
    void SpeedButton88Click();
    void MenuItem7Click();
    void MenuItem8Click();
    void MenuItem9Click();

protected:
    void refresh() override;
};
