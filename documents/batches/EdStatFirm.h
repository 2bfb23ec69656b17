#pragma once
#include "forms/CardKitUi.h"

class QPushButton;

namespace CardBatches {
const Cards::CardSpec& PerformerSpec();
} // namespace CardBatches

// A performer row of the card counts: the firm's key, its name, the
// counts per state.
class TNewStatFirms : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewStatFirms(QWidget* parent = nullptr);
    QPushButton* SpeedButton4;
    void save() override;
    void SpeedButton4Click();
};
