#pragma once
#include "register/records/DetailCardsUi.h"

// The boundary-point card: numbers, coordinates, distances, label offsets
// and the point symbol; entered in series.
class TNewPoints : public TDetailCard {
    Q_OBJECT
public:
    explicit TNewPoints(QWidget* parent = nullptr);

    QLineEdit *EditTypePoint, *EditBuffer;
    QPushButton* SpeedButton5;

    void ShowTypePoint();
    void SpeedButton5Click();

protected:
    void refresh() override;
};
