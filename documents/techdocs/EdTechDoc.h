/*
 * Declares the window in which one technical document is created or changed, together with the
 * spec it is built from. refresh() prepares the window's lists and names, and save() decides
 * whether it may close.
 */
#pragma once
#include "documents/RegisterWindowUi.h"
#include "forms/CardKitUi.h"

class QComboBox;
class QLineEdit;

namespace TechDocs {
// The document card's spec.
const Cards::CardSpec& CardSpec();
} // namespace TechDocs

// The card of one technical document.
class TNewTechDoc : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewTechDoc(QWidget* parent = nullptr);

    QComboBox* NAME;
    QLineEdit* ID_Kuatu;
    Documents::TerritoryNames territory;
    QLineEdit *EditTypeDoc, *EditFirm, *EditPeople;
    QPushButton *sbListTypeTech, *sbSelectKuatu, *sbSelectFirm, *sbSelectPeople;

    // Must follow each change of a code, since the names shown are not bound to columns.
    void ShowNames();
    void save() override;
    void sbListTypeTechClick();
    void sbSelectKuatuClick();
    void sbSelectFirmClick();
    void sbSelectPeopleClick();

protected:
    void refresh() override;
};
