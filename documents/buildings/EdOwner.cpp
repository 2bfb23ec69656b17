/*
 * Runs the card of one right holder in DM4.TbOwner and of its links to other holders. The
 * ownership form in the record decides whether the subject is picked from the firms or the people,
 * by the button or by a click on the subject's box. The link handlers let the user choose a holder
 * in the owners list and leave the change itself to BuildingCard. A new holder is posted before
 * its first link, because the link needs its key.
 */
#include "documents/buildings/EdOwner.h"

#include "data/ClassifierListUi.h"
#include "data/Classifiers.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/RegisterWindowUi.h"
#include "documents/buildings/BuildingCardLogic.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "register/records/HolderLogic.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Buildings {
const Cards::CardSpec& OwnerCardSpec() {
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewOwner");
        s.unit = QStringLiteral("EdOwner");
        s.dataset = QStringLiteral("DM4.TbOwner");
        s.table = QStringLiteral("Owner");
        s.captionNew = QStringLiteral("Создание нового субъекта права");
        s.captionEdit = QStringLiteral("Изменение параметров субъекта права");
        s.focus = QStringLiteral("DateFirst");
        // nLinksAppendClick() walks this same list before it posts a new holder, so a check added
        // here guards both ways of storing one.
        s.checks = {{Cards::Test::NotEmpty, QStringLiteral("DateFirst")},
                    {Cards::Test::NotZero, QStringLiteral("@Holder")}};
        s.message = QStringLiteral("Перед тем, как сохранить необходимо заполнить поле \"Возникновение "
                                   "права\" и \"Субъект права\" !");
        s.starts = Cards::Starts::CallerOnCreate;
        return s;
    }();
    return spec;
}
} // namespace Buildings

TNewOwner::TNewOwner(QWidget* parent) : THolderCard(Buildings::OwnerCardSpec(), parent) {
    EditObject = CardUi::readOnly(this, "EditObject");
    m_form->addRow(u"Объект"_s, EditObject);
    addKinds();
    addOwnershipForm();
    addEdit(u"Возникновение права"_s, QStringLiteral("DateFirst"));
    addEdit(u"Прекращение права"_s, QStringLiteral("DateLast"));
    QLineEdit* part = addEdit(u"Часть"_s, QStringLiteral("Part"), 10);
    LabelPart = qobject_cast<QLabel*>(m_form->labelForField(part));
    addSubjectAndDecision();
    // A click on the holder's box acts as its button.
    EditUser->installEventFilter(this);
    addLinksAndHistory(DM4->TbOwnerLnk, QStringLiteral("Name"), QStringLiteral("owner"));
    resize(560, 560);
}

// The object box is not bound, so it is filled here. It is cleared when the buildings are closed
// or empty, since there is then no row to read the address from.
void TNewOwner::refresh() {
    Dataset* b = DM4->QbBuilding;
    EditObject->setText(b->isActive() && !b->isEmpty() ? b->fieldByName(QStringLiteral("Address")).AsString()
                                                       : QString());
    ShowHolderInfo();
}

void TNewOwner::save() {
    TCardWindow::save();
    // TsOwner is a separate dataset from the card's own and is read again to show the saved
    // holder, but only after a save that set kOk and only if it is open.
    if (Hint() == Forms::kOk && DM4->TsOwner->isActive())
        DM4->TsOwner->refresh();
}

bool TNewOwner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditUser && event->type() == QEvent::MouseButtonRelease) {
        CommandGuard::run([this] { sbListUsersClick(); });
        // Returning true ends the event here, so the box does not handle the release as well.
        // Other events go on to the base class.
        return true;
    }
    return TCardWindow::eventFilter(watched, event);
}

void TNewOwner::sbListUsersClick() {
    // Committed first, so that an ownership form just chosen is already in the record when it is
    // read below.
    commitTyping();
    Dataset* ds = logic.dataset();
    const Holders::Form form = Holders::OwnershipForm(*ds);
    if (!form.found) {
        // Without an ownership form there is no telling a person from a
        // legal entity: say so rather than do nothing.
        Classifiers::WarnIfEmpty(DM2->TbTypeOwner, u"Форма собственности"_s, QStringLiteral("TypeOwner"));
        return;
    }
    // A legal entity uses ID_Firm, DM1.QbFirm and "ListFirm"; anyone else uses ID_People,
    // DM1.QbPeople and "ListPeople". The three must agree, or a key of one directory would be
    // sought in the other.
    const QString key = form.legal ? QStringLiteral("ID_Firm") : QStringLiteral("ID_People");
    if (!Documents::PickRow(form.legal ? DM1->QbFirm : DM1->QbPeople, key, ds->fieldByName(key).Value(),
                            form.legal ? QStringLiteral("ListFirm") : QStringLiteral("ListPeople")))
        return;
    // TakeSubject() is not given the picked key, only the record and the kind, so it must directly
    // follow the pick.
    Holders::TakeSubject(*ds, form.legal);
    ShowHolderInfo();
}

void TNewOwner::nLinksAppendClick() {
    // A link names its holder by key: a new holder is stored first, through
    // the same checks as its save.
    Dataset* ds = logic.dataset();
    // A holder already stored has its key and skips this step.
    if (ds->state() == Dataset::State::Insert) {
        commitTyping();
        for (const Cards::Check& c : logic.spec().checks)
            if (!logic.passes(c)) {
                // The first failed check stops here, with the holder neither posted nor linked.
                Prompt::error(logic.spec().message);
                return;
            }
        // The holder stays stored even if the list opened next is cancelled.
        ds->post();
    }
    if (DocumentWindows::exec(QStringLiteral("ListOwner"), Forms::kSelect) != Forms::kOk)
        return;
    BuildingCard::AppendOwnerLink();
}

void TNewOwner::nLinksEditClick() {
    Dataset* links = DM4->TbOwnerLnk;
    if (!Forms::hasRows(*links))
        return;
    // Moves TsOwner to the holder the link now names before the list opens: a link with ID_Code 15
    // looks for ID_Owner 15. With no links the method has already returned.
    DM4->TsOwner->locate(QStringLiteral("ID_Owner"), links->fieldByName(QStringLiteral("ID_Code")).Value());
    if (DocumentWindows::exec(QStringLiteral("ListOwner"), Forms::kSelect) != Forms::kOk)
        return;
    BuildingCard::ChangeOwnerLink();
}

// Unlike the other two link handlers, this needs no choice from the owners list.
void TNewOwner::nLinksDeleteClick() {
    BuildingCard::DeleteOwnerLink();
}
