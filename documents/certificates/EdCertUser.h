#pragma once
#include "forms/CardKitUi.h"

class ChoiceBoxes;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QTableView;

namespace Certificats {
const Cards::CardSpec& EntryCardSpec();
} // namespace Certificats

// The card of one holder entry of a certificate, with the links to the
// entries it ends or passes.
class TNewCertUser : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewCertUser(QWidget* parent = nullptr);

    QLineEdit *EditCertificat, *EditNameUser, *EditNameDec, *EditObject;
    QComboBox* ID_Type;
    QPushButton *sbListPeople, *sbListDecision, *sbListObject, *sbLinkAppend;
    QGroupBox* PanelLinks;
    QTableView* DBGridLinks;
    QMenu* PopupMenuLinks;
    QAction *nLinkAppend, *nLinkEdit, *nLinkDelete;

    void sbListPeopleClick();
    void sbListDecisionClick();
    void sbListObjectClick();
    void nLinkAppendClick();
    void nLinkEditClick();
    void nLinkDeleteClick();

protected:
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ChoiceBoxes* m_choices;
};
