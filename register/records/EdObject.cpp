/*
 * Builds the parcel window and moves data between its widgets and the card's dataset row. Plain
 * edits are bound to their columns, while the combos in choices write on a user's pick and are
 * reloaded by refresh. The territory, farm, street and address commands first commit what is being
 * typed, then change the row and bring the derived texts up to date. Links to earlier parcels live
 * either in the stored link table or, for a new parcel, in pendingLinks, and showLinks puts the
 * right one on view. The record state and the pending links are handed over for saving by the
 * beforePost hook.
 */
#include "register/records/EdObject.h"
#include "register/records/RegisterCards.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/AddressFromKoatu.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "directories/Seek.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "register/records/LstObject.h"
#include "register/records/ParcelCardLogic.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using CardUi::button;
using CardUi::readOnly;

TNewObject::TNewObject(QWidget* parent) : TCardWindow(*Cards::card(QStringLiteral("NewObject")), parent) {
    Dataset* ds = logic.dataset();
    // m_form is the layout that new rows are appended to, so the constructor repoints it section
    // by section. The form the base class supplied is kept here and put back at the end, so that
    // the history button lands in it.
    QFormLayout* const bottomForm = m_form;

    // Territory, farm and state.
    auto* top = new QFormLayout;
    EditArea = readOnly(this, "EditArea");
    EditRegion = readOnly(this, "EditRegion");
    EditAdvice = readOnly(this, "EditAdvice");
    EditPlace = readOnly(this, "EditPlace");
    EditKSP = readOnly(this, "EditKSP");
    top->addRow(QStringLiteral("Область"), EditArea);
    top->addRow(QStringLiteral("Район"), EditRegion);
    top->addRow(QStringLiteral("Совет"), EditAdvice);
    top->addRow(QStringLiteral("Нас.пункт"), EditPlace);
    sbSelectKsp = button(this, "sbSelectKsp", QStringLiteral("Выбор хозяйства"));
    auto* kspRow = new QHBoxLayout;
    kspRow->addWidget(EditKSP, 1);
    kspRow->addWidget(sbSelectKsp);
    top->addRow(QStringLiteral("Хозяйство"), kspRow);
    // The order of the items matters, because the index itself stands for ID_State: 0 is the first
    // item, 1 the second. The combo is not bound to the dataset; its index is passed on when the
    // record is posted.
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("активна"), QStringLiteral("пасивна")});
    top->addRow(QStringLiteral("Состояние записи"), ComboBox2);
    m_top->addLayout(top);

    // The key and the computed area and perimeter.
    m_form = new QFormLayout;
    m_top->addLayout(m_form);
    // These three are for display, so each key is taken out of fields again after addEdit. Area
    // gets a second edit on the parcel page; the object names keep them apart, InfoArea here and
    // AreaComputed there.
    for (const auto& [column, label] : {std::pair{"ID_Object", "Код записи"}, std::pair{"Area", "Площадь"},
                                        std::pair{"Perimetr", "Периметр"}}) {
        QLineEdit* e = addEdit(QString::fromUtf8(label), QString::fromLatin1(column));
        e->setReadOnly(true);
        e->setObjectName(QStringLiteral("Info") + QString::fromLatin1(column));
        fields.remove(QString::fromLatin1(column));
    }

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    m_top->addWidget(PageControl1, 1);

    // "Участок".
    page(QStringLiteral("Участок"));
    addEdit(QStringLiteral("Адрес земельного участка"), QStringLiteral("Address"));
    QLineEdit* ikn = addEdit(QStringLiteral("Кадастровый номер"), QStringLiteral("IKN"));
    sbSelectKuatu = button(this, "sbSelectKuatu", QStringLiteral("Выбор кода КУАТУ"));
    // addEdit has already given the edit a row of its own. That row is taken out so that the same
    // bound edit can go into a new row next to its button; the rounding edit further down is
    // handled the same way.
    CardUi::takeRow(m_form, ikn);
    auto* iknRow = new QHBoxLayout;
    iknRow->addWidget(ikn, 1);
    iknRow->addWidget(sbSelectKuatu);
    m_form->addRow(QStringLiteral("Кадастровый номер"), iknRow);
    EditStreet = readOnly(this, "EditStreet");
    SpeedButton6 = button(this, "SpeedButton6", QStringLiteral("Список улиц (проездов)"));
    addStreetKey(QStringLiteral("Улица"), QStringLiteral("ID_Street"), EditStreet, SpeedButton6,
                 [this] { ShowAddressInfo(); });
    addEdit(QStringLiteral("дома"), QStringLiteral("Num_House"));
    addEdit(QStringLiteral("корпуса"), QStringLiteral("Num_GrpHouse"));
    addEdit(QStringLiteral("квартиры"), QStringLiteral("Num_Flat"));
    SpeedButton13 =
        button(this, "SpeedButton13",
               QStringLiteral("Сформировать адрес участка из внесённой улицы, дома, корпуса и квартиры"));
    m_form->addRow(QString(), SpeedButton13);
    addEdit(QStringLiteral("Наименование объекта"), QStringLiteral("Name"));
    addEdit(QStringLiteral("по справке БТИ"), QStringLiteral("Area_BTI"));
    addEdit(QStringLiteral("вычисленная"), QStringLiteral("Area"))
        ->setObjectName(QStringLiteral("AreaComputed"));
    // With this key removed as well, a lookup of Area in fields finds neither of the two edits,
    // though both remain on the window.
    fields.remove(QStringLiteral("Area"));
    addEdit(QStringLiteral("Общее пользование: площадь"), QStringLiteral("Public_Area"));
    addEdit(QStringLiteral("часть"), QStringLiteral("Public_Cut"));
    addEdit(QStringLiteral("огород"), QStringLiteral("Area_Ground"));
    addEdit(QStringLiteral("сад"), QStringLiteral("Area_Garden"));
    addEdit(QStringLiteral("сенокос"), QStringLiteral("Area_Field"));
    addEdit(QStringLiteral("застройка"), QStringLiteral("Area_Build"));
    addEdit(QStringLiteral("всего с/х угодья"), QStringLiteral("Area_Agro"));
    DBGridLnk = new QTableView(this);
    DBGridLnk->setObjectName(QStringLiteral("DBGridLnk"));
    DBGridLnk->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridLnk->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Links are added and removed through the two buttons beside the grid, so both the view and
    // its model refuse typing.
    bindGrid(DBGridLnk, DM1->TbObjectLnk, {QStringLiteral("IKN")})->model()->setEditable(false);
    GridLnkPending = new QTableView(this);
    GridLnkPending->setObjectName(QStringLiteral("GridLnkPending"));
    GridLnkPending->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridLnkPending->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Deletion takes one current row, and its number is passed along with pendingLinks. The grid
    // therefore must show the links in the order of that list, with one row selected at a time.
    GridLnkPending->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pendingModel = new QStandardItemModel(0, 1, this);
    m_pendingModel->setHorizontalHeaderLabels({QStringLiteral("Кадастровый номер")});
    GridLnkPending->setModel(m_pendingModel);
    // Both link grids share one place on the form. The buttons stay outside the stack, so the same
    // pair serves stored and pending links.
    m_linkPages = new QStackedWidget(this);
    m_linkPages->addWidget(DBGridLnk);
    m_linkPages->addWidget(GridLnkPending);
    sbLinkNew = button(this, "sbLinkNew", QStringLiteral("Создание"), QStringLiteral("+"));
    sbLinkDel = button(this, "sbLinkDel", QStringLiteral("Удаление"), QStringLiteral("-"));
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(m_linkPages, 1);
    linkRow->addWidget(sbLinkNew);
    linkRow->addWidget(sbLinkDel);
    m_form->addRow(QStringLiteral("Старый кадастровый номер"), linkRow);

    // "Параметры".
    page(QStringLiteral("Параметры"));
    addEdit(QStringLiteral("Номер планшета"), QStringLiteral("Num_Planshet"));
    addEdit(QStringLiteral("Номер зарисовки участка"), QStringLiteral("Num_Zaris"));
    addChoice(QStringLiteral("Система координат"), QStringLiteral("Coord_System"),
              {QStringLiteral("СК 42 (6° - зона)"), QStringLiteral("СК 42 (3° - зона)"),
               QStringLiteral("СК 63"), QStringLiteral("местная"), QStringLiteral("WGS 84")});
    // This column is bound as text, not as an item number, so it bypasses addChoice: the listed
    // items are suggestions and other values may be typed. The line edit inside the combo is what
    // gets bound, and it is entered into fields by hand because no addEdit call does so here.
    auto* param = new QComboBox(this);
    param->setObjectName(QStringLiteral("Coord_param"));
    param->setEditable(true);
    param->addItems({QStringLiteral("30"), QStringLiteral("33"), QStringLiteral("Х"), QStringLiteral("С"),
                     QStringLiteral("Р"), QStringLiteral("Т"), QStringLiteral("6315")});
    bindEdit(param->lineEdit(), ds, QStringLiteral("Coord_param"));
    m_form->addRow(QStringLiteral("Параметры системы координат"), param);
    fields.insert(QStringLiteral("Coord_param"), param->lineEdit());
    addChoice(QStringLiteral("Способ определения координат"), QStringLiteral("Coord_definition"),
              {QStringLiteral("геодезическими измерениями"), QStringLiteral("GPS - съёмкой"),
               QStringLiteral("оцифровкой картографической основы"),
               QStringLiteral("фотограмметрическими методами")});
    addChoice(QStringLiteral("Тип объекта"), QStringLiteral("ID_Type"),
              {QStringLiteral("полигоны"), QStringLiteral("линии"), QStringLiteral("точки")});
    addChoice(QStringLiteral("Единица измерения площади"), QStringLiteral("Area_Type"),
              {QStringLiteral("квадратные метры"), QStringLiteral("гектары")});
    for (const auto& [column, label] :
         {std::pair{"XMax", "X максимум"}, std::pair{"YMax", "Y максимум"}, std::pair{"XMin", "X минимум"},
          std::pair{"YMin", "Y минимум"}, std::pair{"XCenter", "X центр"}, std::pair{"YCenter", "Y центр"}})
        addEdit(QString::fromUtf8(label), QString::fromLatin1(column))->setReadOnly(true);
    addEdit(QStringLiteral("Денежная/нормативная оценка"), QStringLiteral("CostTax"));
    addEdit(QStringLiteral("Дата денежной оценки"), QStringLiteral("DateTax"));
    addEdit(QStringLiteral("Экспертная/рыночная оценка"), QStringLiteral("CostMarket"));
    addEdit(QStringLiteral("Дата експертной оценки"), QStringLiteral("DateMarket"));

    // "Комментарии".
    page(QStringLiteral("Комментарии"));
    addMemo(QString(), QStringLiteral("Note"));

    // "Отображение".
    page(QStringLiteral("Отображение"));
    addChoice(QStringLiteral("Вывод площадей для участков"), QStringLiteral("Area_Show"),
              {QStringLiteral("вместе"), QStringLiteral("отдельно")});
    addEdit(QStringLiteral("Смещение площади: X"), QStringLiteral("Sx"));
    addEdit(QStringLiteral("Y"), QStringLiteral("Sy"));
    addEdit(QStringLiteral("Угол вращения изображения"), QStringLiteral("Rotate"));
    QLineEdit* round = addEdit(QStringLiteral("Округление площади при отображении в гектарах"),
                               QStringLiteral("Area_Round"));
    CardUi::takeRow(m_form, round);
    SpeedButton8 = button(this, "SpeedButton8", QString());
    PSelectRound = new QMenu(this);
    PSelectRound->setObjectName(QStringLiteral("PSelectRound"));
    // The first string is the caption and the second is what the command receives: choosing "2 -
    // 0.00" calls MenuItem7Click with "2".
    const std::pair<const char*, const char*> rounds[] = {{"без округления", "0"}, {"1 - 0.0", "1"},
                                                          {"2 - 0.00", "2"},       {"3 - 0.000", "3"},
                                                          {"4 - 0.0000", "4"},     {"5 - 0.00000", "5"}};
    for (const auto& [text, hint] : rounds) {
        QAction* a = PSelectRound->addAction(QString::fromUtf8(text));
        a->setToolTip(QString::fromLatin1(hint));
        a->setStatusTip(QString::fromLatin1(hint));
        // Held by value in both lambdas, since the action fires long after this pass of the loop
        // has ended.
        const QString h = QString::fromLatin1(hint);
        connect(a, &QAction::triggered, this,
                [this, h] { CommandGuard::run([this, h] { MenuItem7Click(h); }); });
    }
    connect(SpeedButton8, &QPushButton::clicked, this,
            [this] { PSelectRound->popup(SpeedButton8->mapToGlobal(SpeedButton8->rect().bottomLeft())); });
    auto* roundRow = new QHBoxLayout;
    roundRow->addWidget(round, 1);
    roundRow->addWidget(SpeedButton8);
    m_form->addRow(QStringLiteral("Округление площади при отображении в гектарах"), roundRow);
    addEdit(QStringLiteral("Масштаб по умолчанию 1 :"), QStringLiteral("Scale"));

    // "Субъекты права".
    page(QStringLiteral("Субъекты права"));
    DBGridUser = new QTableView(this);
    DBGridUser->setObjectName(QStringLiteral("DBGridUser"));
    DBGridUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    bindGrid(DBGridUser, DM1->TbUser,
             {QStringLiteral("DateFirst"), QStringLiteral("DateLast"), QStringLiteral("NameUser"),
              QStringLiteral("Part")})
        ->model()
        ->setEditable(false);
    m_form->addRow(DBGridUser);
    // The table has to be open and hold a row before the editor is opened; a double click with no
    // holder to edit does nothing.
    connect(DBGridUser, &QTableView::doubleClicked, this, [] {
        CommandGuard::run([] {
            if (DM1->TbUser->isActive() && !DM1->TbUser->isEmpty())
                RegisterWindows::exec(QStringLiteral("NewUser"), QStringLiteral("Edit"));
        });
    });

    m_form = bottomForm;
    abListEvent = button(this, "abListEvent", QStringLiteral("Список изменений текщей записи"),
                         QStringLiteral("История"));
    m_form->addRow(abListEvent);

    // The member pointer is captured by value because the connection outlives the constructor.
    // Wrapping the call here puts each command wired through this helper inside CommandGuard::run.
    const auto on = [this](QPushButton* b, void (TNewObject::*command)()) {
        connect(b, &QPushButton::clicked, this,
                [this, command] { CommandGuard::run([this, command] { (this->*command)(); }); });
    };
    on(sbSelectKuatu, &TNewObject::sbSelectKuatuClick);
    on(sbSelectKsp, &TNewObject::sbSelectKspClick);
    on(SpeedButton6, &TNewObject::SpeedButton6Click);
    on(SpeedButton13, &TNewObject::SpeedButton13Click);
    on(sbLinkNew, &TNewObject::sbLinkNewClick);
    on(sbLinkDel, &TNewObject::sbLinkDelClick);
    connect(abListEvent, &QPushButton::clicked, this, [] {
        CommandGuard::run(
            [] { RegisterWindows::exec(QStringLiteral("ListEvent"), QStringLiteral("object")); });
    });
    // The combo index and pendingLinks are read when the hook runs, so Save gets what the card
    // holds at the moment of posting, not what it held at construction.
    logic.beforePost = [this] {
        ParcelCard::Save(*logic.dataset(), ComboBox2->currentIndex(), *DM1->TbObjectLnk, pendingLinks);
    };
    resize(640, 640);
}

// Adds a tab and points m_form at its layout. Rows added afterwards go to that tab until the next
// call or until m_form is reassigned, so the order of calls in the constructor decides what
// appears where.
QWidget* TNewObject::page(const QString& title) {
    auto* w = new QWidget(PageControl1);
    m_form = new QFormLayout(w);
    PageControl1->addTab(w, title);
    return w;
}

// Ties a combo to a column by item position: picking "WGS 84", the fifth coordinate system, writes
// 4. Reordering or inserting items would therefore change the meaning of stored records. The combo
// is also entered in choices, from which refresh sets it. The activated signal answers to the user
// and not to setCurrentIndex, so loading a record neither writes back nor starts an edit.
QComboBox* TNewObject::addChoice(const QString& label, const QString& column, const QStringList& items) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(column);
    combo->addItems(items);
    m_form->addRow(label, combo);
    choices.insert(column, combo);
    connect(combo, &QComboBox::activated, this, [this, column](int index) {
        CommandGuard::run([this, column, index] {
            Dataset* ds = logic.dataset();
            // A row that is already being inserted or edited accepts the value as it is; edit is
            // called just for one that is being browsed.
            if (ds->state() == Dataset::State::Browse)
                ds->edit();
            DatasetField& f = ds->fieldByName(column);
            // A two-item list may sit on a Boolean column, where the second item means true. With
            // "квадратные метры" and "гектары", index 0 gives false and index 1 gives true.
            if (f.dataType() == FieldType::Boolean)
                f.setValue(index == 1);
            else
                f.setAsInteger(index);
        });
    });
    return combo;
}

void TNewObject::refresh() {
    PageControl1->setCurrentIndex(0);
    Dataset* ds = logic.dataset();
    // The bound keeps the index within the two items: a stored 5 shows as the second and a stored
    // -1 as the first, so the combo is never left blank.
    ComboBox2->setCurrentIndex(qBound(0, ds->fieldByName(QStringLiteral("ID_State")).AsInteger(), 1));
    for (auto it = choices.cbegin(); it != choices.cend(); ++it) {
        const DatasetField& f = ds->fieldByName(it.key());
        const int index = f.dataType() == FieldType::Boolean ? (f.Value().toBool() ? 1 : 0) : f.AsInteger();
        // A null column shows as no selection, which keeps "not set" distinct from the first item,
        // whose index is 0.
        it.value()->setCurrentIndex(f.IsNull() ? -1 : index);
    }
    // Links kept for a parcel the card did not save went with it.
    pendingLinks.clear();
    showLinks();
    ShowAddressInfo();
}

// Rebuilds the pending grid from pendingLinks and then chooses the page, so it has to be called
// after each change to the list. The model is emptied first; otherwise the rows would be repeated
// on each call.
void TNewObject::showLinks() {
    const bool pending = ParcelCard::IsNew(*logic.dataset());
    m_pendingModel->removeRows(0, m_pendingModel->rowCount());
    for (const ParcelCard::PendingLink& l : std::as_const(pendingLinks))
        m_pendingModel->appendRow(new QStandardItem(l.ikn));
    // Replacing the rows loses the current one, so the last link is made current and the delete
    // button has a row to work on straight after an addition.
    if (pending && m_pendingModel->rowCount() > 0)
        GridLnkPending->setCurrentIndex(m_pendingModel->index(m_pendingModel->rowCount() - 1, 0));
    m_linkPages->setCurrentWidget(pending ? static_cast<QWidget*>(GridLnkPending) : DBGridLnk);
}

// Fills the read-only texts from the street key and from the parcel's number and farm. It writes
// nothing to the record, so it can be called after any change to those columns.
void TNewObject::ShowAddressInfo() {
    Dataset* ds = logic.dataset();
    auto* street = static_cast<QLineEdit*>(fields.value(QStringLiteral("ID_Street")));
    // The key comes from the edit rather than the dataset, so a number still being typed is
    // already looked up. Blank or non-numeric text turns into 0.
    EditStreet->setText(DM2->GetStreetText(street->text().trimmed().toInt()));
    // The lookup leaves its findings in DM2's name members, which are shared, so they are copied
    // into the edits immediately afterwards.
    DM2->LocateKoatuu(ds->fieldByName(QStringLiteral("IKN")).AsString(),
                      ds->fieldByName(QStringLiteral("ID_KSP")).AsInteger());
    EditArea->setText(DM2->AreaName);
    EditRegion->setText(DM2->RegionName);
    EditAdvice->setText(DM2->AdviceName);
    EditPlace->setText(DM2->PlaceName);
    EditKSP->setText(DM2->KspName);
}

void TNewObject::sbSelectKuatuClick() {
    // The cadastral number may still be in the edit; committing it first lets the picker start
    // from what the user sees.
    commitTyping();
    Dataset* ds = logic.dataset();
    const QString code = DM2->PickKoatuu(ds->fieldByName(QStringLiteral("IKN")).AsString(), 0);
    if (ds->state() == Dataset::State::Browse)
        ds->edit();
    ds->fieldByName(QStringLiteral("IKN")).setAsString(code);
    ShowAddressInfo();
}

void TNewObject::sbSelectKspClick() {
    commitTyping();
    // The function that opens directory windows is passed in, and PickFarm does the choosing and
    // storing. The outcome is not returned here, so the texts are simply recomputed from the
    // record.
    ParcelCard::PickFarm(*logic.dataset(), &DirectoryWindows::exec);
    ShowAddressInfo();
}

void TNewObject::SpeedButton6Click() {
    commitTyping();
    Dataset* ds = logic.dataset();
    // The territory is taken from the cadastral number and narrows the street list. Without one
    // there is nothing to filter by, so the user is told and the record stays untouched.
    const QString territory = ParcelCard::StreetTerritory(ds->fieldByName(QStringLiteral("IKN")).AsString());
    if (territory.isEmpty()) {
        Prompt::information(ParcelCard::NoTerritoryMessage());
        return;
    }
    Seek::SetStreetFilter(territory);
    DM2->TbStreet->setFiltered(true);
    // Any answer but "Ok" leaves before edit is called, so closing the list does not put a browsed
    // record into edit state.
    if (DirectoryWindows::exec(QStringLiteral("ListStreet"), QStringLiteral("Select")) != QLatin1String("Ok"))
        return;
    if (ds->state() == Dataset::State::Browse)
        ds->edit();
    const int id = DM2->TbStreet->fieldByName(QStringLiteral("ID_Street")).AsInteger();
    ds->fieldByName(QStringLiteral("ID_Street")).setAsInteger(id);
    // The territory and farm texts do not depend on the street, so just this one is updated.
    EditStreet->setText(DM2->GetStreetText(id));
}

void TNewObject::SpeedButton13Click() {
    commitTyping();
    Dataset* ds = logic.dataset();
    // An address of nothing but spaces counts as empty and is replaced without asking. Otherwise a
    // refusal returns before the field is touched.
    if (!ds->fieldByName(QStringLiteral("Address")).AsString().trimmed().isEmpty() &&
        !Prompt::confirm(ParcelCard::ComposeQuestion()))
        return;
    const QString territory = AddressFromKoatu(*DM2, ds->fieldByName(QStringLiteral("IKN")).AsString());
    const auto text = [ds](const char* column) {
        return ds->fieldByName(QString::fromLatin1(column)).AsString();
    };
    if (ds->state() == Dataset::State::Browse)
        ds->edit();
    // The street goes in as the displayed name, while house, block and flat are read from the
    // dataset. That is why typing is committed at the start: a house number still in its edit
    // would be missing from the address.
    ds->fieldByName(QStringLiteral("Address"))
        .setAsString(ParcelCard::ComposeAddress(territory, EditStreet->text(), text("Num_House"),
                                                text("Num_GrpHouse"), text("Num_Flat")));
}

// Takes the digit string attached to the menu action, "0" to "5", and lets RoundingValue decide
// what is stored for it.
void TNewObject::MenuItem7Click(const QString& hint) {
    Dataset* ds = logic.dataset();
    if (ds->state() == Dataset::State::Browse)
        ds->edit();
    ds->fieldByName(QStringLiteral("Area_Round")).setValue(ParcelCard::RoundingValue(hint));
}

void TNewObject::sbLinkNewClick() {
    if (RegisterWindows::exec(QStringLiteral("ListObject"), QStringLiteral("Select")) != QLatin1String("Ok"))
        return;
    // The choice is read from the query's current row after the window closes. The key identifies
    // the linked parcel, and the number goes along as text for the pending grid to show.
    Dataset* chosen = DM1->QsObject;
    ParcelCard::AddLink(*logic.dataset(), *DM1->TbObjectLnk, pendingLinks,
                        chosen->fieldByName(QStringLiteral("ID_Object")).Value(),
                        chosen->fieldByName(QStringLiteral("IKN")).AsString());
    showLinks();
}

void TNewObject::sbLinkDelClick() {
    // When the pending grid has no current row, as when it is empty, the row passed is -1.
    ParcelCard::DeleteLink(*logic.dataset(), *DM1->TbObjectLnk, pendingLinks,
                           GridLnkPending->currentIndex().row());
    showLinks();
}
