#pragma once
#include "forms/CardKitUi.h"
#include "register/records/HolderLogic.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QTableView;

// What the holder cards of parcels and of buildings share: the entry's
// kind, the ownership form, the subject and the document of the right, the
// share, the links to other holders and the entry's history.
class THolderCard : public TCardWindow {
    Q_OBJECT
public:
    using TCardWindow::TCardWindow;

    QLineEdit *EditObject = nullptr, *EditUser = nullptr, *EditDecision = nullptr;
    QButtonGroup* DBRadioGroup1 = nullptr;
    QComboBox* DBLookupComboBox1 = nullptr;
    QLabel* LabelPart = nullptr;
    QWidget* PanelLink = nullptr;
    QTableView* DBGridLink = nullptr;
    QMenu* PopupLinks = nullptr;
    QPushButton *sbListUsers = nullptr, *sbListDecisuion = nullptr, *sbAppend = nullptr, *sbDelete = nullptr,
                *abListEvent = nullptr;

    // The texts, the share and the links panel as the record's kind and
    // ownership form have them.
    void ShowHolderInfo();
    virtual void sbListUsersClick() = 0;
    void sbListDecisuionClick();
    virtual void nLinksAppendClick() = 0;
    virtual void nLinksEditClick() = 0;
    virtual void nLinksDeleteClick() = 0;

protected:
    // The "Вид записи" row: a click stores the kind.
    void addKinds();
    // The "Форма собственности" drop-down.
    void addOwnershipForm();
    // The subject's and the document's boxes with their pickers.
    void addSubjectAndDecision();
    // The panel of links over `links` (its `nameColumn` shown), and
    // "История" listing the entries of `eventKind`.
    void addLinksAndHistory(Dataset* links, const QString& nameColumn, const QString& eventKind);
    // What a card shows of the holder beyond the shared part.
    virtual void showInfo(const Holders::Info& info);
};
