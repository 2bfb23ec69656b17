/*
 * Builds the rows that the holder cards share and keeps them in step with the record. The add
 * methods place controls on m_form and connect them. A new kind, ownership form or decision goes
 * into logic.dataset(), after which ShowHolderInfo composes the texts and flags from the dataset
 * and showInfo puts them on screen. The subject and link commands are virtual, so the derived card
 * supplies them. The rows must be built before ShowHolderInfo runs, because showInfo uses their
 * controls without testing most of them.
 */
#include "register/records/HolderCardUi.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/ClassifierListUi.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/PopupKeysUi.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using CardUi::button;

void THolderCard::addKinds() {
    DBRadioGroup1 = new QButtonGroup(this);
    auto* kinds = new QHBoxLayout;
    const char* const kindNames[] = {"возникновение права", "прекращение права", "переход права"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kindNames[i]), this);
        r->setObjectName(QStringLiteral("RadioType%1").arg(i));
        // The button's id is the value stored in ID_Type: 0, 1 or 2 in the order of kindNames.
        // Reordering the captions would change the meaning of stored records.
        DBRadioGroup1->addButton(r, i);
        kinds->addWidget(r);
    }
    m_form->addRow(QStringLiteral("Вид записи"), kinds);
    // idClicked comes from a click and not from setChecked, so showInfo can check a button without
    // writing to the record again.
    connect(DBRadioGroup1, &QButtonGroup::idClicked, this, [this](int id) {
        CommandGuard::run([this, id] {
            Holders::TakeKey(*logic.dataset(), "ID_Type", id);
            ShowHolderInfo();
        });
    });
}

void THolderCard::addOwnershipForm() {
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    bindLookupCombo(DBLookupComboBox1, logic.dataset(), QStringLiteral("ID_TypeOwner"), DM2->TbTypeOwner,
                    QStringLiteral("ID_TypeOwner"), QStringLiteral("NameFull"));
    fields.insert(QStringLiteral("ID_TypeOwner"), DBLookupComboBox1);
    WatchEmptyClassifier(DBLookupComboBox1, DM2->TbTypeOwner, QStringLiteral("Форма собственности"),
                         QStringLiteral("TypeOwner"));
    m_form->addRow(QStringLiteral("Форма собственности"), DBLookupComboBox1);
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this] {
        CommandGuard::run([this] {
            // ShowHolderInfo reads ID_TypeOwner from the dataset, not from the drop-down, so what
            // was entered is committed first.
            commitTyping();
            ShowHolderInfo();
        });
    });
}

void THolderCard::addSubjectAndDecision() {
    EditUser = addPicked(QStringLiteral("Субъект права"), QStringLiteral("EditUser"), sbListUsers,
                         QStringLiteral("sbListUsers"), QStringLiteral("Список субъектов права"));
    EditDecision =
        addPicked(QStringLiteral("Документ подтверждающий право"), QStringLiteral("EditDecision"),
                  sbListDecisuion, QStringLiteral("sbListDecisuion"), QStringLiteral("Список решений"));
    // Connected after addPicked, which supplies the button; until then the pointer is null.
    connect(sbListUsers, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { sbListUsersClick(); }); });
    connect(sbListDecisuion, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { sbListDecisuionClick(); }); });
    // The argument is ignored: the required key depends on the ownership form, ID_Firm for a legal
    // entity and ID_People for a person. A null answer means the subject has not been chosen.
    logic.composed = [this](const QString&) { return Holders::SubjectKey(*logic.dataset()); };
}

void THolderCard::addLinksAndHistory(Dataset* links, const QString& nameColumn, const QString& eventKind) {
    PanelLink = new QWidget(this);
    PanelLink->setObjectName(QStringLiteral("PanelLink"));
    auto* linkLayout = new QVBoxLayout(PanelLink);
    linkLayout->addWidget(new QLabel(QStringLiteral("Связь с прочими субъектами права"), PanelLink));
    DBGridLink = new QTableView(PanelLink);
    DBGridLink->setObjectName(QStringLiteral("DBGridLink"));
    DBGridLink->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridLink->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The label belongs to the dataset's field, and a dataset without that column simply keeps its
    // own titles.
    if (DatasetField* f = links->findField(nameColumn))
        f->setDisplayLabel(QStringLiteral("Cубъект права")); // with a Latin "C", as it has always been shown
    // Links are not typed into the grid; they change through the buttons and the menu, which call
    // the nLinks commands.
    bindGrid(DBGridLink, links, {nameColumn})->model()->setEditable(false);
    sbAppend = button(PanelLink, "sbAppend", QStringLiteral("Создание"), QStringLiteral("+"));
    sbDelete = button(PanelLink, "sbDelete", QStringLiteral("Удаление"), QStringLiteral("-"));
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(DBGridLink, 1);
    linkRow->addWidget(sbAppend);
    linkRow->addWidget(sbDelete);
    linkLayout->addLayout(linkRow);
    PopupLinks = new QMenu(this);
    PopupLinks->setObjectName(QStringLiteral("PopupLinks"));
    // The command is a pointer to a virtual member, so calling it through this reaches the derived
    // card's override.
    const auto item = [this](const char* text, void (THolderCard::*command)()) {
        QAction* a = PopupLinks->addAction(QString::fromUtf8(text));
        connect(a, &QAction::triggered, this,
                [this, command] { CommandGuard::run([this, command] { (this->*command)(); }); });
    };
    item("Создать", &THolderCard::nLinksAppendClick);
    item("Изменить", &THolderCard::nLinksEditClick);
    item("Удалить", &THolderCard::nLinksDeleteClick);
    PopupKeys::PopUpOn(PopupLinks, DBGridLink);
    m_form->addRow(PanelLink);

    abListEvent = button(this, "abListEvent", QStringLiteral("Список изменений текщей записи"),
                         QStringLiteral("История"));
    m_form->addRow(abListEvent);
    connect(sbAppend, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { nLinksAppendClick(); }); });
    connect(sbDelete, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { nLinksDeleteClick(); }); });
    // eventKind is copied into the handler, since the parameter is a reference that may be gone by
    // the time of the click.
    connect(abListEvent, &QPushButton::clicked, this, [eventKind] {
        CommandGuard::run([eventKind] { RegisterWindows::exec(QStringLiteral("ListEvent"), eventKind); });
    });
}

void THolderCard::ShowHolderInfo() {
    showInfo(Holders::ShowHolderInfo(*logic.dataset()));
}

// The fields map must hold "Part" by now, while LabelPart may be absent. An override that adds its
// own texts has to call this version to keep the shared part up to date.
void THolderCard::showInfo(const Holders::Info& info) {
    EditUser->setText(info.user);
    EditDecision->setText(info.decision);
    QWidget* part = fields.value(QStringLiteral("Part"));
    part->setVisible(info.share);
    if (LabelPart)
        LabelPart->setVisible(info.share);
    PanelLink->setVisible(info.links);
    const int kind = logic.dataset()->fieldByName(QStringLiteral("ID_Type")).AsInteger();
    // A kind outside 0 to 2 has no button, and the checked one then stays as it was.
    if (QAbstractButton* b = DBRadioGroup1->button(kind))
        b->setChecked(true);
}

void THolderCard::sbListDecisuionClick() {
    // Pending input goes into the record before the list opens, so the texts composed afterwards
    // include it.
    commitTyping();
    if (RegisterWindows::exec(QStringLiteral("ListDecision"), Forms::kSelect) != Forms::kOk)
        return;
    // Reached only after a confirmed choice; it reads the row on which the decision list was left.
    Holders::TakeDecision(*logic.dataset());
    ShowHolderInfo();
}
