/*
 * Shows one land lease contract in a tabbed card and writes picked values back to it. The
 * constructor creates the fields and binds most of them to the card's dataset; refresh() then sets
 * what may be edited and fills in the names. The picker buttons follow one path: test or locate
 * the current value, open a list, let a Leases function take the chosen row into the contract,
 * then call ShowNames(). The name boxes are therefore only a view, rewritten from the dataset
 * after each pick. save() commits typing first and closes the card only when the logic answers
 * Closes.
 */
#include "documents/leases/EdLease.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "documents/ChoiceBoxesUi.h"
#include "documents/RegisterWindowUi.h"
#include "documents/leases/LeasePointGridUi.h"
#include "documents/registration/RegistrationPickers.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/main/GridMarksUi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Leases {
// The lambda runs once, on the first call, and later calls return the same object. The reference
// stays valid until the program ends, so the constructor can pass it straight to the base class.
const Cards::CardSpec& CardSpec() {
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewLease");
        s.unit = QStringLiteral("EdLease");
        s.dataset = QStringLiteral("DM1.QbLease");
        s.table = QStringLiteral("Lease");
        s.captionNew = QStringLiteral("Создание договора аренды земельного участка");
        s.captionEdit = QStringLiteral("Изменение договора аренды земельного участка");
        s.captionOther = QStringLiteral("Создание (изменение) аренды земельного участка");
        s.focus = QStringLiteral("ID_LessorType");
        // "@Parties" is not a column bound on this card. The constructor's logic.composed hook
        // supplies a value that is either 1 or empty, which is the kind of answer a NotBlank test
        // can judge.
        s.checks = {{Forms::Test::NotBlank, QStringLiteral("@Parties")}};
        s.message = SaveMessage();
        s.help = 16;
        return s;
    }();
    return spec;
}
} // namespace Leases

namespace {
// The literals are decoded as UTF-8, so the source must stay in that encoding or the Cyrillic
// items turn into wrong characters.
QStringList L(std::initializer_list<const char*> items) {
    QStringList r;
    for (const char* i : items)
        r << QString::fromUtf8(i);
    return r;
}
// Columns and titles are matched by position, so both lists need the same length and order. The
// binding has to come before the titles, because they are set on the model that the binder
// supplies.
QTableView* grid(QWidget* owner, const char* name, Dataset* ds, const QStringList& columns,
                 const QStringList& titles) {
    auto* g = new QTableView(owner);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Row height follows the font: a font 16 pixels high gives rows of 20.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 4);
    DatasetGridBinder* binder = bindGrid(g, ds, columns);
    binder->model()->setTitles(titles);
    return g;
}
} // namespace

// The order of calls decides the layout. page() has to run before the first row is added, since it
// creates the form, and the buttons must exist before the connections near the end.
TNewLease::TNewLease(QWidget* parent) : TCardWindow(Leases::CardSpec(), parent) {
    Dataset* ds = logic.dataset();
    // The boxes ask for the dataset through a function at the time of use, while the other
    // bindings below take the pointer read here.
    m_choices = new ChoiceBoxes(this, [this] { return logic.dataset(); });
    // Items and values pair by position: "субаренда" is second in its list and stands for 1. The
    // box is only created and registered in fields; the caller still has to add it to the form.
    const auto choice = [this](const char* name, const char* column, const QStringList& items,
                               const QList<QVariant>& values) {
        QComboBox* box = m_choices->add(name, column, items, values);
        fields.insert(QString::fromLatin1(name), box);
        return box;
    };
    // The name passed in is ignored, since the spec has a single composed check. An invalid
    // QVariant means that CanSave() refused. The lambda outlives the constructor, so it copies the
    // pointer instead of referring to the local variable.
    logic.composed = [ds](const QString&) { return Leases::CanSave(*ds) ? QVariant(1) : QVariant(); };
    territory = Documents::AddTerritoryNames(this, m_top);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    m_top->addWidget(PageControl1);
    // Reassigning m_form sends the rows that follow to the new tab, so the order of page() calls
    // is also the order of the tabs. The returned widget serves as parent for the grids on the
    // last tab.
    const auto page = [&](const char* caption) {
        auto* w = new QWidget(PageControl1);
        m_form = new QFormLayout(w);
        PageControl1->addTab(w, QString::fromUtf8(caption));
        return w;
    };
    const auto edit = [&](const char* caption, const char* column) {
        return addEdit(QString::fromUtf8(caption), QString::fromLatin1(column));
    };
    // The button is passed as a reference to the member pointer, so the caller's member receives
    // the created button for the connections made later.
    const auto picked = [&](const char* caption, const char* editName, QPushButton*& button,
                            const char* buttonName, const char* hint) {
        return addPicked(QString::fromUtf8(caption), QString::fromLatin1(editName), button,
                         QString::fromLatin1(buttonName), QString::fromUtf8(hint));
    };
    const auto kind = [&](const char* caption, const char* column) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(column));
        bindLookupCombo(c, ds, QString::fromLatin1(column), DM2->TbTypeUser, QStringLiteral("ID_TypeUser"),
                        QStringLiteral("Name"));
        fields.insert(QString::fromLatin1(column), c);
        m_form->addRow(QString::fromUtf8(caption), c);
        // activated fires only on the user's choice, so setting the box from the record does not
        // start ShowNames(). A change of person type has to run it, because the rows for
        // representative and account depend on that type.
        connect(c, &QComboBox::activated, this, [this] { CommandGuard::run([this] { ShowNames(); }); });
        return c;
    };
    // Side 0 is the lessor and side 1 the leaser; the loop in ShowNames() relies on the same
    // numbering.
    const auto firmOnly = [&](int side, QLineEdit* e) { m_firmOnly[side] << e; };

    page("Аренда");
    // Kept apart because the next page() call moves m_form on, while ShowNames() must still reach
    // the rows of this tab.
    m_partyForm = m_form;
    ID_TypeLease = choice("ID_TypeLease", "ID_TypeLease", L({"аренда", "субаренда"}), {0, 1});
    m_form->addRow(u"Вид"_s, ID_TypeLease);
    // A row with a single widget spans both columns of the form, so this label works as a heading
    // for the lessor's rows below.
    m_form->addRow(new QLabel(u"Арендодатель"_s, this));
    ID_LessorType = kind("лицо", "ID_LessorType");
    EditLessor = picked("Наименование", "EditLessor", SpeedButton6, "SpeedButton6", "Список субъектов");
    EditLessorPeople = picked("Представитель", "EditLessorPeople", sbSelectWorking, "sbSelectWorking",
                              "Список представителей");
    EditLessorBank =
        picked("Расчётный счёт", "EditLessorBank", SpeedButton10, "SpeedButton10", "Список расчётных счетов");
    firmOnly(0, EditLessorPeople);
    firmOnly(0, EditLessorBank);
    m_form->addRow(new QLabel(u"Арендатор"_s, this));
    ID_LeaserType = kind("лицо", "ID_LeaserType");
    EditLeaser = picked("Наименование", "EditLeaser", sbListUsers, "sbListUsers", "Список субъектов");
    EditLeaserPeople =
        picked("Представитель", "EditLeaserPeople", SpeedButton7, "SpeedButton7", "Список представителей");
    EditLeaserBank =
        picked("Расчётный счёт", "EditLeaserBank", SpeedButton11, "SpeedButton11", "Список расчётных счетов");
    firmOnly(1, EditLeaserPeople);
    firmOnly(1, EditLeaserBank);
    edit("Регистрационный номер", "Reg_Number");
    edit("Дата регистрации", "Reg_Date");
    edit("Начало действия аренды", "DateFirst");
    edit("Окончание действия аренды", "DateLast");
    edit("Площадь", "Area");
    ID_TypeArea = choice("ID_TypeArea", "ID_TypeArea", L({"квадратные метры", "гектары"}), {0, 1});
    m_form->addRow(u"Единица измерения площади"_s, ID_TypeArea);
    edit("Штрих-код ", "Barcode")->setReadOnly(true);
    // Built by hand because the box shares its row with a picker button and yet is bound to its
    // column, unlike the name boxes, which ShowNames() fills.
    auto* kuatu = new QLineEdit(this);
    kuatu->setObjectName(QStringLiteral("ID_Kuatu"));
    bindEdit(kuatu, ds, QStringLiteral("ID_Kuatu"));
    fields.insert(QStringLiteral("ID_Kuatu"), kuatu);
    sbSelectKuatu = CardUi::button(this, "sbSelectKuatu", u"Список населённых пунктов"_s);
    auto* kuatuRow = new QHBoxLayout;
    kuatuRow->addWidget(kuatu, 1);
    kuatuRow->addWidget(sbSelectKuatu);
    m_form->addRow(u"Кадастровый номер"_s, kuatuRow);
    EditDecision = picked("Документ подтверждающий право", "EditDecision", sbListDecisuion, "sbListDecisuion",
                          "Список решений");
    ID_TypePay = choice("ID_TypePay", "ID_TypePay", L({"денежная", "натуральная", "отработка", "прочая"}),
                        {0, 1, 2, 3});
    m_form->addRow(u"Форма оплаты"_s, ID_TypePay);

    page("Сроки/ограничения");
    edit("Участок передаётся для", "KindUse");
    edit("Плата арендатором в год", "KindRentPay");
    edit("Плата на расчётный счёт (размер)", "SizePay");
    edit("Срок оплаты", "TermPay");
    // "Да" comes first, so index 0 stands for true and index 1 for false. Swapping the items
    // without the values would invert the stored answer.
    FlagReturn1 = choice("FlagReturn1", "FlagReturn1", L({"Да", "Нет"}), {true, false});
    m_form->addRow(u"Доплата при изменении состояния земли без согласия собственника"_s, FlagReturn1);
    FlagReturn2 = choice("FlagReturn2", "FlagReturn2", L({"Да", "Нет"}), {true, false});
    m_form->addRow(u"Доплата при изменении состояния земли с согласия собственника"_s, FlagReturn2);
    edit("Ограничения при использовании", "Restrictions");
    edit("Договор подписывается на срок", "Termin");
    TipeUse = new QComboBox(this);
    TipeUse->setObjectName(QStringLiteral("TipeUse"));
    TipeUse->setEditable(true);
    TipeUse->addItems(L({"сільськогосподарського", "несільськогосподарського"}));
    // The inner line edit is bound, not the list index, so the column works with text: one of the
    // two offered words or other wording typed by the user. setEditable(true) must come earlier,
    // because lineEdit() returns null for a box that is not editable.
    bindEdit(TipeUse->lineEdit(), ds, QStringLiteral("TipeUse"));
    fields.insert(QStringLiteral("TipeUse"), TipeUse);
    m_form->addRow(u"Тип использования участка"_s, TipeUse);
    edit("Денежная оценка", "Cost");
    edit("На земельном участке находятся ", "ListHouse");
    edit("Состав передающихся земель", "OtherIxp");
    edit("Содержание гумуса", "Properties");

    page("Обязанности/права");
    edit("Собственник обязуется передавая", "Obligations1");
    edit("Арендатор обязуется беря", "Obligations2");
    edit("Собственник имеет право", "HasRight1");
    edit("Арендатор имеет право", "HasRight2");
    edit("Собственник обязуется", "Obliged1");
    edit("Арендатор обязуется", "Obliged2");
    edit("Разрыв с уведомлением не позже", "HavingDug");
    edit("Материальная ответственность", "Punishment");
    edit("Сумма мат. ответственности", "PunishmentSum");
    edit("Решение спорных вопросов", "Dispute");
    EditNotary =
        picked("Заверил нотариус", "EditNotary", SpeedButton3, "SpeedButton3", "Список юридических лиц");
    EditNotaryPeople =
        picked("Представитель", "EditNotaryPeople", SpeedButton8, "SpeedButton8", "Список представителей");
    EditRegFirm = picked("Заверил государственный орган", "EditRegFirm", SpeedButton4, "SpeedButton4",
                         "Список юридических лиц");
    EditRegFirmPeople =
        picked("Представитель", "EditRegFirmPeople", SpeedButton9, "SpeedButton9", "Список представителей");

    QWidget* coordinates = page("Координаты");
    TDM1& dm = *DM1;
    DBGridLeasePoly =
        grid(coordinates, "DBGridLeasePoly", dm.TbLeasePoly, L({"Number", "Address", "Area", "Perimetr"}),
             L({"Номер", "Адрес земельного участка", "Площадь", "Периметр"}));
    // The contour list is locked here for good, in both model and view; refresh() switches only
    // the point and neighbour grids.
    qobject_cast<DatasetModel*>(DBGridLeasePoly->model())->setEditable(false);
    DBGridLeasePoly->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridLeasePoint = grid(coordinates, "DBGridLeasePoint", dm.TbLeasePoint,
                            L({"Flag", "SortNumber", "Number", "X", "Y", "Z", "LenLine"}),
                            L({"э", "т.№", "н.т.", "X", "Y", "Z", "Выч. L"}));
    auto* pointModel = qobject_cast<DatasetModel*>(DBGridLeasePoint->model());
    // setItemDelegate() does not take ownership of the delegate.
    DBGridLeasePoint->setItemDelegate(new GridMarksDelegate(DBGridLeasePoint, pointModel));
    LeasePointGrid::Attach(DBGridLeasePoint);
    DBGridLeaseVector = grid(coordinates, "DBGridLeaseVector", dm.TbLeaseVector,
                             L({"Litera", "Gradus", "OpisMej", "OpisDel", "OpisAdr"}),
                             L({"Буква", "Угол", "Описание", "Субъект", "Адрес"}));
    m_form->addRow(DBGridLeasePoly);
    m_form->addRow(DBGridLeasePoint);
    m_form->addRow(DBGridLeaseVector);

    // The button goes into the outer layout below the tabs, so it stays visible whichever tab is
    // open.
    abListEvent = CardUi::button(this, "abListEvent", u"Список изменений текщей записи"_s, u"История"_s);
    m_top->addWidget(abListEvent);

    // The command is copied into the slot, because the parameter is gone by the time a button is
    // clicked. Naming this as context ends the connection together with the card.
    const auto on = [this](QPushButton* b, std::function<void()> command) {
        connect(b, &QPushButton::clicked, this, [command] { CommandGuard::run(command); });
    };
    on(SpeedButton6, [this] { pickParty(Leases::Party::Lessor); });
    on(sbListUsers, [this] { pickParty(Leases::Party::Leaser); });
    on(sbSelectWorking, [this] { pickRepresentative(Leases::Party::Lessor); });
    on(SpeedButton7, [this] { pickRepresentative(Leases::Party::Leaser); });
    on(SpeedButton10, [this] { pickAccount(Leases::Party::Lessor); });
    on(SpeedButton11, [this] { pickAccount(Leases::Party::Leaser); });
    // For the certifier commands, true means the notary and false the state body that certified
    // the contract.
    on(SpeedButton3, [this] { pickCertifier(true); });
    on(SpeedButton4, [this] { pickCertifier(false); });
    on(SpeedButton8, [this] { pickCertifierPeople(true); });
    on(SpeedButton9, [this] { pickCertifierPeople(false); });
    on(sbSelectKuatu, [this] { sbSelectKuatuClick(); });
    on(sbListDecisuion, [this] { sbListDecisuionClick(); });
    on(abListEvent, [this] { abListEventClick(); });
    resize(640, 700);
}

// Runs in a fixed order: choice boxes, editing rights, first tab, names. ShowNames() comes last
// and also decides which party rows are visible.
void TNewLease::refresh() {
    m_choices->refresh();
    // A new contract's points and neighbours are not edited here.
    const bool editable = logic.Hint == Forms::kEdit;
    // Model and view are switched together: the model decides whether a cell accepts a value, the
    // triggers whether an editor opens at all. In any mode other than kEdit both are off.
    for (QTableView* g : {DBGridLeasePoint, DBGridLeaseVector}) {
        qobject_cast<DatasetModel*>(g->model())->setEditable(editable);
        g->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
    }
    // The card comes up on the parties tab even if another tab was open before.
    PageControl1->setCurrentIndex(0);
    ShowNames();
}

// Reads all the names in one call and overwrites every box, so it can be repeated after any
// change. Text left from an earlier choice is replaced as well.
void TNewLease::ShowNames() {
    Dataset* ds = logic.dataset();
    const Leases::Names n = Leases::ShowNames(*ds);
    territory.show(n.territory);
    EditLessor->setText(n.lessor.name);
    EditLessorPeople->setText(n.lessor.represent);
    EditLessorBank->setText(n.lessor.account);
    EditLeaser->setText(n.leaser.name);
    EditLeaserPeople->setText(n.leaser.represent);
    EditLeaserBank->setText(n.leaser.account);
    EditDecision->setText(n.decision);
    EditNotary->setText(n.notary);
    EditNotaryPeople->setText(n.notaryPeople);
    EditRegFirm->setText(n.regFirm);
    EditRegFirmPeople->setText(n.regFirmPeople);
    // The representative and the account belong to a legal entity.
    for (int side = 0; side < 2; ++side) {
        // Each side is judged separately. With a person as lessor and a firm as leaser, the
        // lessor's two rows disappear and the leaser's two stay.
        const bool firm = Leases::IsFirm(*ds, side == 0 ? Leases::Party::Lessor : Leases::Party::Leaser);
        for (QWidget* w : m_firmOnly[side])
            for (int r = 0; r < m_partyForm->rowCount(); ++r) {
                // The wanted box sits beside its button in a nested layout, so the row is found by
                // searching that layout; indexOf() gives -1 if the box is not there. Rows whose
                // field is a plain widget have no nested layout and are skipped. Hiding the whole
                // row takes its caption away too.
                QLayoutItem* item = m_partyForm->itemAt(r, QFormLayout::FieldRole);
                if (item && item->layout() && item->layout()->indexOf(w) >= 0)
                    m_partyForm->setRowVisible(r, firm);
            }
    }
}

// Typing is committed before the checks run, so that they see the text of a box that still has
// focus. With any result but Closes the card stays open and AfterSave() is not called.
void TNewLease::save() {
    commitTyping();
    if (logic.save() != Cards::Card::Saved::Closes)
        return;
    Leases::AfterSave(*logic.dataset());
    // The qualified name calls the QDialog version directly, bypassing any override of accept().
    QDialog::accept();
}

// The party's type picks the list: people for a person, firms for a legal entity. Cancelling
// either list returns before anything is taken, so the contract keeps its former party.
void TNewLease::pickParty(Leases::Party party) {
    Dataset* ds = logic.dataset();
    if (!Leases::IsFirm(*ds, party)) {
        if (!Documents::PickRow(DM1->QbPeople, QStringLiteral("ID_People"),
                                ds->fieldByName(Leases::PartyColumn(party, "People")).Value(),
                                QStringLiteral("ListPeople")))
            return;
        Leases::TakePerson(*ds, party);
    } else {
        // The result is ignored on purpose of choosing a first firm: the list opens even when
        // there is no current one to locate.
        Leases::LocatePartyFirm(*ds, party);
        if (DirectoryWindows::exec(QStringLiteral("ListFirm"), QStringLiteral("Select")) != Forms::kOk)
            return;
        Leases::TakeFirm(*ds, party);
    }
    ShowNames();
}

// The party's firm must be located first; if that fails, no list opens and nothing changes. For a
// person the button's row is hidden by ShowNames().
void TNewLease::pickRepresentative(Leases::Party party) {
    Dataset* ds = logic.dataset();
    if (!Leases::LocatePartyFirm(*ds, party))
        return;
    if (DirectoryWindows::exec(QStringLiteral("ListWorking"), QStringLiteral("Select")) != Forms::kOk)
        return;
    Leases::TakeRepresentative(*ds, party);
    ShowNames();
}

// Follows the same steps as pickRepresentative(), with the list of bank accounts; the account is
// taken only after kOk.
void TNewLease::pickAccount(Leases::Party party) {
    Dataset* ds = logic.dataset();
    if (!Leases::LocatePartyFirm(*ds, party))
        return;
    if (DirectoryWindows::exec(QStringLiteral("ListBankscores"), QStringLiteral("Select")) != Forms::kOk)
        return;
    Leases::TakeAccount(*ds, party);
    ShowNames();
}

// A failed locate does not stop the choice here, so a certifier can be picked for a contract that
// has none yet.
void TNewLease::pickCertifier(bool notary) {
    Dataset* ds = logic.dataset();
    Leases::LocateCertifier(*ds, notary);
    if (DirectoryWindows::exec(QStringLiteral("ListFirm"), QStringLiteral("Select")) != Forms::kOk)
        return;
    Leases::TakeCertifier(*ds, notary);
    ShowNames();
}

// Here the certifier must already be found, because the person is chosen as its representative.
// Pick the firm first, then the person.
void TNewLease::pickCertifierPeople(bool notary) {
    Dataset* ds = logic.dataset();
    if (!Leases::LocateCertifier(*ds, notary))
        return;
    if (DirectoryWindows::exec(QStringLiteral("ListWorking"), QStringLiteral("Select")) != Forms::kOk)
        return;
    Leases::TakeCertifierPeople(*ds, notary);
    ShowNames();
}

// This box can be typed into, so its text is committed before PickCode() works on the same column;
// otherwise the picker could start from the old code.
void TNewLease::sbSelectKuatuClick() {
    commitTyping();
    Dataset* ds = logic.dataset();
    RegistrationPickers::PickCode(*ds, "ID_Kuatu");
    ShowNames();
}

// The current ID_Decision goes along with the request. A false answer leaves both the contract and
// the displayed decision as they were.
void TNewLease::sbListDecisuionClick() {
    Dataset* ds = logic.dataset();
    if (!Documents::PickRow(DM1->QbDecision, QStringLiteral("ID_Decision"),
                            ds->fieldByName(QStringLiteral("ID_Decision")).Value(),
                            QStringLiteral("ListDecision")))
        return;
    Leases::TakeDecision(*ds);
    ShowNames();
}

// No value is taken back from the history window, so the names need no redrawing.
void TNewLease::abListEventClick() {
    RegisterWindows::exec(QStringLiteral("ListEvent"), QStringLiteral("lease"));
}
