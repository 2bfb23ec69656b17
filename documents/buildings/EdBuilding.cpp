#include "documents/buildings/EdBuilding.h"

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

namespace Buildings {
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
QString S(const char* s) {
    return QString::fromUtf8(s);
}
QString text(Dataset* ds, const char* field) {
    return ds->fieldByName(QString::fromLatin1(field)).AsString();
}
} // namespace

TNewBuilding::TNewBuilding(QWidget* parent) : TDetailCard(Buildings::BuildingCardSpec(), parent) {
    Dataset* ds = logic.dataset();
    const auto combo = [this](const char* caption, const char* name,
                              std::initializer_list<const char*> items) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        for (const char* i : items)
            c->addItem(S(i));
        m_form->addRow(S(caption), c);
        connect(c, &QComboBox::activated, this, [this] { CommandGuard::run([this] { RefreshCard(); }); });
        return c;
    };
    const auto row = [this](const char* caption, QWidget* box, QPushButton* b) {
        auto* h = new QHBoxLayout;
        h->addWidget(box, 1);
        h->addWidget(b);
        m_form->addRow(S(caption), h);
    };

    page(S("Объект"));
    addEdit(S("Код записи"), QStringLiteral("ID_Building"))->setReadOnly(true);
    addEdit(S("Штрих-код"), QStringLiteral("Barcode"))->setReadOnly(true);
    cbState = combo("Состояние записи", "cbState", {"активна", "пасивна"});
    cbType = combo("Вид объекта", "cbType", {"здание", "квартира"});
    EditObject = CardUi::readOnly(this, "EditObject");
    sbObject = CardUi::button(this, "sbObject", S("Список земельных участков"));
    row("Земельный участок", EditObject, sbObject);
    auto* ikn = new QLineEdit(this);
    ikn->setObjectName(QStringLiteral("ID_IKN"));
    bindEdit(ikn, ds, QStringLiteral("ID_IKN"));
    fields.insert(QStringLiteral("ID_IKN"), ikn);
    connect(ikn, &QLineEdit::textEdited, this, [this] { CommandGuard::run([this] { RefreshCard(); }); });
    sbKuatu = CardUi::button(this, "sbKuatu", S("Выбор кода КУАТУ"));
    row("Кадастровый номер", ikn, sbKuatu);
    territory = Documents::AddTerritoryNames(this, m_form);
    EditStreet = CardUi::readOnly(this, "EditStreet");
    sbStreet = CardUi::button(this, "sbStreet", S("Список проездов"));
    addStreetKey(S("Улица"), QStringLiteral("ID_Street"), EditStreet, sbStreet, [this] { RefreshCard(); });
    addEdit(S("дома"), QStringLiteral("Num_House"));
    addEdit(S("корпуса"), QStringLiteral("Num_Grphouse"));
    QLineEdit* flat = addEdit(S("квартиры"), QStringLiteral("Num_Flat"));
    LabelFlat = qobject_cast<QLabel*>(m_form->labelForField(flat));
    QLineEdit* floor = addEdit(S("этаж"), QStringLiteral("Floor"));
    LabelFloor = qobject_cast<QLabel*>(m_form->labelForField(floor));
    QLineEdit* address = addEdit(S("Адрес объекта"), QStringLiteral("Address"));
    CardUi::takeRow(m_form, address);
    sbAddress = CardUi::button(this, "sbAddress",
                               S("Сформировать адрес участка из внесённой улицы, дома, корпуса и квартиры"));
    row("Адрес объекта", address, sbAddress);

    page(S("Недвижимость"));
    addEdit(S("Наименование объекта"), QStringLiteral("Name"));
    addEdit(S("Площадь объекта(ов)"), QStringLiteral("Area"));
    addEdit(S("Балансовая стоимость"), QStringLiteral("CostTax"));
    addEdit(S("Дата балансовой стоимости"), QStringLiteral("DateTax"));
    addEdit(S("Рыночная стоимость"), QStringLiteral("CostMarket"));
    addEdit(S("Дата рыночной стоимости"), QStringLiteral("DateMarket"));
    page(S("Комментарии"));
    addMemo(S("Комментарии"), QStringLiteral("Note"));
    QWidget* holders = page(S("Субъекты права"));
    DBGridUser = new QTableView(holders);
    DBGridUser->setObjectName(QStringLiteral("DBGridUser"));
    DBGridUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bindGrid(DBGridUser, DM4->TbOwner,
             {QStringLiteral("DateFirst"), QStringLiteral("DateLast"), QStringLiteral("NameUser"),
              QStringLiteral("Part")})
        ->model()
        ->setEditable(false);
    m_form->addRow(DBGridUser);

    abListEvent = CardUi::button(this, "abListEvent", S("Список изменений текщей записи"), S("История"));
    m_top->addWidget(abListEvent, 0, Qt::AlignLeft);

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
    const bool active = cbState->currentIndex() == 0;
    for (int page = 1; page < PageControl1->count(); ++page)
        PageControl1->setTabEnabled(page, active);
    const bool flat = cbType->currentIndex() == 1;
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
    BuildingCard::TakeParcel(*ds, pick.object, pick.ikn, pick.address);
    EditObject->setText(pick.address);
    RefreshCard();
}

void TNewBuilding::sbKuatuClick() {
    commitTyping();
    Dataset* ds = logic.dataset();
    const QString code = DM2->PickKoatuu(text(ds, "ID_IKN"), 0);
    store(QStringLiteral("ID_IKN"), code);
    RefreshCard();
}

void TNewBuilding::sbStreetClick() {
    commitTyping();
    Dataset* ds = logic.dataset();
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
    const QString composed = BuildingCard::ComposeAddress(
        address, {territory.edNameObl->text(), territory.edNameRay->text(), territory.edNameAdvice->text(),
                  territory.edNamePlace->text(), EditStreet->text(), text(ds, "Num_House"),
                  text(ds, "Num_Grphouse"), text(ds, "Num_Flat")});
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
    store(QStringLiteral("ID_State"), cbState->currentIndex());
    store(QStringLiteral("ID_Type"), cbType->currentIndex());
    const bool created = Hint() == Forms::kNew;
    if (logic.save() != Cards::Card::Saved::Closes)
        return;
    // The card closes with the building stored, whatever the links come to.
    struct Accept {
        QDialog* d;
        ~Accept() { d->accept(); }
    } accept{this};
    Dataset* byKey = DM4->QsBuilding;
    byKey->close();
    byKey->open();
    if (created)
        BuildingCard::LinkPlans([] { return TListPlan::Choose(); });
}
