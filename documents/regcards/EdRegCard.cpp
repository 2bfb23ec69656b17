/*
 * Builds the registration card's window over the dataset in CardSpec() and keeps the controls and
 * the row in step. Some controls are bound to a column; the right, user, performer and act boxes
 * are not, and are filled by ShowCardLookups() from the row. Their handlers, or save() for the
 * act, write the choice back, putting the dataset into edit state first. Pickers open a list, take
 * its current row when it ends with kOk, and refill what depends on it. m_filling marks text set
 * by the code, so it isn't taken for typing.
 */
#include "documents/regcards/EdRegCard.h"
#include "documents/DocumentWindowsUi.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "documents/RegisterWindowUi.h"
#include "documents/regcards/RegCardCard.h"
#include "documents/registration/RegistrationPickers.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace RegCardCard {
// Built once, on the first call, and returned by reference, so the window can keep using it. The
// name in focus must match an object name given in the constructor: DBEdit1 is the card number.
const Cards::CardSpec& CardSpec() {
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewRegCard");
        s.unit = QStringLiteral("EdRegCard");
        s.dataset = QStringLiteral("DM1.QbRegCard");
        s.table = QStringLiteral("RegCard");
        s.captionNew = QStringLiteral("Создание новой регистрационной карточки");
        s.captionEdit = QStringLiteral("Изменение регистрационной карточки");
        s.captionOther = QStringLiteral("Регистрационная карточка");
        s.focus = QStringLiteral("DBEdit1");
        // C_Number and IKN must both be filled before saving; the spec carries one message for the
        // two checks.
        s.checks = {{Forms::Test::NotBlank, QStringLiteral("C_Number")},
                    {Forms::Test::NotBlank, QStringLiteral("IKN")}};
        s.message = SaveMessage();
        return s;
    }();
    return spec;
}
} // namespace RegCardCard

// The order of the calls is the layout: page() starts a tab, and the rows added after it go there.
// Signals are connected last, when the buttons and boxes they need exist.
TNewRegCard::TNewRegCard(QWidget* parent) : TCardWindow(RegCardCard::CardSpec(), parent) {
    Dataset* ds = logic.dataset();
    territory = Documents::AddTerritoryNames(this, m_top);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    m_top->addWidget(PageControl1);
    // Replaces m_form, the layout that row() and the direct addRow() calls fill, so moving a call
    // past page() moves its row to another tab.
    const auto page = [&](const char* caption) {
        auto* w = new QWidget(PageControl1);
        m_form = new QFormLayout(w);
        PageControl1->addTab(w, QString::fromUtf8(caption));
    };
    const auto edit = [&](const char* caption, const char* name, const char* column) {
        return addNamedEdit(QString::fromUtf8(caption), QString::fromLatin1(name),
                            QString::fromLatin1(column));
    };
    // The stretch of 1 gives the control the spare width; the button is optional and may be null.
    const auto row = [&](const char* caption, QWidget* w, QPushButton* b) {
        auto* r = new QHBoxLayout;
        r->addWidget(w, 1);
        if (b)
            r->addWidget(b);
        m_form->addRow(QString::fromUtf8(caption), r);
    };
    // Makes a box without binding it to a column; the caller must fill it and store its choice.
    const auto combo = [&](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        return c;
    };
    // Ties the box to a column of the card: the list's key is stored and the shown column
    // displayed. It is also entered in fields under its object name.
    const auto lookup = [&](const char* name, const char* column, Dataset* list, const char* key,
                            const char* shown) {
        QComboBox* c = combo(name, false);
        bindLookupCombo(c, ds, QString::fromLatin1(column), list, QString::fromLatin1(key),
                        QString::fromLatin1(shown));
        fields.insert(QString::fromLatin1(name), c);
        return c;
    };

    page("Карточка");
    edit("Штрих-код", "DBEdit3", "Barcode")->setReadOnly(true);
    edit("Серия и номер карточки", "DBEdit1", "C_Number");
    edit("Регистрационный номер", "DBEdit18", "Reg_Number");
    DBLookupComboBoxTypeLegal =
        lookup("DBLookupComboBoxTypeLegal", "ID_TypeLegal", DM2->TbTypeLegal, "ID_TypeLegal", "NAME");
    row("Правоустанавливающий документ", DBLookupComboBoxTypeLegal, nullptr);
    // Not bound: the items come from ShowCardLookups() and ComboBoxTypeRightClick() stores the
    // key.
    ComboBoxTypeRight = combo("ComboBoxTypeRight", false);
    row("Форма собственности", ComboBoxTypeRight, nullptr);
    ComboBoxTypeUser = combo("ComboBoxTypeUser", false);
    row("Субъект права", ComboBoxTypeUser, nullptr);
    // Made by hand because the row needs a button beside the field, which edit() doesn't offer;
    // the binding and the entry in fields must then be made here.
    auto* kuatu = new QLineEdit(this);
    kuatu->setObjectName(QStringLiteral("DBEditKuatu"));
    bindEdit(kuatu, ds, QStringLiteral("IKN"));
    fields.insert(QStringLiteral("DBEditKuatu"), kuatu);
    sbSelectKuatu = CardUi::button(this, "sbSelectKuatu", u"Список населённых пунктов"_s);
    row("Кадастровый номер", kuatu, sbSelectKuatu);
    // The names differ on the two sides: the list's key ID_RepCard goes into the card's
    // ID_Replication.
    DBLookupComboBox1 =
        lookup("DBLookupComboBox1", "ID_Replication", DM1->QbReplication, "ID_RepCard", "Rep_Name");
    SpeedButton3 = CardUi::button(this, "SpeedButton3", u"Список репликаций"_s);
    row("Репликация", DBLookupComboBox1, SpeedButton3);
    EditRegFirm = addPicked(u"Орган государственной регистрации"_s, QStringLiteral("EditRegFirm"),
                            sbSelectFirm1, QStringLiteral("sbSelectFirm1"), u"Список юридических лиц"_s);
    EditRegPeople = addPicked(u"Регистратор"_s, QStringLiteral("EditRegPeople"), sbSelectPeople1,
                              QStringLiteral("sbSelectPeople1"), u"Список представителей"_s);
    edit("Дата заполнения", "DBEdit20", "Date_Fill");
    edit("Дата сверки", "DBEdit21", "Date_Edit");
    edit("Дата приёмки", "DBEdit22", "Date_Input");
    edit("Дата регистрации", "DBEdit17", "Reg_Date");
    DBLookupComboBox2 =
        lookup("DBLookupComboBox2", "ID_TypeStatus", DM2->TbTypeStatus, "ID_TypeStatus", "Name");
    SpeedButton5 = CardUi::button(this, "SpeedButton5", u"Список видов состояний карточки"_s);
    row("Состояние карточки", DBLookupComboBox2, SpeedButton5);
    edit("Дата", "DBEdit4", "C_Date");

    page("Прочее");
    addMemo(u"Дополнительная правовая и кадастровая информация"_s, QStringLiteral("Card_Note"))
        ->setObjectName(QStringLiteral("DBMemo2"));
    addMemo(u"Изменения кадастровой информации"_s, QStringLiteral("Card_Edit"))
        ->setObjectName(QStringLiteral("DBMemo3"));
    auto* landbook = new QCheckBox(u"Поземельная книга сформирована"_s, this);
    landbook->setObjectName(QStringLiteral("DBCheckBox1"));
    bindCheckBox(landbook, ds, QStringLiteral("Landbook"));
    m_form->addRow(QString(), landbook);
    // Editable, and without a handler: the typed act is turned into a key only in save().
    ComboBoxGosAkt = combo("ComboBoxGosAkt", true);
    // Kept as a member, like LabelLease, because ShowCardLookups() hides the label together with
    // its field.
    LabelGosAkt = new QLabel(u"Государственный акт"_s, this);
    LabelGosAkt->setObjectName(QStringLiteral("LabelGosAkt"));
    m_form->addRow(LabelGosAkt, ComboBoxGosAkt);
    DBEditLease = new QLineEdit(this);
    DBEditLease->setObjectName(QStringLiteral("DBEditLease"));
    bindEdit(DBEditLease, ds, QStringLiteral("ID_Lease"));
    fields.insert(QStringLiteral("DBEditLease"), DBEditLease);
    LabelLease = new QLabel(u"Договор аредны"_s, this);
    LabelLease->setObjectName(QStringLiteral("LabelLease"));
    m_form->addRow(LabelLease, DBEditLease);
    ComboBoxDoing = combo("ComboBoxDoing", true);
    SpeedButton7 = CardUi::button(this, "SpeedButton7", u"Список юридических лиц"_s);
    row("Исполнитель кадастровых работ", ComboBoxDoing, SpeedButton7);
    addMemo(u"Комментарии"_s, QStringLiteral("C_Note"))->setObjectName(QStringLiteral("DBMemo1"));
    abListEvent = CardUi::button(this, "abListEvent", u"Список изменений текщей записи"_s, u"История"_s);
    m_form->addRow(QString(), abListEvent);

    // The command is copied into the connection, so it stays valid after the constructor ends;
    // each click runs it through CommandGuard.
    const auto on = [this](QPushButton* b, std::function<void()> command) {
        connect(b, &QPushButton::clicked, this, [command] { CommandGuard::run(command); });
    };
    on(sbSelectKuatu, [this] { sbSelectKuatuClick(); });
    on(SpeedButton3, [this] { SpeedButton3Click(); });
    on(SpeedButton5, [this] { SpeedButton5Click(); });
    on(sbSelectFirm1, [this] { sbSelectFirm1Click(); });
    on(sbSelectPeople1, [this] { sbSelectPeople1Click(); });
    on(SpeedButton7, [this] { SpeedButton7Click(); });
    on(abListEvent, [] { RegisterWindows::exec(QStringLiteral("ListEvent"), QStringLiteral("regcard")); });
    // textEdited comes only from the user's typing, not from setText(), so values set by the code
    // don't start a refill.
    connect(kuatu, &QLineEdit::textEdited, this,
            [this] { CommandGuard::run([this] { ShowCardLookups(); }); });
    connect(DBLookupComboBoxTypeLegal, qOverload<int>(&QComboBox::activated), this,
            [this] { CommandGuard::run([this] { ShowCardLookups(); }); });
    // activated, unlike currentIndexChanged, is sent only for the user's choice. ShowCardLookups()
    // can therefore refill the boxes without calling these handlers.
    connect(ComboBoxTypeRight, qOverload<int>(&QComboBox::activated), this,
            [this] { CommandGuard::run([this] { ComboBoxTypeRightClick(); }); });
    connect(ComboBoxTypeUser, qOverload<int>(&QComboBox::activated), this,
            [this] { CommandGuard::run([this] { ComboBoxTypeUserClick(); }); });
    // editTextChanged is also sent when the code sets the text, so m_filling has to filter those
    // out.
    connect(ComboBoxDoing, &QComboBox::editTextChanged, this, [this] {
        if (!m_filling)
            CommandGuard::run([this] { ComboBoxDoingChange(); });
    });
    resize(620, 700);
}

// Shows the first tab again, whichever was left open, and refills the unbound controls.
void TNewRegCard::refresh() {
    PageControl1->setCurrentIndex(0);
    ShowCardLookups();
}

// Refills the controls from the row as it stands, unsaved changes included. Handlers call it after
// changing a column on which the lists, names or visible fields depend.
void TNewRegCard::ShowCardLookups() {
    const RegCardCard::Lookups l = RegCardCard::ShowCardLookups(*logic.dataset());
    // Set only after the lookups have been read, and cleared at the end. A return added in between
    // must clear it too, or typing in ComboBoxDoing would be ignored from then on.
    m_filling = true;
    territory.show(l.territory);
    ComboBoxTypeRight->clear();
    ComboBoxTypeRight->addItems(l.rights);
    // The index refers to the new items and so follows addItems(). Adding to an empty box makes
    // its first item current, so even -1, no choice, has to be set.
    ComboBoxTypeRight->setCurrentIndex(l.right);
    ComboBoxTypeUser->clear();
    ComboBoxTypeUser->addItems(l.users);
    ComboBoxTypeUser->setCurrentIndex(l.user);
    LabelGosAkt->setVisible(l.showActs);
    ComboBoxGosAkt->setVisible(l.showActs);
    LabelLease->setVisible(l.showLease);
    DBEditLease->setVisible(l.showLease);
    EditRegFirm->setText(l.regFirm);
    EditRegPeople->setText(l.regPeople);
    ComboBoxDoing->clear();
    ComboBoxDoing->addItems(l.performers);
    ComboBoxDoing->setCurrentIndex(l.performer);
    // Without a performer the editable box must show no text, since its text is what gets looked
    // up as a firm.
    if (l.performer < 0)
        ComboBoxDoing->setEditText(QString());
    ComboBoxGosAkt->clear();
    ComboBoxGosAkt->addItems(l.acts);
    ComboBoxGosAkt->setCurrentIndex(l.act);
    if (l.act < 0)
        ComboBoxGosAkt->setEditText(QString());
    m_filling = false;
}

// The steps depend on each other: typing is committed, the hook sets the act, the card is saved,
// and only a result of Closes goes on to AfterSave() and closes the window. With other results it
// stays open.
void TNewRegCard::save() {
    commitTyping();
    Dataset* ds = logic.dataset();
    // The act's box is unbound, so its key is written here. The text is read when the hook runs,
    // not when it is assigned.
    logic.beforePost = [this, ds] {
        if (!Forms::editing(*ds))
            ds->edit();
        ds->fieldByName(QStringLiteral("ID_Gosakt"))
            .setValue(RegCardCard::ActForText(ComboBoxGosAkt->currentText()));
    };
    if (logic.save() != Cards::Card::Saved::Closes)
        return;
    RegCardCard::AfterSave(*ds);
    // The qualified call goes straight to QDialog, past an accept() overridden in between.
    QDialog::accept();
}

// Stores the key taken from the chosen line. No choice, or a line of up to three characters after
// trimming, changes nothing; four characters are the shortest taken.
void TNewRegCard::ComboBoxTypeRightClick() {
    const QString line = ComboBoxTypeRight->currentText().trimmed();
    if (ComboBoxTypeRight->currentIndex() < 0 || line.size() <= 3)
        return;
    // A column can be set only while the row is being edited or inserted; an edit already open is
    // kept, with its other changes.
    Dataset* ds = logic.dataset();
    if (!Forms::editing(*ds))
        ds->edit();
    ds->fieldByName(QStringLiteral("ID_TypeRight")).setAsInteger(RegCardCard::LineKey(line));
    // The row now holds another right, so everything derived from it is worked out again.
    ShowCardLookups();
}

// Same limits as for the right, but the lists are not refilled afterwards.
void TNewRegCard::ComboBoxTypeUserClick() {
    const QString line = ComboBoxTypeUser->currentText().trimmed();
    if (ComboBoxTypeUser->currentIndex() < 0 || line.size() <= 3)
        return;
    Dataset* ds = logic.dataset();
    if (!Forms::editing(*ds))
        ds->edit();
    ds->fieldByName(QStringLiteral("ID_TypeUser")).setAsInteger(RegCardCard::LineKey(line));
}

// Runs on each change of the text. Until it leads to a firm, the typing and the stored performer
// are left alone; then the box takes the firm's full name and the row its key.
void TNewRegCard::ComboBoxDoingChange() {
    const auto [firm, name] = RegCardCard::PerformerForText(ComboBoxDoing->currentText());
    if (firm <= 0)
        return;
    Dataset* ds = logic.dataset();
    if (ComboBoxDoing->currentText() != name) {
        // Setting the text sends editTextChanged again; the flag keeps this method from calling
        // itself.
        m_filling = true;
        ComboBoxDoing->setEditText(name);
        m_filling = false;
    }
    // An unchanged firm is not written, so retyping the same name doesn't open an edit.
    if (ds->fieldByName(QStringLiteral("ID_Performer")).AsInteger() != firm) {
        if (!Forms::editing(*ds))
            ds->edit();
        ds->fieldByName(QStringLiteral("ID_Performer")).setAsInteger(firm);
    }
}

// Ending the list without kOk leaves the card as it was. The box is bound to ID_Replication, so no
// refill is called.
void TNewRegCard::SpeedButton3Click() {
    if (DocumentWindows::exec(QStringLiteral("ListReplication"), QStringLiteral("Select")) != Forms::kOk)
        return;
    RegistrationPickers::TakeReplication(*logic.dataset());
}

void TNewRegCard::SpeedButton5Click() {
    if (DirectoryWindows::exec(QStringLiteral("ListTypeStatus"), QStringLiteral("Select")) != Forms::kOk)
        return;
    RegistrationPickers::TakeStatus(*logic.dataset());
}

// Typing is committed before the picker works on IKN. The refill is called here because a code set
// by the program doesn't send textEdited.
void TNewRegCard::sbSelectKuatuClick() {
    commitTyping();
    Dataset* ds = logic.dataset();
    RegistrationPickers::PickCode(*ds, "IKN");
    ShowCardLookups();
}

void TNewRegCard::sbSelectFirm1Click() {
    if (DirectoryWindows::exec(QStringLiteral("ListFirm"), QStringLiteral("Select")) != Forms::kOk)
        return;
    Dataset* ds = logic.dataset();
    if (!Forms::editing(*ds))
        ds->edit();
    // The list works on the shared QbFirm, so the chosen firm is its current row once the window
    // has closed.
    ds->fieldByName(QStringLiteral("ID_Firm"))
        .setValue(DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).Value());
    // Shown at once, since pickRegistrar() may return before its refill, for instance when the
    // list of employees is cancelled.
    EditRegFirm->setText(DM1->QbFirm->fieldByName(QStringLiteral("Name_Who")).AsString());
    pickRegistrar();
}

void TNewRegCard::sbSelectPeople1Click() {
    pickRegistrar();
}

// Used both after choosing a firm and from the registrar's own button. Without a firm in the card,
// or with one not found, no list opens.
void TNewRegCard::pickRegistrar() {
    Dataset* ds = logic.dataset();
    const QVariant firm = ds->fieldByName(QStringLiteral("ID_Firm")).Value();
    // locate() is more than a check: it puts QbFirm on the card's firm before the list of
    // employees opens.
    if (firm.isNull() || !DM1->QbFirm->locate(QStringLiteral("ID_Firm"), firm))
        return;
    // Cancelling keeps the registrar already stored, even when the firm has just been changed.
    if (DirectoryWindows::exec(QStringLiteral("ListWorking"), QStringLiteral("Select")) != Forms::kOk)
        return;
    if (!Forms::editing(*ds))
        ds->edit();
    ds->fieldByName(QStringLiteral("ID_People"))
        .setValue(DM1->TbWorking->fieldByName(QStringLiteral("ID_People")).Value());
    ShowCardLookups();
}

void TNewRegCard::SpeedButton7Click() {
    if (DirectoryWindows::exec(QStringLiteral("ListFirm"), QStringLiteral("Select")) != Forms::kOk)
        return;
    Dataset* ds = logic.dataset();
    if (!Forms::editing(*ds))
        ds->edit();
    // Writes the key directly, without going through the text. ShowCardLookups() then puts the
    // name in the box under m_filling, so ComboBoxDoingChange() doesn't run.
    ds->fieldByName(QStringLiteral("ID_Performer"))
        .setValue(DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).Value());
    ShowCardLookups();
}
