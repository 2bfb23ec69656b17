/*
 * Builds the card for one contour of a parcel plan, with its rooms as a detail table, and writes
 * the user's picks into the dataset row. Land kind, use and fill are shown as texts worked out
 * from the record, so their pickers store first and call ShowPlanInfo afterwards. Font and colour
 * have bound edits, and their pickers store a value once one is accepted. The room commands hang
 * on a context menu and act on DM1's room table; adding a room to an unsaved contour posts the
 * contour first.
 */
#include "register/records/EdPlan.h"
#include "register/records/RegisterCards.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/ClassifierListUi.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/dialogs/Prompt.h"
#include "register/DetailCommands.h"
#include "register/SymbolPickers.h"
#include "register/records/DetailCardsLogic.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

TNewPlan::TNewPlan(QWidget* parent) : TDetailCard(*Cards::card(QStringLiteral("NewPlan")), parent) {
    Dataset* ds = logic.dataset();
    addParcelPanel(false);
    // The inner lambdas keep their own copy of the member pointer, because they are called after
    // the constructor has returned.
    const auto on = [this](QPushButton* b, void (TNewPlan::*command)()) {
        connect(b, &QPushButton::clicked, this,
                [this, command] { CommandGuard::run([this, command] { (this->*command)(); }); });
    };

    page(QStringLiteral("План"));
    addEdit(QStringLiteral("Наименование объекта"), QStringLiteral("Name"));
    EditTypeLand = addPicked(QStringLiteral("Вид угодий"), QStringLiteral("EditTypeLand"), SpeedButton3,
                             QStringLiteral("SpeedButton3"),
                             QStringLiteral("Изменение списка типов угодий по форме 6Зем"));
    EditTypeUses =
        addPicked(QStringLiteral("Вид целевого использования"), QStringLiteral("EditTypeUses"), SpeedButton5,
                  QStringLiteral("SpeedButton5"), QStringLiteral("Изменение списка целевого использования"));
    addEdit(QStringLiteral("Почтовый адрес"), QStringLiteral("Address"));
    EditObjectIKN = CardUi::readOnly(this, "EditObjectIKN");
    // The contour's full number is shown as the parcel's number, a colon and the contour's own
    // part. The left edit is bound to the parcel query and is read-only; the right one belongs to
    // this record.
    bindEdit(EditObjectIKN, DM1->QbObject, QStringLiteral("IKN"));
    QLineEdit* ikn = addEdit(QStringLiteral("Кадастровый номер объекта"), QStringLiteral("IKN"));
    // The edit is lifted out of the row addEdit made for it, so it can share a row with the
    // parcel's number. The font and fill colour edits are moved in the same way to make room for
    // their buttons.
    CardUi::takeRow(m_form, ikn);
    auto* iknRow = new QHBoxLayout;
    iknRow->addWidget(EditObjectIKN, 2);
    iknRow->addWidget(new QLabel(QStringLiteral(":"), this));
    iknRow->addWidget(ikn, 1);
    m_form->addRow(QStringLiteral("Кадастровый номер объекта"), iknRow);
    addEdit(QStringLiteral("Условное обозначение"), QStringLiteral("Text"));
    addEdit(QStringLiteral("Буфферная зона, м."), QStringLiteral("Buffer"));
    addEdit(QStringLiteral("Площадь, м.кв."), QStringLiteral("Area"));
    addEdit(QStringLiteral("Периметр, м."), QStringLiteral("Perimetr"));
    QLineEdit* font = addEdit(QStringLiteral("Шрифт"), QStringLiteral("FontName"));
    CardUi::takeRow(m_form, font);
    SpeedButton87 = CardUi::button(this, "SpeedButton87", QStringLiteral("Выбор шрифта"));
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(font, 1);
    fontRow->addWidget(SpeedButton87);
    m_form->addRow(QStringLiteral("Шрифт"), fontRow);
    QLineEdit* colour = addEdit(QStringLiteral("Заливка"), QStringLiteral("ColorFill"));
    CardUi::takeRow(m_form, colour);
    SpeedButton88 = CardUi::button(this, "SpeedButton88", QStringLiteral("Выбор цвета"));
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(colour, 1);
    colourRow->addWidget(SpeedButton88);
    m_form->addRow(QStringLiteral("Заливка"), colourRow);
    EditTypeFill = addPicked(QStringLiteral("Вид заливки"), QStringLiteral("EditTypeFill"), SpeedButton4,
                             QStringLiteral("SpeedButton4"), QStringLiteral("Выбор вид заливки"));
    // Captions and stored numbers are matched by position, so both lists must keep the same length
    // and order: "линия" stands for 1 here, as "мелкий пунктир" does in the next group.
    addRadio(QStringLiteral("Тип объекта"), QStringLiteral("ID_TypePlan"),
             {QStringLiteral("полигон"), QStringLiteral("линия"), QStringLiteral("точка")}, {0, 1, 2});
    addRadio(QStringLiteral("Тип линии"), QStringLiteral("ID_TypeLine"),
             {QStringLiteral("сплошная"), QStringLiteral("мелкий пунктир"), QStringLiteral("крупний пунктир"),
              QStringLiteral("без линии")},
             {0, 1, 2, 3});

    page(QStringLiteral("Координаты"));
    addPointGrid(DM1->TbPlanPoint, "DBGridPlanPoint");

    page(QStringLiteral("Параметры"));
    QStringList floors;
    for (int i = 1; i <= 12; ++i)
        floors << QString::number(i);
    addCombo(QStringLiteral("этажей"), QStringLiteral("Floors"), floors);
    const std::pair<const char*, const char*> edits[] = {
        {"общая площадь, кв.м", "AreaFull"},
        {"площадь застройки, кв.м", "AreaBuild"},
        {"внутренняя площадь, кв.м", "AreaIn"},
        {"строительный объём, куб.м", "SizeBuilding"},
        {"ширина, м", "Width"},
        {"высота, м", "Height"},
        {"длина, м", "Long"},
        {"балансовая стоимость, грн.", "BalansValue"},
        {"оценочная стоимость, грн.", "RatableValue"},
        {"дата строительства", "DateBuilding"},
        {"дата капитального ремонта", "DateRepair"},
        {"износ, %", "Wear"},
    };
    for (const auto& [label, column] : edits)
        addEdit(QString::fromUtf8(label), QString::fromLatin1(column));
    // Makes a combo that keeps a key from the list in the contour's column while showing the
    // list's Name. Capturing by reference is sound here because the lambda is called solely within
    // the constructor, unlike the click handlers.
    const auto lookup = [&](const char* label, const char* column, Dataset* list, const char* key) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(column));
        bindLookupCombo(combo, ds, QString::fromLatin1(column), list, QString::fromLatin1(key),
                        QStringLiteral("Name"));
        WatchEmptyClassifier(combo, list, QString::fromUtf8(label), list->tableName());
        m_form->addRow(QString::fromUtf8(label), combo);
    };
    // The four structural parts draw on one materials list, each column holding its own
    // ID_TypeMat. The utilities below share the engineering list in the same way.
    for (const auto& [label, column] :
         {std::pair{"фундамент", "M_Base"}, std::pair{"перекрытия", "M_Coating"},
          std::pair{"стены", "M_Walls"}, std::pair{"покрытие", "M_Overlap"}})
        lookup(label, column, DM2->TbTypeMat, "ID_TypeMat");
    for (const auto& [label, column] :
         {std::pair{"вода", "E_ColdWater"}, std::pair{"горячая вода", "E_HotWater"},
          std::pair{"бытовая кан-ция", "E_HWDrain"}, std::pair{"дождевая кан-ция", "E_RWDrain"},
          std::pair{"производст. кан-ция", "E_PWDrain"}, std::pair{"отопление", "E_Heating"},
          std::pair{"газ", "E_Gas"}, std::pair{"электричество", "E_Power"}})
        lookup(label, column, DM2->TbTypeEng, "ID_TypeEng");

    page(QStringLiteral("Помещения"));
    DBGridFloor = new QTableView(this);
    DBGridFloor->setObjectName(QStringLiteral("DBGridFloor"));
    DBGridFloor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridFloor->setSelectionBehavior(QAbstractItemView::SelectRows);
    DatasetGridBinder* rooms = bindGrid(
        DBGridFloor, DM1->TbFloor,
        {QStringLiteral("Flag"), QStringLiteral("Floor"), QStringLiteral("Area"), QStringLiteral("Note")});
    rooms->model()->setEditable(false);
    // The titles follow the order of the columns given to bindGrid, so a column added or moved
    // there needs the same change here.
    rooms->model()->setTitles({QStringLiteral("ю"), QStringLiteral("Этаж"), QStringLiteral("Площадь"),
                               QStringLiteral("Комментарии")});
    m_form->addRow(
        new QLabel(QStringLiteral("Встроенные помещения (по видам функционального назначения)"), this));
    m_form->addRow(DBGridFloor);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char* name, const char* text, void (TNewPlan::*command)()) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this,
                [this, command] { CommandGuard::run([this, command] { (this->*command)(); }); });
    };
    item("MenuItem7", "Создать", &TNewPlan::MenuItem7Click);
    item("MenuItem8", "Изменить", &TNewPlan::MenuItem8Click);
    item("MenuItem9", "Удалить", &TNewPlan::MenuItem9Click);
    PopupKeys::PopUpOn(PopupMenu1, DBGridFloor);

    // The first three buttons are created by the addPicked calls and the other two beside their
    // edits, so wiring has to wait until those pages are built.
    on(SpeedButton3, &TNewPlan::SpeedButton3Click);
    on(SpeedButton5, &TNewPlan::SpeedButton5Click);
    on(SpeedButton4, &TNewPlan::SpeedButton4Click);
    on(SpeedButton87, &TNewPlan::SpeedButton87Click);
    on(SpeedButton88, &TNewPlan::SpeedButton88Click);
    resize(600, 680);
}

// The base class refreshes its part first; the three derived texts follow, since they would
// otherwise still describe the previously shown contour.
void TNewPlan::refresh() {
    PageControl1->setCurrentIndex(0);
    TDetailCard::refresh();
    ShowPlanInfo();
}

// Works out all three texts from the record in one go and copies them into their edits. Nothing
// here updates them by itself, so any command that changes the land kind, use or fill has to call
// it afterwards.
void TNewPlan::ShowPlanInfo() {
    const DetailCards::PlanInfo info = DetailCards::ShowPlanInfo(*logic.dataset());
    EditTypeLand->setText(info.typeLand);
    EditTypeUses->setText(info.typeUses);
    EditTypeFill->setText(info.fill);
}

void TNewPlan::SpeedButton3Click() {
    if (DirectoryWindows::exec(QStringLiteral("ListTypeLand"), QStringLiteral("Select")) !=
        QLatin1String("Ok"))
        return;
    // The window reports just that a choice was made; the choice itself is the directory table's
    // current row, so it is read before anything can move that table.
    store(QStringLiteral("ID_TypeLand"), DM2->TbTypeLand->fieldByName(QStringLiteral("ID_TypeLand")).Value());
    ShowPlanInfo();
}

void TNewPlan::SpeedButton5Click() {
    if (DirectoryWindows::exec(QStringLiteral("ListTypeUses"), QStringLiteral("Select")) !=
        QLatin1String("Ok"))
        return;
    store(QStringLiteral("ID_TypeUses"), DM2->TbTypeUses->fieldByName(QStringLiteral("ID_TypeUses")).Value());
    ShowPlanInfo();
}

void TNewPlan::SpeedButton4Click() {
    // Unlike the two directory pickers, this one returns no answer that is looked at here. The
    // texts are reread in either case, which changes nothing if the fill stayed the same.
    SymbolPickers::SelectSymbols(SymbolPickers::SymbolsOf::Plan);
    ShowPlanInfo();
}

void TNewPlan::SpeedButton87Click() {
    QString family;
    // The stored family is passed in as the starting point, and the new one comes back through the
    // last argument. It is stored only on a true result, so a cancelled dialog does not overwrite
    // the name with an empty string.
    if (chooseFont(this, logic.dataset()->fieldByName(QStringLiteral("FontName")).AsString(), family))
        store(QStringLiteral("FontName"), family);
}

void TNewPlan::SpeedButton88Click() {
    int chosen = 0;
    if (chooseColour(this, logic.dataset()->fieldByName(QStringLiteral("ColorFill")).Value(), chosen))
        store(QStringLiteral("ColorFill"), chosen);
}

void TNewPlan::MenuItem7Click() {
    // Values still being typed must reach the dataset before the post below, or the contour would
    // be stored without them.
    commitTyping();
    Dataset* ds = logic.dataset();
    // The rooms need the contour's key: a new contour is stored first.
    if (Hint() == QLatin1String("New") && ds->state() == Dataset::State::Insert) {
        // Posting ends the insert, and edit reopens the row so the user can go on with the card.
        // For the next room the state is no longer Insert, so the contour is not posted again.
        ds->post();
        ds->edit();
    }
    RegisterWindows::exec(QStringLiteral("NewRoom"), QStringLiteral("New"));
}

void TNewPlan::MenuItem8Click() {
    RegisterWindows::exec(QStringLiteral("NewRoom"), QStringLiteral("Edit"));
}

void TNewPlan::MenuItem9Click() {
    Dataset* rooms = DM1->TbFloor;
    // The question quotes the current room's note, and the deletion works on that same current
    // row, so nothing may move the table between the two.
    if (!Prompt::confirm(
            DetailCards::RoomDeleteQuestion(rooms->fieldByName(QStringLiteral("Note")).AsString())))
        return;
    rooms->deleteRecord();
}
