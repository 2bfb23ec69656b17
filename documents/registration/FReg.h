#pragma once
#include "documents/registration/RegistrationSave.h"

#include <QDialog>

class DatasetLookupComboBinder;
class QAction;
class QComboBox;
class QFormLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TSeekPlace;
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
    QPushButton* sbFindKuatu;
    // Documents.
    QWidget *PanelTechDoc, *PanelGosAkt, *PanelRegCard;
    QLineEdit *EditTypeDoc, *EditFirm, *EditPeople;
    QPushButton *SpeedButton6, *sbSelectKuatu, *SpeedButton7, *SpeedButton8;
    QLineEdit *EditDecFirm, *EditDecPeople, *EditLndFirm, *EditLndPeople;
    QComboBox* GosAktTypeStatus;
    QPushButton *SpeedButton10, *SpeedButton11, *sbSelectFirm1, *sbSelectPeople1, *sbSelectFirm2,
        *sbSelectPeople2;
    QComboBox *ComboBoxTypeRight, *ComboBoxTypeUser, *DBLookupComboBoxTypeLegal;
    QComboBox *RegCardReplication, *ComboBoxDoing;
    QLineEdit *EditRegFirm, *EditRegPeople;
    QPushButton *SpeedButton14, *SpeedButton12, *SpeedButton15, *SpeedButton16, *SpeedButton18;
    QWidget *boxGosAkt, *boxLease;
    QPushButton *SpeedButton20, *SpeedButton17, *SpeedButton19;
    QPushButton *SpeedButton1, *SpeedButton2;
    // "Пометка участка" (Ctrl+Alt+M) and "Снятие пометки с участка" (Ctrl+Alt+U).
    QAction *MarkLand, *UnMarkLand;
    // The floating search list.
    QFrame* PanelListUsers;
    QListWidget* lbUserName;

    // Opening on the register's current parcel and holder.
    void FormShow();
    void SpeedButton1Click();
    // What was entered dropped and the window closed (the button
    // SpeedButton2, Escape and the window's close button).
    void CancelRegistration();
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
    void ShowTechDoc();
    void ShowGosAkt();
    void ShowHolder();
    // The pickers of the holder, the subject and the three documents.
    void SpeedButton4Click();
    void SpeedButton5Click();
    void sbFindKuatuClick();
    void SpeedButton6Click();
    void sbSelectKuatuClick();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton10Click();
    void SpeedButton11Click();
    // The act's body (1: Dec_Firm, 2: Lnd_Firm) and its representative.
    void selectActFirm(int body);
    void selectActPeople(int body);
    void SpeedButton14Click();
    void SpeedButton12Click();
    void SpeedButton15Click();
    void SpeedButton16Click();
    // The card's registrar chosen among the workers of its body.
    void pickRegistrar();
    void SpeedButton18Click();
    // The form's free boxes as one record, and back.
    RegistrationSave::Boxes boxes() const;
    void setBoxes(const RegistrationSave::Boxes& b);
    // The search list under a box (edDecNumber or cbUserName).
    void showSearchList(QWidget* under);
    void hideSearchList();

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // The form's pages and document panels, then its buttons and connections,
    // built in the order of the focus chain.
    void addParcelPage();
    void addRightPage();
    void addSubjectPage();
    // A page with the button creating its document over the document's panel;
    // the panel's rows go into the returned layout.
    QFormLayout* addDocumentPanel(const char* caption, const char* name, QWidget*& into, QPushButton*& create,
                                  const char* createName, const char* createHint);
    void addTechDocPanel();
    void addGosAktPanel();
    void addRegCardPanel();
    void addSaveButtons(QVBoxLayout* top);
    void addSearchList();
    void connectButtons();
    void addMarkActions();
    void connectBoxes();
    void commitTyping();
    void searchTyped(QWidget* box);
    void searchClicked(int row);
    void composeAddress(bool parcel);
    RegistrationSave::Panels m_panels;
    TSeekPlace* m_seekPlace = nullptr;
    QWidget* m_searchUnder = nullptr;
    QList<QVariant> m_searchKeys;
    // The card's act and lease boxes: their lists are read anew at each showing.
    DatasetLookupComboBinder *m_actList = nullptr, *m_leaseList = nullptr;
    bool m_filling = false;
};

namespace Registration {
// Shows the form modally over the register's current parcel.
void Run();
} // namespace Registration
