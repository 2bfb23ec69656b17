/*
 * Builds the card of a building's owner and keeps its boxes in step with the owner record. The
 * spec gives the base card its dataset, captions and checks, and the constructor adds the rows and
 * connects buttons and menu items through CommandGuard. The pick handlers first commit typed text,
 * then open a list window, take the chosen row into the record through Holders and end in
 * ShowHolderInfo, which redraws everything that depends on the record. Links to other holders go
 * through BuildingCard and need a stored record, so a new one is posted before its first link.
 */
#include "documents/EdOwner.h"

#include "data/ClassifierListUi.h"
#include "data/Classifiers.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "directories/FDirectory.h"
#include "documents/BuildingCardLogic.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/RegisterWindowUi.h"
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

namespace Buildings {
// The lambda fills the spec once, on the first call; later calls return the same object, so every
// card of this kind shares it.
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
        // DateFirst is a column of the record, while @Holder is not: its value comes from
        // logic.composed, which the constructor sets. Part, the end date and the decision are not
        // checked here.
        s.checks = {{Cards::Test::NotEmpty, QStringLiteral("DateFirst")},
                    {Cards::Test::NotZero, QStringLiteral("@Holder")}};
        // One message stands for both checks, so it names both boxes whichever of them failed.
        // nLinksAppendClick shows the same text.
        s.message = QStringLiteral("Перед тем, как сохранить необходимо заполнить поле \"Возникновение "
                                   "права\" и \"Субъект права\" !");
        s.starts = Cards::Starts::CallerOnCreate;
        return s;
    }();
    return spec;
}
} // namespace Buildings

namespace {
QString S(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

using CardUi::button;

TNewOwner::TNewOwner(QWidget* parent) : TCardWindow(Buildings::OwnerCardSpec(), parent) {
    Dataset* ds = logic.dataset();
    EditObject = CardUi::readOnly(this, "EditObject");
    m_form->addRow(S("Объект"), EditObject);
    DBRadioGroup1 = new QButtonGroup(this);
    auto* kinds = new QHBoxLayout;
    // The position in this array is the button's id, and the id is what is written to ID_Type: the
    // second caption stores 1. Reordering the captions would change the meaning of stored records.
    const char* const kindNames[] = {"возникновение права", "прекращение права", "переход права"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(S(kindNames[i]), this);
        r->setObjectName(QStringLiteral("RadioType%1").arg(i));
        DBRadioGroup1->addButton(r, i);
        kinds->addWidget(r);
    }
    m_form->addRow(S("Вид записи"), kinds);
    // idClicked comes only from a user's click, so the setChecked in ShowHolderInfo does not write
    // the key a second time.
    connect(DBRadioGroup1, &QButtonGroup::idClicked, this, [this](int id) {
        CommandGuard::run([this, id] {
            Holders::TakeKey(*logic.dataset(), "ID_Type", id);
            ShowHolderInfo();
        });
    });
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    bindLookupCombo(DBLookupComboBox1, ds, QStringLiteral("ID_TypeOwner"), DM2->TbTypeOwner,
                    QStringLiteral("ID_TypeOwner"), QStringLiteral("NameFull"));
    fields.insert(QStringLiteral("ID_TypeOwner"), DBLookupComboBox1);
    WatchEmptyClassifier(DBLookupComboBox1, DM2->TbTypeOwner, S("Форма собственности"),
                         QStringLiteral("TypeOwner"));
    m_form->addRow(S("Форма собственности"), DBLookupComboBox1);
    // ShowHolderInfo reads the record and not the combo box, so the choice is committed first;
    // otherwise the panels would follow the former ownership form.
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this] {
        CommandGuard::run([this] {
            commitTyping();
            ShowHolderInfo();
        });
    });
    addEdit(S("Возникновение права"), QStringLiteral("DateFirst"));
    addEdit(S("Прекращение права"), QStringLiteral("DateLast"));
    QLineEdit* part = addEdit(S("Часть"), QStringLiteral("Part"), 10);
    // The form layout made this label itself, so it is found through its box. It is kept because
    // ShowHolderInfo has to hide the label together with the box, and the cast may give null.
    LabelPart = qobject_cast<QLabel*>(m_form->labelForField(part));
    // addPicked also creates the button and sets sbListUsers, so the click connections further
    // down must stay below this call and the one for sbListDecisuion.
    EditUser = addPicked(S("Субъект права"), QStringLiteral("EditUser"), sbListUsers,
                         QStringLiteral("sbListUsers"), S("Список субъектов права"));
    // A click on the holder's box acts as its button.
    EditUser->installEventFilter(this);
    EditDecision = addPicked(S("Документ подтверждающий право"), QStringLiteral("EditDecision"),
                             sbListDecisuion, QStringLiteral("sbListDecisuion"), S("Список решений"));

    PanelLink = new QWidget(this);
    PanelLink->setObjectName(QStringLiteral("PanelLink"));
    auto* linkLayout = new QVBoxLayout(PanelLink);
    linkLayout->addWidget(new QLabel(S("Связь с прочими субъектами права"), PanelLink));
    DBGridLink = new QTableView(PanelLink);
    DBGridLink->setObjectName(QStringLiteral("DBGridLink"));
    DBGridLink->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridLink->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (DatasetField* f = DM4->TbOwnerLnk->findField(QStringLiteral("Name")))
        f->setDisplayLabel(S("Cубъект права")); // with a Latin "C", as it has always been shown
    // The links are changed by commands only: the model refuses edits, and the view has no edit
    // triggers either.
    bindGrid(DBGridLink, DM4->TbOwnerLnk, {QStringLiteral("Name")})->model()->setEditable(false);
    sbAppend = button(PanelLink, "sbAppend", S("Создание"), QStringLiteral("+"));
    sbDelete = button(PanelLink, "sbDelete", S("Удаление"), QStringLiteral("-"));
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(DBGridLink, 1);
    linkRow->addWidget(sbAppend);
    linkRow->addWidget(sbDelete);
    linkLayout->addLayout(linkRow);
    PopupLinks = new QMenu(this);
    PopupLinks->setObjectName(QStringLiteral("PopupLinks"));
    // Adds a menu item that runs a method of the card under CommandGuard. The lambda copies the
    // member pointer, since the text and command arguments are gone when the item is chosen.
    const auto item = [this](const char* text, void (TNewOwner::*command)()) {
        QAction* a = PopupLinks->addAction(S(text));
        connect(a, &QAction::triggered, this,
                [this, command] { CommandGuard::run([this, command] { (this->*command)(); }); });
    };
    item("Создать", &TNewOwner::nLinksAppendClick);
    // Changing a link is offered in the menu alone; creating and deleting are also on the + and -
    // buttons, which call the same methods.
    item("Изменить", &TNewOwner::nLinksEditClick);
    item("Удалить", &TNewOwner::nLinksDeleteClick);
    DBGridLink->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a table view the signal gives the point in viewport coordinates, so it is mapped through
    // the viewport and not through the view, whose headers would shift the menu.
    connect(DBGridLink, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupLinks->popup(DBGridLink->viewport()->mapToGlobal(p)); });
    m_form->addRow(PanelLink);
    abListEvent = button(this, "abListEvent", S("Список изменений текщей записи"), S("История"));
    m_form->addRow(abListEvent);

    const auto on = [this](QPushButton* b, void (TNewOwner::*command)()) {
        connect(b, &QPushButton::clicked, this,
                [this, command] { CommandGuard::run([this, command] { (this->*command)(); }); });
    };
    on(sbListUsers, &TNewOwner::sbListUsersClick);
    on(sbListDecisuion, &TNewOwner::sbListDecisuionClick);
    on(sbAppend, &TNewOwner::nLinksAppendClick);
    on(sbDelete, &TNewOwner::nLinksDeleteClick);
    connect(abListEvent, &QPushButton::clicked, this, [] {
        CommandGuard::run(
            [] { RegisterWindows::exec(QStringLiteral("ListEvent"), QStringLiteral("owner")); });
    });
    // Supplies the subject's key for the @Holder check. The name is ignored because the spec has
    // just one such check.
    logic.composed = [this](const QString&) { return Holders::SubjectKey(*logic.dataset()); };
    resize(560, 560);
}

// Without a current building the address box is cleared, so it does not keep the address of the
// building shown before.
void TNewOwner::refresh() {
    Dataset* b = DM4->QbBuilding;
    EditObject->setText(b->isActive() && !b->isEmpty() ? b->fieldByName(QStringLiteral("Address")).AsString()
                                                       : QString());
    ShowHolderInfo();
}

// Reads the record as it stands and writes only to the widgets, so it can be called after any
// change. Holders decides from the record whether the share and the links apply, and the matching
// widgets are shown or hidden.
void TNewOwner::ShowHolderInfo() {
    Dataset* ds = logic.dataset();
    const Holders::Info info = Holders::ShowHolderInfo(*ds);
    EditUser->setText(info.user);
    EditDecision->setText(info.decision);
    QWidget* part = fields.value(QStringLiteral("Part"));
    part->setVisible(info.share);
    if (LabelPart)
        LabelPart->setVisible(info.share);
    PanelLink->setVisible(info.links);
    // button returns null for an id it does not know, so an ID_Type outside 0 to 2 leaves the
    // radio buttons as they were.
    if (QAbstractButton* b = DBRadioGroup1->button(ds->fieldByName(QStringLiteral("ID_Type")).AsInteger()))
        b->setChecked(true);
}

// The base class sets Hint to kOk when the record went through. Only then is TsOwner reread, and
// only if it is open, so that the list of owners shows the new data.
void TNewOwner::save() {
    TCardWindow::save();
    if (Hint() == Forms::kOk && DM4->TsOwner->isActive())
        DM4->TsOwner->refresh();
}

bool TNewOwner::eventFilter(QObject* watched, QEvent* event) {
    // Only the type of the event is tested, so the release of any mouse button opens the list.
    // Returning true keeps the release from the box itself.
    if (watched == EditUser && event->type() == QEvent::MouseButtonRelease) {
        CommandGuard::run([this] { sbListUsersClick(); });
        return true;
    }
    return TCardWindow::eventFilter(watched, event);
}

// The ownership form decides whether the holder is a person or a legal entity, so it is read from
// the record after the typed input was committed and before a list is chosen.
void TNewOwner::sbListUsersClick() {
    commitTyping();
    Dataset* ds = logic.dataset();
    const Holders::Form form = Holders::OwnershipForm(*ds);
    if (!form.found) {
        // Without an ownership form there is no telling a person from a
        // legal entity: say so rather than do nothing.
        Classifiers::WarnIfEmpty(DM2->TbTypeOwner, S("Форма собственности"), QStringLiteral("TypeOwner"));
        return;
    }
    // A legal form leads to ID_Firm, QbFirm and ListFirm, any other to ID_People, QbPeople and
    // ListPeople. Key, dataset and window must change together. The record's present key goes
    // along to PickRow, and a cancelled pick leaves the record untouched.
    const QString key = form.legal ? QStringLiteral("ID_Firm") : QStringLiteral("ID_People");
    if (!Documents::PickRow(form.legal ? DM1->QbFirm : DM1->QbPeople, key, ds->fieldByName(key).Value(),
                            form.legal ? QStringLiteral("ListFirm") : QStringLiteral("ListPeople")))
        return;
    Holders::TakeSubject(*ds, form.legal);
    ShowHolderInfo();
}

// The record is changed only after the list ended with kOk; TakeDecision then gets no key from
// here, just the record to fill.
void TNewOwner::sbListDecisuionClick() {
    commitTyping();
    if (RegisterWindows::exec(QStringLiteral("ListDecision"), Forms::kSelect) != Forms::kOk)
        return;
    Holders::TakeDecision(*logic.dataset());
    ShowHolderInfo();
}

void TNewOwner::nLinksAppendClick() {
    // A link names its holder by key: a new holder is stored first, through
    // the same checks as its save.
    Dataset* ds = logic.dataset();
    // Only a record still being inserted needs this; one that is already stored goes straight to
    // the list.
    if (ds->state() == Dataset::State::Insert) {
        commitTyping();
        for (const Cards::Check& c : logic.spec().checks)
            if (!logic.passes(c)) {
                // The first failed check ends the command, with nothing posted and no list opened.
                Prompt::error(logic.spec().message);
                return;
            }
        // From here on the holder is stored, even if the list that follows is cancelled.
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
    // Moves TsOwner to the holder the link names before the list opens: a link with ID_Code 12
    // goes to the row whose ID_Owner is 12.
    DM4->TsOwner->locate(QStringLiteral("ID_Owner"), links->fieldByName(QStringLiteral("ID_Code")).Value());
    if (DocumentWindows::exec(QStringLiteral("ListOwner"), Forms::kSelect) != Forms::kOk)
        return;
    BuildingCard::ChangeOwnerLink();
}

void TNewOwner::nLinksDeleteClick() {
    BuildingCard::DeleteOwnerLink();
}
