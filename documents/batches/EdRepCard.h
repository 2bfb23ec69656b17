#pragma once
#include "forms/CardKitUi.h"

class QPushButton;

namespace CardBatches {
const Cards::CardSpec& ReplicationSpec();
} // namespace CardBatches

// A replication: its date, number, name and card counts.
class TNewReplication : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewReplication(QWidget* parent = nullptr);
    QPushButton* SpeedButton14;
    void save() override;
    void SpeedButton14Click();
};
