/*
 * Builds and runs the card for one row of DM4.QbBuilding. The constructor lays out the pages and
 * connects the buttons; refresh() loads the boxes that are not bound to a column, and
 * RefreshCard() derives the street text, territory names, enabled tabs and flat boxes from them.
 * The button handlers call commitTyping() before they read the record, then write the picked or
 * composed value back to it. save() checks the record, adds the two combo boxes, stores it and
 * closes the card; for a new building it goes on to link plans first.
 */
#include "documents/buildings/EdBuilding.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/Data2.h"
#include "data/Data4.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/RegisterWindowUi.h"
#include "documents/buildings/BuildingCardLogic.h"
#include "documents/buildings/LstPlan.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace Buildings {
// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. No checks or message are set here because TNewBuilding::save() tests the record with
// BuildingCard::CanSave() instead.
const Cards::CardSpec& BuildingCardSpec() {
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewBuilding");
        s.unit = QStringLiteral("EdBuilding");
        s.dataset = QStringLiteral("DM4.QbBuilding");
        s.table = QStringLiteral("Building");
        s.captionNew = QStringLiteral("Создание нового объекта");
        s.captionEdit = QStringLiteral("Изменение параметров объекта");
        s.focus = QStringLiteral("Address");
        // The register appends or edits the row before the card shows.
        s.starts = Cards::Starts::Caller;
        return s;
    }();
    return spec;
}
} // namespace Buildings

namespace {
// Reads the record, not the box on screen, so callers run commitTyping() first or they would miss
// what was just typed.
QString text(Dataset* ds, const char* field) {
    return ds->fieldByName(QString::fromLatin1(field)).AsString();
}
} // namespace

TNewBuilding::TNewBuilding(QWidget* parent) : TDetailCard(Buildings::BuildingCardSpec(), parent) {
    Dataset* ds = logic.dataset();
    // The position of an item is the value save() stores, so the order of the items must not
    // change: "пасивна" is 1 in ID_State and "квартира" is 1 in ID_Type. The activated signal
    // comes only from a choice by the user, so setting the index in refresh() does not run
    // RefreshCard() early.
    const auto combo = [this](const char* caption, const char* name,
                              std::initializer_list<const char*> items) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        for (const char* i : items)
            c->addItem(QString::fromUtf8(i));
        m_form->addRow(QString::fromUtf8(caption), c);
        connect(c, &QComboBox::activated, this, [this] { CommandGuard::run([this] { RefreshCard(); }); });
        return c;
    };
    const auto row = [this](const char* caption, QWidget* box, QPushButton* b) {
        auto* h = new QHBoxLayout;
        h->addWidget(box, 1);
        h->addWidget(b);
        m_form->addRow(QString::fromUtf8(caption), h);
    };

    // This page must stay first. RefreshCard() disables the tabs from index 1 on for an inactive
    // record, and cbState, needed to make the record active again, sits here.
    page(u"Объект"_s);
    addEdit(u"Код записи"_s, QStringLiteral("ID_Building"))->setReadOnly(true);
    addEdit(u"Штрих-код"_s, QStringLiteral("Barcode"))->setReadOnly(true);
    cbState = combo("Состояние записи", "cbState", {"активна", "пасивна"});
    cbType = combo("Вид объекта", "cbType", {"здание", "квартира"});
    EditObject = CardUi::readOnly(this, "EditObject");
    sbObject = CardUi::button(this, "sbObject", u"Список земельных участков"_s);
    row("Земельный участок", EditObject, sbObject);
    // This box shares its row with a button, so it is bound and entered in fields by hand.
    // RefreshCard() finds it there under "ID_IKN"; the insert must come before the first refresh.
    auto* ikn = new QLineEdit(this);
    ikn->setObjectName(QStringLiteral("ID_IKN"));
    bindEdit(ikn, ds, QStringLiteral("ID_IKN"));
    fields.insert(QStringLiteral("ID_IKN"), ikn);
    connect(ikn, &QLineEdit::textEdited, this, [this] { CommandGuard::run([this] { RefreshCard(); }); });
    sbKuatu = CardUi::button(this, "sbKuatu", u"Выбор кода КУАТУ"_s);
    row("Кадастровый номер", ikn, sbKuatu);
    territory = Documents::AddTerritoryNames(this, m_form);
    EditStreet = CardUi::readOnly(this, "EditStreet");
    sbStreet = CardUi::button(this, "sbStreet", u"Список проездов"_s);
    addStreetKey(u"Улица"_s, QStringLiteral("ID_Street"), EditStreet, sbStreet, [this] { RefreshCard(); });
    addEdit(u"дома"_s, QStringLiteral("Num_House"));
    addEdit(u"корпуса"_s, QStringLiteral("Num_Grphouse"));
    QLineEdit* flat = addEdit(u"квартиры"_s, QStringLiteral("Num_Flat"));
    // The labels are kept because a QFormLayout row does not hide its label when RefreshCard()
    // hides the box. The cast gives null if the field has no QLabel, which RefreshCard() tests
    // for.
    LabelFlat = qobject_cast<QLabel*>(m_form->labelForField(flat));
    QLineEdit* floor = addEdit(u"этаж"_s, QStringLiteral("Floor"));
    LabelFloor = qobject_cast<QLabel*>(m_form->labelForField(floor));
    QLineEdit* address = addEdit(u"Адрес объекта"_s, QStringLiteral("Address"));
    // addEdit() gives the address its binding but also a row of its own; the box is taken out of
    // that row so that it can be placed again beside sbAddress.
    CardUi::takeRow(m_form, address);
    sbAddress = CardUi::button(this, "sbAddress",
                               u"Сформировать адрес участка из внесённой улицы, дома, корпуса и квартиры"_s);
    row("Адрес объекта", address, sbAddress);

    page(u"Недвижимость"_s);
    addEdit(u"Наименование объекта"_s, QStringLiteral("Name"));
    addEdit(u"Площадь объекта(ов)"_s, QStringLiteral("Area"));
    addEdit(u"Балансовая стоимость"_s, QStringLiteral("CostTax"));
    addEdit(u"Дата балансовой стоимости"_s, QStringLiteral("DateTax"));
    addEdit(u"Рыночная стоимость"_s, QStringLiteral("CostMarket"));
    addEdit(u"Дата рыночной стоимости"_s, QStringLiteral("DateMarket"));
    page(u"Комментарии"_s);
    addMemo(u"Комментарии"_s, QStringLiteral("Note"));
    QWidget* holders = page(u"Субъекты права"_s);
    DBGridUser = new QTableView(holders);
    DBGridUser->setObjectName(QStringLiteral("DBGridUser"));
    // The holders are only listed on this card: the view starts no editor, and the model is set
    // not editable as well.
    DBGridUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bindGrid(DBGridUser, DM4->TbOwner,
             {QStringLiteral("DateFirst"), QStringLiteral("DateLast"), QStringLiteral("NameUser"),
              QStringLiteral("Part")})
        ->model()
        ->setEditable(false);
    m_form->addRow(DBGridUser);

    abListEvent = CardUi::button(this, "abListEvent", u"Список изменений текщей записи"_s, u"История"_s);
    m_top->addWidget(abListEvent, 0, Qt::AlignLeft);

    // Each handler runs inside CommandGuard::run. The history button is connected separately below
    // because it opens a window and calls no method of the card.
    const auto on = [this](QPushButton* b, void (TNewBuilding::*run)()) {
        connect(b, &QPushButton::clicked, this,
                [this, run] { CommandGuard::run([this, run] { (this->*run)(); }); });
    };
    on(sbObject, &TNewBuilding::sbObjectClick);
    on(sbKuatu, &TNewBuilding::sbKuatuClick);
    on(sbStreet, &TNewBuilding::sbStreetClick);
    on(sbAddress, &TNewBuilding::sbAddressClick);
    connect(abListEvent, &QPushButton::clicked, this, [] {
        CommandGuard::run(
            [] { RegisterWindows::exec(QStringLiteral("ListEvent"), QStringLiteral("building")); });
    });
    resize(600, 640);
}

// The combo boxes have to be set before RefreshCard(), which reads their indexes to choose tabs
// and flat boxes. The card returns to the first page because the others may be disabled for this
// record. A state or type other than 1 shows the first item.
void TNewBuilding::refresh() {
    TDetailCard::refresh();
    Dataset* ds = logic.dataset();
    PageControl1->setCurrentIndex(0);
    cbState->setCurrentIndex(ds->fieldByName(QStringLiteral("ID_State")).AsInteger() == 1 ? 1 : 0);
    cbType->setCurrentIndex(ds->fieldByName(QStringLiteral("ID_Type")).AsInteger() == 1 ? 1 : 0);
    EditObject->setText(BuildingCard::ShowParcel(*ds));
    RefreshCard();
}

void TNewBuilding::RefreshCard() {
    // The street key and the number as typed so far; no key, no text (the
    // card is kept between buildings).
    EditStreet->setText(
        BuildingCard::StreetText(static_cast<QLineEdit*>(fields.value(QStringLiteral("ID_Street")))->text()));
    territory.show(
        Documents::TerritoryOf(static_cast<QLineEdit*>(fields.value(QStringLiteral("ID_IKN")))->text()));
    // Index 0 is "активна". With "пасивна" chosen, pages 1 and up are disabled and only the first
    // can be used.
    const bool active = cbState->currentIndex() == 0;
    for (int page = 1; page < PageControl1->count(); ++page)
        PageControl1->setTabEnabled(page, active);
    const bool flat = cbType->currentIndex() == 1;
    // Only the boxes are hidden; the flat and floor values in the record are left as they are.
    for (const char* f : {"Num_Flat", "Floor"})
        fields.value(QString::fromLatin1(f))->setVisible(flat);
    for (QLabel* l : {LabelFlat, LabelFloor})
        if (l)
            l->setVisible(flat);
}

void TNewBuilding::sbObjectClick() {
    commitTyping();
    Dataset* ds = logic.dataset();
    Documents::ParcelHolder pick;
    if (!Documents::PickParcelHolder(text(ds, "ID_IKN"), pick))
        return;
    // Reached only after a confirmed pick, so a cancelled one leaves the record alone. EditObject
    // is not bound and must be set by hand, and RefreshCard() follows because the parcel's
    // cadastral number was handed over too.
    BuildingCard::TakeParcel(*ds, pick.object, pick.ikn, pick.address);
    EditObject->setText(pick.address);
    RefreshCard();
}

void TNewBuilding::sbKuatuClick() {
    commitTyping();
    Dataset* ds = logic.dataset();
    const QString code = DM2->PickKoatuu(text(ds, "ID_IKN"), 0);
    store(QStringLiteral("ID_IKN"), code);
    // Storing a code from here does not fire textEdited, which answers typing only, so the
    // territory names need this explicit call.
    RefreshCard();
}

void TNewBuilding::sbStreetClick() {
    commitTyping();
    Dataset* ds = logic.dataset();
    // FilterStreets() gets the building's number before the list opens; when it returns false the
    // user sees the message and no list.
    if (!BuildingCard::FilterStreets(text(ds, "ID_IKN"))) {
        Prompt::information(BuildingCard::StreetMessage());
        return;
    }
    if (DirectoryWindows::exec(QStringLiteral("ListStreet"), QStringLiteral("Select")) != Forms::kOk)
        return;
    EditStreet->setText(BuildingCard::TakeStreet(*ds));
}

void TNewBuilding::sbAddressClick() {
    commitTyping();
    Dataset* ds = logic.dataset();
    const QString address = text(ds, "Address");
    // The names come from the boxes on screen, the house, block and flat from the record. The
    // territory and street boxes must therefore be up to date, which RefreshCard() sees to.
    const QString composed = BuildingCard::ComposeAddress(
        address, {territory.edNameObl->text(), territory.edNameRay->text(), territory.edNameAdvice->text(),
                  territory.edNamePlace->text(), EditStreet->text(), text(ds, "Num_House"),
                  text(ds, "Num_Grphouse"), text(ds, "Num_Flat")});
    // An address that comes out the same is not stored again.
    if (composed != address)
        store(QStringLiteral("Address"), composed);
}

void TNewBuilding::save() {
    commitTyping();
    Dataset* ds = logic.dataset();
    if (!BuildingCard::CanSave(*ds)) {
        Prompt::error(BuildingCard::SaveMessage());
        return;
    }
    // The combo boxes are not bound to columns, so without these two lines a changed state or type
    // would not reach the record.
    store(QStringLiteral("ID_State"), cbState->currentIndex());
    store(QStringLiteral("ID_Type"), cbType->currentIndex());
    // Read before the save, while the hint still tells a new building from an edited one.
    const bool created = Hint() == Forms::kNew;
    // With any result but Closes the card stays open and no plans are linked.
    if (logic.save() != Cards::Card::Saved::Closes)
        return;
    // The card closes with the building stored, whatever the links come to.
    struct Accept {
        QDialog* d;
        // Runs on every way out of save() from here, an exception included. As it waits for the
        // end of the scope, the plans are chosen while the card is still open.
        ~Accept() { d->accept(); }
    } accept{this};
    Dataset* byKey = DM4->QsBuilding;
    // Reopened before the plans are linked, so that QsBuilding reads its rows again with the
    // building stored.
    byKey->close();
    byKey->open();
    if (created)
        BuildingCard::LinkPlans([] { return TListPlan::Choose(); });
}
