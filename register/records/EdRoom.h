#pragma once
#include "register/records/DetailCardsUi.h"

// The room card: floor, kind (typed or chosen; a new kind joins the
// directory), area and a note; entered in series.
class TNewRoom : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewRoom(QWidget* parent = nullptr);

    QComboBox* ComboBox1;

    void FillRoomKinds();

protected:
    void refresh() override;
};
