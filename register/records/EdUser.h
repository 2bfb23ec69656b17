#pragma once
#include "register/records/CardBaseUi.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QWidget;

// The holder card: kind of record, dates, share, subject, decision, use,
// category, ownership form and the links to other holders.
class TNewUser : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewUser(QWidget* parent = nullptr);

    QLineEdit *EditObject, *EditUser, *EditDecision, *EditUses, *EditPerson;
    QButtonGroup* DBRadioGroup1;
    QComboBox* DBLookupComboBox1;
    QLabel* LabelPart;
    QWidget* PanelLink;
    QTableView* DBGridLink;
    QMenu* PopupLinks;
    QPushButton *sbListUsers, *sbListDecisuion, *SpeedButton3, *SpeedButton4, *sbAppend, *sbDelete,
        *abListEvent;

    void ShowHolderInfo();
    void sbListUsersClick();
    void sbListDecisuionClick();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void nLinksAppendClick();
    void nLinksEditClick();
    void nLinksDeleteClick();

protected:
    void refresh() override;
};
