#pragma once
#include "register/records/DetailCardsUi.h"

// The privilege card: kind, state, registration, share, term and the
// decision it rests on.
class TNewPrivilege : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewPrivilege(QWidget* parent = nullptr);

    QLineEdit* EditDecision;
    QPushButton* sbListDecisuion;

    void sbListDecisuionClick();

protected:
    void refresh() override;
};
