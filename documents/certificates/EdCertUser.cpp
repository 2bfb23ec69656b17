/*
 * Builds the card of a certificate's holder entry and runs its pickers and link commands. A picker
 * leaves its dataset on the chosen row or returns the keys, a Certificats function copies them
 * into the entry, and refresh() then fills the boxes again. The link commands choose another entry
 * in the ListCertUser window and store it through DM1.TbCertLnk, which the links grid shows. The
 * card's record comes from logic.dataset(), while the certificate number is read from the row
 * current in DM1.QbCertificat.
 */
#include "documents/certificates/EdCertUser.h"

#include "data/Data1.h"
#include "directories/FDirectory.h"
#include "documents/ChoiceBoxesUi.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/RegisterWindowUi.h"
#include "documents/certificates/CertificatLogic.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/PopupKeysUi.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Certificats {
const Cards::CardSpec& EntryCardSpec() {
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewCertUser");
        s.unit = QStringLiteral("EdCertUser");
        s.dataset = QStringLiteral("DM1.TbCertUser");
        s.table = QStringLiteral("CertUser");
        s.captionNew = QStringLiteral("Создание нового субъекта права");
        s.captionEdit = QStringLiteral("Изменение параметров субъекта права");
        s.captionOther = QStringLiteral("Субъект права");
        s.focus = QStringLiteral("DateFirst");
        // "@Entry" is not a column: its value comes from the composed function set in the
        // constructor, which lets one NotBlank check cover both the start date and the holder.
        s.checks = {{Forms::Test::NotBlank, QStringLiteral("@Entry")}};
        s.message = EntrySaveMessage();
        return s;
    }();
    return spec;
}
} // namespace Certificats

TNewCertUser::TNewCertUser(QWidget* parent) : TCardWindow(Certificats::EntryCardSpec(), parent) {
    Dataset* ds = logic.dataset();
    // Returns 1 when the entry may be saved and a null value when not, so the NotBlank check fails
    // exactly when CanSaveEntry does. The name passed in is ignored, as the card has a single
    // composed check.
    logic.composed = [ds](const QString&) {
        return Certificats::CanSaveEntry(*ds) ? QVariant(1) : QVariant();
    };
    m_choices = new ChoiceBoxes(this, [this] { return logic.dataset(); });

    EditCertificat = CardUi::readOnly(this, "EditCertificat");
    m_form->addRow(u"Сертификат"_s, EditCertificat);
    // Texts and values pair up by position: the second text stores 1 and the third 2, the two
    // types for which ShowsLinks returns true. A change calls refresh() so that the links panel
    // appears or hides at once.
    ID_Type = m_choices->add("ID_Type", "ID_Type",
                             {u"возникновение права"_s, u"прекращение права"_s, u"переход права"_s},
                             {0, 1, 2}, [this] { refresh(); });
    m_form->addRow(u"Вид записи"_s, ID_Type);
    addEdit(u"Возникновение права"_s, QStringLiteral("DateFirst"));
    addEdit(u"Прекращение права"_s, QStringLiteral("DateLast"));
    addEdit(u"Часть"_s, QStringLiteral("Part"));
    // addPicked also makes the button and sets sbListPeople, so this must run before the button is
    // connected below.
    EditNameUser = addPicked(u"Субъект права"_s, QStringLiteral("EditNameUser"), sbListPeople,
                             QStringLiteral("sbListPeople"), u"Список субъектов права"_s);
    // Lets eventFilter open the list of holders on a click in the name box too.
    EditNameUser->installEventFilter(this);
    EditNameDec = addPicked(u"Документ подтверждающий право"_s, QStringLiteral("EditNameDec"), sbListDecision,
                            QStringLiteral("sbListDecision"), u"Список решений"_s);
    EditObject = addPicked(u"Земельный участок"_s, QStringLiteral("EditObject"), sbListObject,
                           QStringLiteral("sbListObject"), u"Список земельных участков"_s);

    PanelLinks = new QGroupBox(u"Связь с прочими субъектами права"_s, this);
    PanelLinks->setObjectName(QStringLiteral("PanelLinks"));
    auto* links = new QVBoxLayout(PanelLinks);
    sbLinkAppend = CardUi::button(PanelLinks, "sbLinkAppend", u"Создать"_s);
    links->addWidget(sbLinkAppend, 0, Qt::AlignLeft);
    DBGridLinks = new QTableView(PanelLinks);
    DBGridLinks->setObjectName(QStringLiteral("DBGridLinks"));
    DBGridLinks->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridLinks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DatasetGridBinder* binder = bindGrid(DBGridLinks, DM1->TbCertLnk, {QStringLiteral("NameUser")});
    // The grid only displays links; they are changed through the menu and the button, where
    // StoreLink writes the key and the name together.
    binder->model()->setEditable(false);
    binder->model()->setTitles({u"Cубъект права"_s});
    links->addWidget(DBGridLinks);
    m_form->addRow(PanelLinks);

    PopupMenuLinks = new QMenu(this);
    PopupMenuLinks->setObjectName(QStringLiteral("PopupMenuLinks"));
    // Makes one menu command. The text is decoded as UTF-8 because it is Cyrillic, and the action
    // is returned so that the member can keep it.
    const auto item = [this](const char* name, const char* text, std::function<void()> run) {
        QAction* a = PopupMenuLinks->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [run] { CommandGuard::run(run); });
        return a;
    };
    nLinkAppend = item("nLinkAppend", "Создать", [this] { nLinkAppendClick(); });
    nLinkEdit = item("nLinkEdit", "Изменить", [this] { nLinkEditClick(); });
    nLinkDelete = item("nLinkDelete", "Удалить", [this] { nLinkDeleteClick(); });
    PopupKeys::PopUpOn(PopupMenuLinks, DBGridLinks);

    const auto on = [this](QPushButton* b, std::function<void()> command) {
        connect(b, &QPushButton::clicked, this, [command] { CommandGuard::run(command); });
    };
    on(sbListPeople, [this] { sbListPeopleClick(); });
    on(sbListDecision, [this] { sbListDecisionClick(); });
    on(sbListObject, [this] { sbListObjectClick(); });
    // The button and the menu's first command share one handler, so a link can be created without
    // opening the menu.
    on(sbLinkAppend, [this] { nLinkAppendClick(); });
}

// The press is still handed to the base class after the picker closes, so the box and the card's
// own filtering get it as usual.
bool TNewCertUser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditNameUser && event->type() == QEvent::MouseButtonPress)
        CommandGuard::run([this] { sbListPeopleClick(); });
    return TCardWindow::eventFilter(watched, event);
}

// The holder and the document are shown from names stored in the entry, but the parcel has only
// its key there, so its address is looked up at each refresh. Call this after any change to these
// fields, as the boxes are filled here and not by the dataset.
void TNewCertUser::refresh() {
    Dataset* ds = logic.dataset();
    m_choices->refresh();
    EditCertificat->setText(DM1->QbCertificat->fieldByName(QStringLiteral("Cert_Num")).AsString());
    EditNameUser->setText(ds->fieldByName(QStringLiteral("NameUser")).AsString());
    EditNameDec->setText(ds->fieldByName(QStringLiteral("NameDec")).AsString());
    EditObject->setText(Certificats::ParcelAddress(ds->fieldByName(QStringLiteral("ID_Object")).Value()));
    PanelLinks->setVisible(Certificats::ShowsLinks(*ds));
}

void TNewCertUser::sbListPeopleClick() {
    Dataset* ds = logic.dataset();
    // The picker gets the entry's present holder as its starting key. When it returns false the
    // entry is left untouched; otherwise TakePerson reads the row now current in QbPeople.
    if (!Documents::PickRow(DM1->QbPeople, QStringLiteral("ID_People"),
                            ds->fieldByName(QStringLiteral("ID_People")).Value(),
                            QStringLiteral("ListPeople")))
        return;
    Certificats::TakePerson(*ds);
    refresh();
}

void TNewCertUser::sbListDecisionClick() {
    Dataset* ds = logic.dataset();
    if (!Documents::PickRow(DM1->QbDecision, QStringLiteral("ID_Decision"),
                            ds->fieldByName(QStringLiteral("ID_Decision")).Value(),
                            QStringLiteral("ListDecision")))
        return;
    // This may also fill an empty start date from the decision, which can be enough to let the
    // entry be saved.
    Certificats::TakeDecision(*ds);
    refresh();
}

void TNewCertUser::sbListObjectClick() {
    Documents::ParcelHolder pick;
    if (!Documents::PickParcelHolder(QString(), pick))
        return;
    // The parcel may bring its holder along: with a user key above 0 that is found in TiUser, the
    // entry's person and name are replaced as well.
    Certificats::TakeParcel(*logic.dataset(), pick.object, pick.user);
    refresh();
    // Has to follow refresh(), which writes the address found by key into the same box; the
    // picker's own address is the one left showing.
    EditObject->setText(pick.address);
}

void TNewCertUser::nLinkAppendClick() {
    // The window leaves TsCertUser on the chosen entry, and StoreLink(true) takes the key and name
    // from there into a new link. Any other result stores nothing.
    if (Forms::execWindow(DocumentWindows::window(QStringLiteral("ListCertUser")),
                          QStringLiteral("Select")) == Forms::kOk)
        Certificats::StoreLink(true);
}

void TNewCertUser::nLinkEditClick() {
    Dataset& links = *DM1->TbCertLnk;
    // Without a current link there would be nothing to locate and nothing for StoreLink(false) to
    // overwrite.
    if (!Forms::hasRows(links))
        return;
    // The entries must be bound to this certificate and open before locate can search them. The
    // locate then puts the list on the entry the link names now, so confirming without a new
    // choice keeps the link the same.
    Certificats::OfferEntries();
    DM1->TsCertUser->locate(QStringLiteral("ID_CertUser"),
                            links.fieldByName(QStringLiteral("ID_CertUser")).Value());
    if (Forms::execWindow(DocumentWindows::window(QStringLiteral("ListCertUser")),
                          QStringLiteral("Select")) == Forms::kOk)
        Certificats::StoreLink(false);
}

void TNewCertUser::nLinkDeleteClick() {
    Certificats::DeleteLink();
}
