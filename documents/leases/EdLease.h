#pragma once
#include "documents/RegisterWindowUi.h"
#include "documents/leases/LeaseLogic.h"
#include "forms/CardKitUi.h"

#include <QList>
#include <QVariant>

class ChoiceBoxes;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace Leases {
// The contract card's spec.
const Cards::CardSpec& CardSpec();
} // namespace Leases

// The card of one land lease contract: the parties, the terms and
// restrictions, the rights and duties, and the leased contours' points.
class TNewLease : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewLease(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    Documents::TerritoryNames territory;
    QComboBox *ID_TypeLease, *ID_LessorType, *ID_LeaserType, *ID_TypeArea, *ID_TypePay, *FlagReturn1,
        *FlagReturn2, *TipeUse;
    QLineEdit *EditLessor, *EditLessorPeople, *EditLessorBank, *EditLeaser, *EditLeaserPeople,
        *EditLeaserBank, *EditDecision, *EditNotary, *EditNotaryPeople, *EditRegFirm, *EditRegFirmPeople;
    QPushButton *SpeedButton6, *sbListUsers, *sbSelectWorking, *SpeedButton7, *SpeedButton10, *SpeedButton11,
        *SpeedButton3, *SpeedButton4, *SpeedButton8, *SpeedButton9, *sbSelectKuatu, *sbListDecisuion,
        *abListEvent;
    QTableView *DBGridLeasePoly, *DBGridLeasePoint, *DBGridLeaseVector;

    void ShowNames();
    void save() override;
    void pickParty(Leases::Party party);
    void pickRepresentative(Leases::Party party);
    void pickAccount(Leases::Party party);
    void pickCertifier(bool notary);
    void pickCertifierPeople(bool notary);
    void sbSelectKuatuClick();
    void sbListDecisuionClick();
    void abListEventClick();

protected:
    void refresh() override;

private:
    ChoiceBoxes* m_choices = nullptr;
    // The party's representative and account rows shown only for a legal entity.
    QList<QWidget*> m_firmOnly[2];
    QFormLayout* m_partyForm = nullptr;
};
