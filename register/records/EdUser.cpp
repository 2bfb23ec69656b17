/*
 * Builds the holder card on top of THolderCard and adds the land use and the person category. The
 * pick commands share one pattern: open a directory, stop unless it answers Ok, write the chosen
 * key into the record, then call ShowHolderInfo to redraw the texts. The links to other holders
 * live in a separate dataset, DM1->TbUserLnk, and are changed through the Holders functions.
 */
#include "register/records/EdUser.h"
#include "register/records/RegisterCards.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/Classifiers.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using CardUi::readOnly;

TNewUser::TNewUser(QWidget* parent) : THolderCard(*Cards::card(QStringLiteral("NewUser")), parent) {
    EditObject = readOnly(this, "EditObject");
    m_form->addRow(QStringLiteral("Земельный участок"), EditObject);
    addKinds();
    addEdit(QStringLiteral("Возникновение права"), QStringLiteral("DateFirst"));
    QLineEdit* part = addEdit(QStringLiteral("Часть"), QStringLiteral("Part"), 10);
    // The caption exists once addEdit has made the row, so it is fetched from the form afterwards;
    // the cast gives null if the caption is not a QLabel.
    LabelPart = qobject_cast<QLabel*>(m_form->labelForField(part));
    addEdit(QStringLiteral("Прекращение права"), QStringLiteral("DateLast"));
    addSubjectAndDecision();
    EditUses =
        addPicked(QStringLiteral("Функциональное назначение"), QStringLiteral("EditUses"), SpeedButton3,
                  QStringLiteral("SpeedButton3"), QStringLiteral("Список видов использования земель"));
    EditPerson = addPicked(QStringLiteral("Вид землепользователя"), QStringLiteral("EditPerson"),
                           SpeedButton4, QStringLiteral("SpeedButton4"),
                           QStringLiteral("Видов категорий землепользователей (6Зем)"));
    addOwnershipForm();
    addLinksAndHistory(DM1->TbUserLnk, QStringLiteral("NameUser"), QStringLiteral("user"));
    connect(SpeedButton3, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton3Click(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton4Click(); }); });
    // Holders::Save is hooked in here to work on the record before it is posted.
    logic.beforePost = [this] { Holders::Save(*logic.dataset()); };
    resize(560, 600);
}

void TNewUser::refresh() {
    // The parcel is not part of the holder's record: its address comes from the current row of
    // QbObject, and the box is blank when that dataset is closed or empty.
    EditObject->setText(DM1->QbObject->isActive() && !DM1->QbObject->isEmpty()
                            ? DM1->QbObject->fieldByName(QStringLiteral("Address")).AsString()
                            : QString());
    ShowHolderInfo();
}

// The base class shows the shared texts first; this override adds the two boxes that exist on this
// card alone.
void TNewUser::showInfo(const Holders::Info& info) {
    THolderCard::showInfo(info);
    EditUses->setText(info.uses);
    EditPerson->setText(info.person);
}

// The ownership form decides which directory opens. With a legal form the key is ID_Firm and the
// list is ListFirm; otherwise they are ID_People and ListPeople. The form must therefore be found
// before a subject can be picked.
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
    // Zero or less means no subject is stored yet. With ID_Firm at 12, for example, QbFirm is
    // moved to firm 12 before its list opens.
    const int current = ds->fieldByName(QString::fromLatin1(key)).AsInteger();
    if (current > 0)
        list->locate(QString::fromLatin1(key), current);
    if (DirectoryWindows::exec(form.legal ? QStringLiteral("ListFirm") : QStringLiteral("ListPeople"),
                               QStringLiteral("Select")) != QLatin1String("Ok"))
        return;
    // The same legal flag that chose the directory is passed on, so the subject is taken as the
    // kind that was listed.
    Holders::TakeSubject(*ds, form.legal);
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
    // The holder the link points to is located before the list opens, so the choice starts from
    // the present one. ChangeLink runs after an Ok and otherwise the link stays as it was.
    DM1->TsUser->locate(QStringLiteral("ID_User"), links->fieldByName(QStringLiteral("ID_User")).Value());
    if (RegisterWindows::exec(QStringLiteral("ListUser"), QStringLiteral("Select")) != QLatin1String("Ok"))
        return;
    Holders::ChangeLink(*links);
}

void TNewUser::nLinksDeleteClick() {
    Holders::DeleteLink(*DM1->TbUserLnk);
}
