#pragma once
#include "forms/CardKitUi.h"

class QPushButton;
class QTabWidget;

namespace CardBatches {
const Cards::CardSpec& DistrictSpec();
} // namespace CardBatches

// A district row of the card counts: its code and name, the counts per
// state and the typed period figures.
class TNewStatistics : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewStatistics(QWidget* parent = nullptr);
    QPushButton* SpeedButton4;
    QTabWidget* PageControl1;
    void save() override;
    void SpeedButton4Click();
};
