#pragma once
#include "register/records/HolderCardUi.h"

// The holder card: kind of record, dates, share, subject, decision, use,
// category, ownership form and the links to other holders.
class TNewUser : public THolderCard {
    Q_OBJECT
public:
    explicit TNewUser(QWidget* parent = nullptr);

    QLineEdit *EditUses, *EditPerson;
    QPushButton *SpeedButton3, *SpeedButton4;

    void sbListUsersClick() override;
    void SpeedButton3Click();
    void SpeedButton4Click();
    void nLinksAppendClick() override;
    void nLinksEditClick() override;
    void nLinksDeleteClick() override;

protected:
    void refresh() override;
    void showInfo(const Holders::Info& info) override;
};
