#pragma once
#include "forms/CardKitUi.h"

class QButtonGroup;
class QLabel;
class QComboBox;

namespace Books {
// The specs of the book, entry, lease-entry and statistics editors.
const Cards::CardSpec& BookSpec();
const Cards::CardSpec& EntrySpec();
const Cards::CardSpec& LeaseEntrySpec();
const Cards::CardSpec& StatisticsSpec();
} // namespace Books

// The card of one registration book.
class TNewBookReg : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewBookReg(QWidget* parent = nullptr);
    QButtonGroup* RadioGroup1;
    QLineEdit *EditFirm, *EditPeople;
    QPushButton *sbSelectKuatu, *sbSelectFirm, *sbSelectPeople;
    void ShowNames();
    void save() override;
    void sbSelectFirmClick();
    void sbSelectPeopleClick();

protected:
    void refresh() override;
};

// The card of one entry of a book of kinds 1 to 3; "Копировать" saves it
// and starts the next.
class TNewBookRec : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewBookRec(QWidget* parent = nullptr);
    QLineEdit* EditBook;
    QLabel *LabelUserName, *LabelUserCode, *LabelUserAddress;
    QComboBox *TYPEUSES, *REG_FIRM, *REG_NAME, *Dec_Firm;
    QPushButton* SpeedButton3;
    void ShowCaptions();
    void save() override;
    void SpeedButton3Click();

protected:
    void refresh() override;
};

// The card of one entry of a lease book (kinds 4 and above).
class TNewBookOre : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewBookOre(QWidget* parent = nullptr);
    QLineEdit* EditBook;
    void save() override;

protected:
    void refresh() override;
};

// The card of one row of the statistics per district.
class TNewBookStat : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewBookStat(QWidget* parent = nullptr);
    QPushButton* sbSelectKuatu;
    void save() override;
    void sbSelectKuatuClick();
};
