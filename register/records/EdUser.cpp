#include "register/records/EdUser.h"

#include "data/ClassifierListUi.h"
#include "data/Classifiers.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/HolderLogic.h"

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
using CardUi::readOnly;

TNewUser::TNewUser(QWidget* parent) : TCardWindow(*Cards::card(QStringLiteral("NewUser")), parent) {
    Dataset* ds = logic.dataset();
    EditObject = readOnly(this, "EditObject");
    m_form->addRow(QStringLiteral("Земельный участок"), EditObject);

    DBRadioGroup1 = new QButtonGroup(this);
    auto* kinds = new QHBoxLayout;
    const char* const kindNames[] = {"возникновение права", "прекращение права", "переход права"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kindNames[i]), this);
        r->setObjectName(QStringLiteral("RadioType%1").arg(i));
        DBRadioGroup1->addButton(r, i);
        kinds->addWidget(r);
    }
    m_form->addRow(QStringLiteral("Вид записи"), kinds);
    connect(DBRadioGroup1, &QButtonGroup::idClicked, this, [this](int id) {
        CommandGuard::run([this, id] {
            Holders::TakeKey(*logic.dataset(), "ID_Type", id);
            ShowHolderInfo();
        });
    });

    addEdit(QStringLiteral("Возникновение права"), QStringLiteral("DateFirst"));
    QLineEdit* part = addEdit(QStringLiteral("Часть"), QStringLiteral("Part"), 10);
    LabelPart = qobject_cast<QLabel*>(m_form->labelForField(part));
    addEdit(QStringLiteral("Прекращение права"), QStringLiteral("DateLast"));

    const auto picked = [this](const char* label, const char* edit, QPushButton*& b, const char* name,
                               const char* hint) {
        return addPicked(QString::fromUtf8(label), QString::fromLatin1(edit), b, QString::fromLatin1(name),
                         QString::fromUtf8(hint));
    };
    EditUser = picked("Субъект права", "EditUser", sbListUsers, "sbListUsers", "Список субъектов права");
    EditDecision = picked("Документ подтверждающий право", "EditDecision", sbListDecisuion, "sbListDecisuion",
                          "Список решений");
    EditUses = picked("Функциональное назначение", "EditUses", SpeedButton3, "SpeedButton3",
                      "Список видов использования земель");
    EditPerson = picked("Вид землепользователя", "EditPerson", SpeedButton4, "SpeedButton4",
                        "Видов категорий землепользователей (6Зем)");

    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    bindLookupCombo(DBLookupComboBox1, ds, QStringLiteral("ID_TypeOwner"), DM2->TbTypeOwner,
                    QStringLiteral("ID_TypeOwner"), QStringLiteral("NameFull"));
    fields.insert(QStringLiteral("ID_TypeOwner"), DBLookupComboBox1);
    WatchEmptyClassifier(DBLookupComboBox1, DM2->TbTypeOwner, QStringLiteral("Форма собственности"),
                         QStringLiteral("TypeOwner"));
    m_form->addRow(QStringLiteral("Форма собственности"), DBLookupComboBox1);
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this] {
        CommandGuard::run([this] {
            commitTyping();
            ShowHolderInfo();
        });
    });

    // Links to other holders.
    PanelLink = new QWidget(this);
    PanelLink->setObjectName(QStringLiteral("PanelLink"));
    auto* linkLayout = new QVBoxLayout(PanelLink);
    linkLayout->addWidget(new QLabel(QStringLiteral("Связь с прочими субъектами права"), PanelLink));
    DBGridLink = new QTableView(PanelLink);
    DBGridLink->setObjectName(QStringLiteral("DBGridLink"));
    DBGridLink->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridLink->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (DatasetField* f = DM1->TbUserLnk->findField(QStringLiteral("NameUser")))
        f->setDisplayLabel(QStringLiteral("Cубъект права")); // with a Latin "C", as it has always been shown
    bindGrid(DBGridLink, DM1->TbUserLnk, {QStringLiteral("NameUser")})->model()->setEditable(false);
    sbAppend = button(PanelLink, "sbAppend", QStringLiteral("Создание"), QStringLiteral("+"));
    sbDelete = button(PanelLink, "sbDelete", QStringLiteral("Удаление"), QStringLiteral("-"));
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(DBGridLink, 1);
    linkRow->addWidget(sbAppend);
    linkRow->addWidget(sbDelete);
    linkLayout->addLayout(linkRow);
    PopupLinks = new QMenu(this);
    PopupLinks->setObjectName(QStringLiteral("PopupLinks"));
    const auto item = [this](const char* text, void (TNewUser::*command)()) {
        QAction* a = PopupLinks->addAction(QString::fromUtf8(text));
        connect(a, &QAction::triggered, this,
                [this, command] { CommandGuard::run([this, command] { (this->*command)(); }); });
    };
    item("Создать", &TNewUser::nLinksAppendClick);
    item("Изменить", &TNewUser::nLinksEditClick);
    item("Удалить", &TNewUser::nLinksDeleteClick);
    DBGridLink->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridLink, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupLinks->popup(DBGridLink->viewport()->mapToGlobal(p)); });
    m_form->addRow(PanelLink);

    abListEvent = button(this, "abListEvent", QStringLiteral("Список изменений текщей записи"),
                         QStringLiteral("История"));
    m_form->addRow(abListEvent);

    const auto on = [this](QPushButton* b, void (TNewUser::*command)()) {
        connect(b, &QPushButton::clicked, this,
                [this, command] { CommandGuard::run([this, command] { (this->*command)(); }); });
    };
    on(sbListUsers, &TNewUser::sbListUsersClick);
    on(sbListDecisuion, &TNewUser::sbListDecisuionClick);
    on(SpeedButton3, &TNewUser::SpeedButton3Click);
    on(SpeedButton4, &TNewUser::SpeedButton4Click);
    on(sbAppend, &TNewUser::nLinksAppendClick);
    on(sbDelete, &TNewUser::nLinksDeleteClick);
    connect(abListEvent, &QPushButton::clicked, this, [] {
        CommandGuard::run([] { RegisterWindows::exec(QStringLiteral("ListEvent"), QStringLiteral("user")); });
    });
    logic.composed = [this](const QString&) { return Holders::SubjectKey(*logic.dataset()); };
    logic.beforePost = [this] { Holders::Save(*logic.dataset()); };
    resize(560, 600);
}

void TNewUser::refresh() {
    EditObject->setText(DM1->QbObject->isActive() && !DM1->QbObject->isEmpty()
                            ? DM1->QbObject->fieldByName(QStringLiteral("Address")).AsString()
                            : QString());
    ShowHolderInfo();
}

void TNewUser::ShowHolderInfo() {
    Dataset* ds = logic.dataset();
    const Holders::Info info = Holders::ShowHolderInfo(*ds);
    EditUser->setText(info.user);
    EditDecision->setText(info.decision);
    EditUses->setText(info.uses);
    EditPerson->setText(info.person);
    QWidget* part = fields.value(QStringLiteral("Part"));
    part->setVisible(info.share);
    if (LabelPart)
        LabelPart->setVisible(info.share);
    PanelLink->setVisible(info.links);
    const int kind = ds->fieldByName(QStringLiteral("ID_Type")).AsInteger();
    if (QAbstractButton* b = DBRadioGroup1->button(kind))
        b->setChecked(true);
}

void TNewUser::sbListUsersClick() {
    commitTyping();
    Dataset* ds = logic.dataset();
    const Holders::Form form = Holders::OwnershipForm(*ds);
    if (!form.found) {
        // Without any ownership form there is no telling a person from a
        // legal entity: say so rather than do nothing.
        Classifiers::WarnIfEmpty(DM2->TbTypeOwner, QStringLiteral("Форма собственности"),
                                 QStringLiteral("TypeOwner"));
        return;
    }
    const char* key = form.legal ? "ID_Firm" : "ID_People";
    Dataset* list = form.legal ? DM1->QbFirm : DM1->QbPeople;
    const int current = ds->fieldByName(QString::fromLatin1(key)).AsInteger();
    if (current > 0)
        list->locate(QString::fromLatin1(key), current);
    if (DirectoryWindows::exec(form.legal ? QStringLiteral("ListFirm") : QStringLiteral("ListPeople"),
                               QStringLiteral("Select")) != QLatin1String("Ok"))
        return;
    Holders::TakeSubject(*ds, form.legal);
    ShowHolderInfo();
}

void TNewUser::sbListDecisuionClick() {
    commitTyping();
    if (RegisterWindows::exec(QStringLiteral("ListDecision"), QStringLiteral("Select")) !=
        QLatin1String("Ok"))
        return;
    Holders::TakeDecision(*logic.dataset());
    ShowHolderInfo();
}

void TNewUser::SpeedButton3Click() {
    if (DirectoryWindows::exec(QStringLiteral("ListUses"), QStringLiteral("Select")) != QLatin1String("Ok"))
        return;
    Holders::TakeKey(*logic.dataset(), "ID_Uses",
                     DM2->TbUses->fieldByName(QStringLiteral("ID_Uses")).Value());
    ShowHolderInfo();
}

void TNewUser::SpeedButton4Click() {
    if (DirectoryWindows::exec(QStringLiteral("ListTypePerson"), QStringLiteral("Select")) !=
        QLatin1String("Ok"))
        return;
    Holders::TakeKey(*logic.dataset(), "ID_TypePerson",
                     DM2->TbTypePerson->fieldByName(QStringLiteral("ID_TypePerson")).Value());
    ShowHolderInfo();
}

void TNewUser::nLinksAppendClick() {
    if (RegisterWindows::exec(QStringLiteral("ListUser"), QStringLiteral("Select")) != QLatin1String("Ok"))
        return;
    Holders::AppendLink(*DM1->TbUserLnk);
}

void TNewUser::nLinksEditClick() {
    Dataset* links = DM1->TbUserLnk;
    if (!links->isActive() || links->isEmpty())
        return;
    DM1->TsUser->locate(QStringLiteral("ID_User"), links->fieldByName(QStringLiteral("ID_User")).Value());
    if (RegisterWindows::exec(QStringLiteral("ListUser"), QStringLiteral("Select")) != QLatin1String("Ok"))
        return;
    Holders::ChangeLink(*links);
}

void TNewUser::nLinksDeleteClick() {
    Holders::DeleteLink(*DM1->TbUserLnk);
}
