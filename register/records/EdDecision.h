#pragma once
#include "forms/CardKitUi.h"

class QComboBox;
class QLabel;

// The decision card: name, number, form number, territory, date, kind of
// ground, issuing body and its representative.
class TNewDecision : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewDecision(QWidget* parent = nullptr);

    QLineEdit* EditFirm;
    QLineEdit* EditWorking;
    QComboBox* DBLookupComboBox1;
    QPushButton *sbSelectKuatu, *SpeedButton3, *sbSelectFirm, *sbSelectWorking;
    // Oblast, district, council and settlement of the code.
    QLabel *lbArea, *lbRegion, *lbAdvice, *lbPlace;

    void ShowDecisionInfo();
    void sbSelectKuatuClick();
    void SpeedButton3Click();
    void sbSelectFirmClick();
    void sbSelectWorkingClick();

protected:
    void refresh() override { ShowDecisionInfo(); }
};
