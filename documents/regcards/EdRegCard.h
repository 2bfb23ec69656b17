#pragma once
#include "documents/RegisterWindowUi.h"
#include "forms/CardKitUi.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace RegCardCard {
// The registration card editor's spec.
const Cards::CardSpec& CardSpec();
} // namespace RegCardCard

// The card of one registration card: the card's own values, then the
// other information, its state act, lease and performer.
class TNewRegCard : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewRegCard(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    Documents::TerritoryNames territory;
    QLineEdit *EditRegFirm, *EditRegPeople;
    QComboBox *DBLookupComboBoxTypeLegal, *ComboBoxTypeRight, *ComboBoxTypeUser, *DBLookupComboBox1,
        *DBLookupComboBox2, *ComboBoxGosAkt, *ComboBoxDoing;
    QLabel *LabelGosAkt, *LabelLease;
    QLineEdit* DBEditLease;
    QPushButton *sbSelectKuatu, *SpeedButton3, *SpeedButton5, *sbSelectFirm1, *sbSelectPeople1, *SpeedButton7,
        *abListEvent;

    void ShowCardLookups();
    void save() override;
    void ComboBoxTypeRightClick();
    void ComboBoxTypeUserClick();
    void ComboBoxDoingChange();
    void SpeedButton3Click();
    void SpeedButton5Click();
    void sbSelectKuatuClick();
    void sbSelectFirm1Click();
    void sbSelectPeople1Click();
    // The card's registrar chosen among the workers of its body.
    void pickRegistrar();
    void SpeedButton7Click();

protected:
    void refresh() override;

private:
    bool m_filling = false;
};
