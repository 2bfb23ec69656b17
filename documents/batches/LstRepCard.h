#pragma once
#include "forms/CardKitUi.h"

namespace CardBatches {
const Cards::PickerSpec& ReplicationListSpec();
} // namespace CardBatches

// "Список репликаций": maintained here, chosen by the cards window.
class TListReplication : public TListWindow {
    Q_OBJECT
public:
    explicit TListReplication(QWidget* parent = nullptr);

protected:
    void beforeShow() override;
    void createCommand() override;
    void editCommand() override;
    void deleteCommand() override;
};
