/*
 * Builds the encumbrance card once for several kinds and sets it up for restrictions. Kind
 * supplies the column, directory and list to work with, Texts the captions, so a concrete card
 * mainly passes data to the constructor. The pickers store a key in the record and then call
 * ShowLinkedNames to renew the names looked up from it. Colour swatches take another path: they
 * follow the text of the colour boxes. refresh runs both after the radio groups are set.
 */
#include "register/records/EdLimination.h"
#include "register/records/RegisterCards.h"

#include "data/ClassifierListUi.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetRegistry.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/DetailCommands.h"
#include "register/SymbolPickers.h"
#include "register/records/DetailCardsLogic.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The order of calls is the layout: the parcel panel comes before the first page so that it stands
// above the tabs, and each page call sends the rows after it to a new tab.
TEncumbranceCard::TEncumbranceCard(const Cards::CardSpec& spec, const Kind& kind, const Texts& texts,
                                   Dataset* points, const char* pointGrid, QWidget* parent)
    : TEncumbranceRows(spec, parent), m_kind(kind) {
    addParcelPanel(false, texts.parcelAddress, texts.parcelArea);
    // The command is captured by value, since the local lambdas passed in are gone by the time of
    // a click. Having the card as context ends the connection with the card.
    const auto on = [this](QPushButton* b, std::function<void()> command) {
        connect(b, &QPushButton::clicked, this, [command] { CommandGuard::run(command); });
    };

    page(texts.page);
    addKind(texts.kind, kind.column, kind.directory, kind.key, sbListTypeServitut, "sbListTypeServitut",
            kind.listHint);
    WatchEmptyClassifier(DBLookupComboBox1, kind.directory, texts.kind, kind.table);
    addTermAndDates(texts.term, texts.dateFirst, texts.dateLast);
    // The stored value equals the position here: 0 for a contract, 1 for a court decision.
    addRadio(QStringLiteral("Основание"), QStringLiteral("ID_TypeDec"),
             {QStringLiteral("договор"), QStringLiteral("решение суда")}, {0, 1});
    EditDecision =
        addPicked(QStringLiteral("Документ подтверждающий право"), QStringLiteral("EditDecision"),
                  sbListDecisuion, QStringLiteral("sbListDecisuion"), QStringLiteral("Список решений"));
    addEdit(QStringLiteral("Дата регистрации"), QStringLiteral("Reg_Date"));
    addEdit(QStringLiteral("Регистрационный номер"), QStringLiteral("Reg_Number"));
    addMemo(QStringLiteral("Комментарии регистратора"), QStringLiteral("Note"));
    // A change of holder kind renews the linked names, because the stored holder is looked up
    // according to that kind.
    addSubjectKind([this] { ShowLinkedNames(); });
    EditUser = addPicked(QStringLiteral("Субъект права"), QStringLiteral("EditUser"), sbListUsers,
                         QStringLiteral("sbListUsers"), QStringLiteral("Список субъектов права"));
    // The row exists only on cards whose texts ask for it.
    if (texts.cost)
        addEdit(QStringLiteral("Стоимость"), QStringLiteral("Cost"));
    addEdit(QStringLiteral("Площадь, м.кв."), QStringLiteral("Area"));
    addEdit(QStringLiteral("Периметр, м."), QStringLiteral("Perimetr"));

    page(QStringLiteral("Координаты"));
    addPointGrid(points, pointGrid);

    page(QStringLiteral("Отображение"));
    BrushColorEdit = addEdit(QStringLiteral("Цвет фона"), QStringLiteral("BrushColor"));
    ShapeBrush = new QFrame(this);
    ShapeBrush->setObjectName(QStringLiteral("ShapeBrush"));
    ShapeBrush->setFixedSize(24, 16);
    SpeedButton88 = CardUi::button(this, "SpeedButton88", QStringLiteral("Выбор цвета"));
    auto* brushRow = new QHBoxLayout;
    brushRow->addWidget(ShapeBrush);
    brushRow->addWidget(SpeedButton88);
    m_form->addRow(QString(), brushRow);
    EditBrushStyle = addPicked(QStringLiteral("Стиль заливки"), QStringLiteral("EditBrushStyle"),
                               SpeedButton13, QStringLiteral("SpeedButton13"), QString());
    addEdit(QStringLiteral("Смещение площади X"), QStringLiteral("Sx"));
    addEdit(QStringLiteral("Смещение площади Y"), QStringLiteral("Sy"));
    PenColorEdit = addEdit(QStringLiteral("Цвет линии"), QStringLiteral("PenColor"));
    ShapePen = new QFrame(this);
    ShapePen->setObjectName(QStringLiteral("ShapePen"));
    ShapePen->setFixedSize(24, 16);
    SpeedButton3 = CardUi::button(this, "SpeedButton3", QStringLiteral("Выбор цвета"));
    auto* penRow = new QHBoxLayout;
    penRow->addWidget(ShapePen);
    penRow->addWidget(SpeedButton3);
    m_form->addRow(QString(), penRow);
    PenSizeEdit = addEdit(QStringLiteral("Толщина линии"), QStringLiteral("PenSize"));
    // The line types are stored as 0 to 3 in the order shown, so inserting one in the middle would
    // change the meaning of stored records.
    addRadio(QStringLiteral("Тип линии"), QStringLiteral("PenStyle"),
             {QStringLiteral("сплошная"), QStringLiteral("мелкий пунктир"), QStringLiteral("крупний пунктир"),
              QStringLiteral("без линии")},
             {0, 1, 2, 3});
    // The swatches react to the text itself, so they change while a number is being typed, before
    // the record is posted.
    for (QLineEdit* e : {BrushColorEdit, PenColorEdit, PenSizeEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { ShowSwatches(); });

    on(sbListTypeServitut, [this] { sbListTypeServitutClick(); });
    on(sbListUsers, [this] { sbListUsersClick(); });
    on(sbListDecisuion, [this] { sbListDecisuionClick(); });
    on(SpeedButton13, [this] { SpeedButton13Click(); });
    // Both colour buttons share one handler and differ only in the column they name.
    on(SpeedButton88, [this] { colourClick(QStringLiteral("BrushColor")); });
    on(SpeedButton3, [this] { colourClick(QStringLiteral("PenColor")); });
    resize(560, 640);
}

// Both braces are filled by position, so their order must match the fields of Kind and Texts. The
// record's column is ID_TypeLim while the directory's key is ID_TypeLimit, hence both are given.
// DM1 and DM2 are read already in this initialiser, so the data modules must exist before the card
// is made.
TNewLimination::TNewLimination(QWidget* parent)
    : TEncumbranceCard(*Cards::card(QStringLiteral("NewLimination")),
                       {QStringLiteral("ID_TypeLim"), DM2->TbTypeLimit, QStringLiteral("ID_TypeLimit"),
                        QStringLiteral("TypeLimit"), QStringLiteral("ListTypeLimit"),
                        QStringLiteral("Список ограничений")},
                       {QStringLiteral("Ограничения"), QStringLiteral("Вид ограничения"),
                        QStringLiteral("Тип ограничения"), QStringLiteral("Начало действия ограничения"),
                        QStringLiteral("Окончание действия ограничения")},
                       DM1->TbLimPoint, "DBGridLimPoint", parent) {}

// Each refresh returns to the first page. The base call sets the radio groups; names and swatches
// follow from the same record.
void TEncumbranceCard::refresh() {
    PageControl1->setCurrentIndex(0);
    TDetailCard::refresh();
    ShowLinkedNames();
    ShowSwatches();
}

void TEncumbranceCard::ShowLinkedNames() {
    EditBrushStyle->setText(showEncumbrance().fill);
}

// An empty box or 0 gives the fallback, so 0 shows as white for the background but black for the
// line, while 255 is red in both.
void TEncumbranceCard::ShowSwatches() {
    paintSwatch(ShapeBrush, BrushColorEdit->text(), Qt::white);
    paintSwatch(ShapePen, PenColorEdit->text(), Qt::black);
}

// The parts of m_kind chosen at construction make this one handler fit any kind of encumbrance.
void TEncumbranceCard::sbListTypeServitutClick() {
    pickKind(m_kind.list, m_kind.column, m_kind.directory, m_kind.key);
}

// A cancelled list stores nothing, so the names are renewed only on "Ok".
void TEncumbranceCard::sbListUsersClick() {
    if (chooseHolder())
        ShowLinkedNames();
}

// The decision's date goes into DateFirst only when that is empty; a start date already entered is
// kept.
void TEncumbranceCard::sbListDecisuionClick() {
    if (chooseDecision(QStringLiteral("DateFirst")))
        ShowLinkedNames();
}

// The symbol picker is told to work for restrictions, which is why this command sits in the
// concrete card and not in the shared one.
void TNewLimination::SpeedButton13Click() {
    if (SymbolPickers::SelectSymbols(SymbolPickers::SymbolsOf::Limination))
        ShowLinkedNames();
}

// Needs no repaint of its own: the colour box is bound to the column, and its textChanged redraws
// the swatch.
void TEncumbranceCard::colourClick(const QString& column) {
    chooseStoredColour(column);
}
