#pragma once
#include "documents/RegisterWindowUi.h"
#include "forms/CardKitUi.h"

class QComboBox;
class QLineEdit;

namespace Gosakts {
// The act card's spec.
const Cards::CardSpec& CardSpec();
} // namespace Gosakts

// The card of one state act.
class TNewGosakt : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewGosakt(QWidget* parent = nullptr);

    Documents::TerritoryNames territory;
    QLineEdit *EditDecFirm, *EditDecPeople, *EditLndFirm, *EditLndPeople;
    QComboBox *ID_TYPELEGAL, *ID_TypeStatus;
    QPushButton *SpeedButton5, *sbSelectKuatu, *sbSelectFirm1, *sbSelectPeople1, *sbSelectFirm2,
        *sbSelectPeople2, *abListEvent;

    void ShowNames();
    void save() override;
    void SpeedButton5Click();
    void sbSelectKuatuClick();
    // The body of the act (1: Dec_Firm, 2: Lnd_Firm) and its representative.
    void selectFirm(int body);
    void selectPeople(int body);
    void abListEventClick();

protected:
    void refresh() override { ShowNames(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
};
