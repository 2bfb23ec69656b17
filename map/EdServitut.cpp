/*
 * Builds the servitude's edit card and keeps the parts of it that are not plain bound fields in
 * step with the row. The constructor lays out three pages over one dataset and connects the
 * buttons last. refresh() lets the base class load the row, then ShowLinkedNames() and
 * ShowSwatches() fill in the derived texts and colours. The pick buttons open other windows, and
 * on acceptance a handler either stores a key or reads the linked texts again.
 */
#include "map/EdServitut.h"

#include "data/ClassifierListUi.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "map/FSSymbol.h"
#include "map/MapWindowsUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/DetailCardsLogic.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Built on the first call and kept until the program ends, so the reference handed to the base
// class stays valid for every card.
const Cards::CardSpec& servitudeSpec() {
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewServitut");
        s.unit = QStringLiteral("EdServitut");
        s.dataset = QStringLiteral("DM1.TbServitut");
        s.table = QStringLiteral("Servitut");
        s.captionNew = QStringLiteral("Создание нового сервитута");
        s.captionEdit = QStringLiteral("Изменение сервитута");
        s.focus = QStringLiteral("ID_TypeServ");
        // A row needs a non-zero kind and a non-empty start date; a kind of 0 counts as not
        // chosen.
        s.checks = {{Cards::Test::NotZero, QStringLiteral("ID_TypeServ")},
                    {Cards::Test::NotEmpty, QStringLiteral("DateFirst")}};
        s.message = QStringLiteral("Прежде чем сохранить необходимо заполнить поле \"Вид сервитута\" !");
        return s;
    }();
    return spec;
}

// A colour box with its swatch and its dialog button below it.
QFrame* swatchRow(QWidget* owner, QFormLayout* form, const char* name, QPushButton* button) {
    // The caller has already made the button; here it only joins the swatch in one row. The empty
    // label puts that row in the field column, under the colour edit added just before it.
    auto* swatch = new QFrame(owner);
    swatch->setObjectName(QString::fromLatin1(name));
    swatch->setFixedSize(24, 16);
    auto* row = new QHBoxLayout;
    row->addWidget(swatch);
    row->addWidget(button);
    form->addRow(QString(), row);
    return swatch;
}
} // namespace

TNewServitut::TNewServitut(QWidget* parent) : TDetailCard(servitudeSpec(), parent) {
    Dataset* ds = logic.dataset();
    addParcelPanel(false);
    // The slot captures the command by value because it runs long after this constructor's locals
    // are gone. Every button connected through it runs its command inside CommandGuard.
    const auto on = [this](QPushButton* b, std::function<void()> command) {
        connect(b, &QPushButton::clicked, this, [command] { CommandGuard::run(command); });
    };

    page(QStringLiteral("Сервитуты"));
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("ID_TypeServ"));
    bindLookupCombo(DBLookupComboBox1, ds, QStringLiteral("ID_TypeServ"), DM2->TbTypeServ,
                    QStringLiteral("ID_TypeServ"), QStringLiteral("Name"));
    // This combo is made by hand and not by an add helper, so it is entered in fields here, under
    // the same column name that the spec uses for its focus and first check.
    fields.insert(QStringLiteral("ID_TypeServ"), DBLookupComboBox1);
    WatchEmptyClassifier(DBLookupComboBox1, DM2->TbTypeServ, QStringLiteral("Вид сервитута"),
                         QStringLiteral("TypeServ"));
    sbListTypeServitut = CardUi::button(this, "sbListTypeServitut", QStringLiteral("Список сервитотов"));
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(DBLookupComboBox1, 1);
    kindRow->addWidget(sbListTypeServitut);
    m_form->addRow(QStringLiteral("Вид сервитута"), kindRow);
    // Captions and stored values pair up by position: the first caption stores 0 and the second
    // stores 1. Reordering one list without the other would change the meaning of saved rows.
    QButtonGroup* termin = addRadio(QStringLiteral("Тип сервитута"), QStringLiteral("ID_TypeTermin"),
                                    {QStringLiteral("постоянный"), QStringLiteral("временный")}, {0, 1});
    // idClicked comes only from a user's click, not from loading a row, which is why refresh()
    // calls ShowLinkedNames() itself. That method reads the dataset and not the buttons, so the
    // new value has to be in the row by then.
    connect(termin, &QButtonGroup::idClicked, this,
            [this] { CommandGuard::run([this] { ShowLinkedNames(); }); });
    addEdit(QStringLiteral("Начало действия сервитута"), QStringLiteral("DateFirst"));
    DateLastEdit = addEdit(QStringLiteral("Окончание действия сервитута"), QStringLiteral("DateLast"));
    // The caption is kept so that it can be hidden together with its edit. The cast gives null if
    // the form has no QLabel there, hence the test in ShowLinkedNames().
    LabelDateLast = qobject_cast<QLabel*>(m_form->labelForField(DateLastEdit));
    addRadio(QStringLiteral("Основание"), QStringLiteral("ID_TypeDec"),
             {QStringLiteral("договор"), QStringLiteral("решение суда")}, {0, 1});
    // addPicked() also hands back the button through sbListDecisuion, which must be set before the
    // connections at the end of the constructor.
    EditDecision =
        addPicked(QStringLiteral("Документ подтверждающий право"), QStringLiteral("EditDecision"),
                  sbListDecisuion, QStringLiteral("sbListDecisuion"), QStringLiteral("Список решений"));
    addEdit(QStringLiteral("Дата регистрации"), QStringLiteral("Reg_Date"));
    addEdit(QStringLiteral("Регистрационный номер"), QStringLiteral("Reg_Number"), 10);
    addMemo(QStringLiteral("Комментарии регистратора"), QStringLiteral("Note"));
    DBLookupComboBox2 = new QComboBox(this);
    DBLookupComboBox2->setObjectName(QStringLiteral("ID_TypeUser"));
    bindLookupCombo(DBLookupComboBox2, ds, QStringLiteral("ID_TypeUser"), DM2->TbTypeUser,
                    QStringLiteral("ID_TypeUser"), QStringLiteral("Name"));
    WatchEmptyClassifier(DBLookupComboBox2, DM2->TbTypeUser, QStringLiteral("Вид субъекта"),
                         QStringLiteral("TypeUser"));
    m_form->addRow(QStringLiteral("Вид субъекта"), DBLookupComboBox2);
    // The holder's text is read again when the user picks another kind of holder; activated is not
    // emitted when code sets the combo.
    connect(DBLookupComboBox2, &QComboBox::activated, this,
            [this] { CommandGuard::run([this] { ShowLinkedNames(); }); });
    EditUser = addPicked(QStringLiteral("Субъект права"), QStringLiteral("EditUser"), sbListUsers,
                         QStringLiteral("sbListUsers"), QStringLiteral("Список субъектов права"));
    addEdit(QStringLiteral("Стоимость"), QStringLiteral("Cost"));
    addEdit(QStringLiteral("Площадь, м.кв."), QStringLiteral("Area"));
    addEdit(QStringLiteral("Периметр, м."), QStringLiteral("Perimetr"));

    page(QStringLiteral("Координаты"));
    addPointGrid(DM1->TbServPoint, "DBGridServPoint");

    page(QStringLiteral("Отображение"));
    BrushColorEdit = addEdit(QStringLiteral("Цвет фона"), QStringLiteral("BrushColor"));
    SpeedButton88 = CardUi::button(this, "SpeedButton88", QStringLiteral("Выбор цвета"));
    ShapeBrush = swatchRow(this, m_form, "ShapeBrush", SpeedButton88);
    EditBrushStyle = addPicked(QStringLiteral("Стиль заливки"), QStringLiteral("EditBrushStyle"),
                               SpeedButton13, QStringLiteral("SpeedButton13"), QString());
    PenColorEdit = addEdit(QStringLiteral("Цвет линии"), QStringLiteral("PenColor"));
    SpeedButton3 = CardUi::button(this, "SpeedButton3", QStringLiteral("Выбор цвета"));
    ShapePen = swatchRow(this, m_form, "ShapePen", SpeedButton3);
    PenSizeEdit = addEdit(QStringLiteral("Толщина линии"), QStringLiteral("PenSize"));
    addRadio(QStringLiteral("Тип линии"), QStringLiteral("PenStyle"),
             {QStringLiteral("сплошная"), QStringLiteral("мелкий пунктир"), QStringLiteral("крупний пунктир"),
              QStringLiteral("без линии")},
             {0, 1, 2, 3});
    addEdit(QStringLiteral("Смещение площади Х"), QStringLiteral("Sx"));
    addEdit(QStringLiteral("Смещение площади Y"), QStringLiteral("Sy"));
    // textChanged also fires when code sets the text, so the swatches follow loaded and picked
    // values as well as typing.
    for (QLineEdit* e : {BrushColorEdit, PenColorEdit, PenSizeEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { ShowSwatches(); });

    on(sbListTypeServitut, [this] { sbListTypeServitutClick(); });
    on(sbListUsers, [this] { sbListUsersClick(); });
    on(sbListDecisuion, [this] { sbListDecisuionClick(); });
    on(SpeedButton13, [this] { SpeedButton13Click(); });
    on(SpeedButton88, [this] { colourClick(QStringLiteral("BrushColor")); });
    on(SpeedButton3, [this] { colourClick(QStringLiteral("PenColor")); });
    resize(560, 660);
}

void TNewServitut::refresh() {
    PageControl1->setCurrentIndex(0);
    // The base class goes first: the two calls after it read the row and the edits that it has
    // brought up to date.
    TDetailCard::refresh();
    ShowLinkedNames();
    ShowSwatches();
}

void TNewServitut::ShowLinkedNames() {
    // The servitude keeps the restriction's columns for term, decision,
    // holder and fill.
    const DetailCards::LiminationInfo info = DetailCards::ShowLiminationInfo(*logic.dataset());
    // Only the widgets are hidden; a DateLast already in the row is not cleared here.
    DateLastEdit->setVisible(info.endDateShown);
    if (LabelDateLast)
        LabelDateLast->setVisible(info.endDateShown);
    EditDecision->setText(info.decision);
    EditUser->setText(info.holder);
    EditBrushStyle->setText(info.fill);
}

void TNewServitut::ShowSwatches() {
    // The colours come from the edits' text and not from the dataset, so a value still being typed
    // is shown at once.
    paintSwatch(ShapeBrush, BrushColorEdit->text(), Qt::white);
    paintSwatch(ShapePen, PenColorEdit->text(), Qt::black);
}

void TNewServitut::sbListTypeServitutClick() {
    if (DirectoryWindows::exec(QStringLiteral("ListTypeServitut"), QStringLiteral("Select")) !=
        QLatin1String("Ok"))
        return;
    // The list leaves its choice as the current row of TbTypeServ. If that row has key 3,
    // ID_TypeServ becomes 3; closing the list with any answer but "Ok" leaves the servitude as it
    // was.
    store(QStringLiteral("ID_TypeServ"), DM2->TbTypeServ->fieldByName(QStringLiteral("ID_TypeServ")).Value());
}

void TNewServitut::sbListDecisuionClick() {
    if (chooseDecision(QStringLiteral("DateFirst")))
        ShowLinkedNames();
}

void TNewServitut::sbListUsersClick() {
    if (chooseHolder())
        ShowLinkedNames();
}

void TNewServitut::SpeedButton13Click() {
    // The second argument goes in as the picker's hint, and the same hint comes back as its
    // answer, so "Servitut" tells it whom it serves and "Ok" means a choice was made.
    if (MapWindows::exec(QStringLiteral("SelectSymbols"), QStringLiteral("Servitut")) != QLatin1String("Ok"))
        return;
    auto* picker = qobject_cast<TSelectSymbols*>(MapWindows::existing(QStringLiteral("SelectSymbols")));
    EditBrushStyle->setText(picker ? picker->SymbolName : QString());
}

void TNewServitut::colourClick(const QString& column) {
    // No repaint is asked for here: a changed colour edit reaches ShowSwatches() through
    // textChanged.
    chooseStoredColour(column);
}
