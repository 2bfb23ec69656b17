#pragma once
#include "forms/CardKitUi.h"

class ChoiceBoxes;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace Orders {
const Cards::CardSpec& OrderCardSpec();
} // namespace Orders

// The card of one work order: the customer, the kind of work, the object,
// the term, the performer and receiver, the state, the marker colour and
// the payment.
class TNewOrder : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewOrder(QWidget* parent = nullptr);

    QComboBox *ID_TypePerson, *ID_TypeWork, *ID_TypeState, *Termin;
    QLineEdit *EditCustomer, *EditRegFirm, *EditRegPeople, *EditColor;
    QPushButton *sbCustomer, *sbTypeWork, *sbKuatu, *sbRegFirm, *sbRegPeople, *sbTypeState, *sbColor,
        *btnPrint, *btnImportIn4, *btnInvoice;

    void ShowNames();
    void save() override;
    void sbCustomerClick();
    void sbTypeWorkClick();
    void sbKuatuClick();
    void sbRegFirmClick();
    void sbRegPeopleClick();
    void sbTypeStateClick();
    void sbColorClick();

protected:
    void refresh() override;

private:
    ChoiceBoxes* m_choices = nullptr;
};
