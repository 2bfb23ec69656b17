#pragma once
#include "register/records/DetailCardsUi.h"

// The right-document card: the document, its dates and numbers, and an
// attached file that can be opened.
class TNewUserDoc : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewUserDoc(QWidget* parent = nullptr);

    QPushButton *SpeedButton3, *SpeedButton4;

    void SpeedButton3Click();
    void SpeedButton4Click();
};
