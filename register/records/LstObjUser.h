#pragma once
#include "forms/CardKitUi.h"
#include "register/records/HolderLogic.h"

class QLineEdit;
class QToolButton;

// "Земельные участки и субъекты права": parcel and holder pairs by a
// territorial code; the chosen pair in the public fields.
class TListObjUser : public TListWindow {
    Q_OBJECT
public:
    explicit TListObjUser(QWidget* parent = nullptr);

    int SelIDObject = 0, SelIDUser = 0;
    QString SelIKN, SelAddress, SelNameUser;
    double SelArea = 0;

    QLineEdit* EditKuatu;
    QToolButton *sbSortCode, *sbSortNumber, *sbSortFamily, *sbSortAddress;

    void OpenList();
    void ToolButton6Click();
    // Copies the current pair into the public fields and closes the query.
    void finished() override;

protected:
    void beforeShow() override { OpenList(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Holders::PairSort m_sort = Holders::PairSort::Number;
};
