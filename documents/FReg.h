#pragma once
#include "documents/RegistrationSave.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// "Регистрация собственности и пользования земельными участками": the
// register's current parcel, its holder's right, the subject, the decision
// and the three documents of the right in one form.
class TRegistration : public QDialog {
    Q_OBJECT
public:
    explicit TRegistration(QWidget* parent = nullptr);
    ~TRegistration() override;

    QTabWidget* PageControl1;
    // Parcel.
    QLineEdit *Address, *IKN, *edNameObl, *edNameRay, *edNameAdvice, *edNamePlace, *Num_House, *Num_GrpHouse,
        *Num_Flat, *Area, *Perimetr, *Area_Ground, *Area_Field, *Area_Garden, *Area_Build;
    QComboBox *cbTypeStreet, *cbStreet;
    QPushButton *SpeedButton13, *sbSelectIKN, *sbCalcAreaBuild;
    // Right and decision.
    QComboBox* DBLookupComboBox1;
    QLineEdit *DateFirst, *DateLast, *Part, *edUses, *edTypePerson;
    QLabel* labelPart;
    QPlainTextEdit* meDecName;
    QLineEdit *edDecNumber, *edDecBlank, *edDecIKN, *edDecData, *edDecFirm, *edDecPeople;
    QComboBox* edDecType;
    QPushButton *SpeedButton3, *sbListDecisuion, *SpeedButton4, *SpeedButton5;
    // Subject.
    QLineEdit *edUserCode, *edFamily2, *edFamily3, *edUserAddress, *rdUserIKN, *edUserNameObl, *edUserNameRay,
        *edUserNameAdvice, *edUserNamePlace, *edUserHouse, *edUserBlock, *edUserFlat, *edUserDocSer,
        *edUserDocNum, *edUserDocTake, *edUserDateTake, *edUserBirthes;
    QComboBox *cbUserName, *cbUserTypeStreet, *cbUserStreet, *cbCountry1, *cbCountry2, *cbTypeDoc;
    QLabel *labelCode, *labelCountry2, *labelDateTake, *labelBirthes, *labelTake, *labelCountry1;
    QPushButton *SpeedButton60, *SpeedButton61, *SpeedButton9, *sbDateBirthes, *sbSelectIKN2;
    // Documents.
    QWidget *PanelTechDoc, *PanelGosAkt, *PanelRegCard;
    QLineEdit *EditTypeDoc, *EditFirm, *EditPeople;
    QComboBox *ComboBoxTypeRight, *ComboBoxTypeUser, *DBLookupComboBoxTypeLegal;
    QWidget *boxGosAkt, *boxLease;
    QPushButton *SpeedButton20, *SpeedButton17, *SpeedButton19;
    QPushButton *SpeedButton1, *SpeedButton2;
    // The floating search list.
    QFrame* PanelListUsers;
    QListWidget* lbUserName;

    // Opening on the register's current parcel and holder.
    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton20Click();
    void SpeedButton17Click();
    void SpeedButton19Click();
    void SpeedButton13Click();
    void SpeedButton9Click();
    void sbDateBirthesClick();
    void declension(bool dative);
    void ShowSubjectKind();
    void ShowRegCard();
    // The form's free boxes as one record, and back.
    RegistrationSave::Boxes boxes() const;
    void setBoxes(const RegistrationSave::Boxes& b);
    // The search list under a box (edDecNumber or cbUserName).
    void showSearchList(QWidget* under);
    void hideSearchList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void commitTyping();
    void searchTyped(QWidget* box);
    void searchClicked(int row);
    void composeAddress(bool parcel);
    RegistrationSave::Panels m_panels;
    QWidget* m_searchUnder = nullptr;
    QList<QVariant> m_searchKeys;
    bool m_filling = false;
};

namespace Registration {
// Shows the form modally over the register's current parcel.
void Run();
} // namespace Registration
