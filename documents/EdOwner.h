#pragma once
#include "register/records/CardBaseUi.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QTableView;

namespace Buildings {
const Cards::CardSpec& OwnerCardSpec();
} // namespace Buildings

// The card of one holder of a building: the entry's kind, the form of
// ownership, the dates and share, the person or legal entity, the document
// of the right and the links to the building's other holders.
class TNewOwner : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewOwner(QWidget* parent = nullptr);

    QLineEdit *EditObject, *EditUser, *EditDecision;
    QButtonGroup* DBRadioGroup1;
    QComboBox* DBLookupComboBox1;
    QLabel* LabelPart;
    QWidget* PanelLink;
    QTableView* DBGridLink;
    QMenu* PopupLinks;
    QPushButton *sbListUsers, *sbListDecisuion, *sbAppend, *sbDelete, *abListEvent;

    void ShowHolderInfo();
    void sbListUsersClick();
    void sbListDecisuionClick();
    void nLinksAppendClick();
    void nLinksEditClick();
    void nLinksDeleteClick();
    void save() override;

protected:
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
