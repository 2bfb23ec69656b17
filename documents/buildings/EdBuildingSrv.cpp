/*
 * Provides the shared card for an encumbrance on the register's current building, and the
 * servitude card made from it. TBuildingEncumbrance builds its boxes from the columns and captions
 * in Kind and Texts, so TNewBuildingSrv supplies only data. A reload, a new subject kind and a
 * confirmed pick of a subject or decision all end in ShowLinkedNames(), which redraws the texts
 * that stand for keys.
 */
#include "documents/buildings/EdBuildingSrv.h"

#include "data/ClassifierListUi.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/DetailCardsLogic.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Names are read as Latin-1 and captions and the message as UTF-8, so Cyrillic text belongs only
// in the latter.
Cards::CardSpec EncumbranceSpec(const char* name, const char* dataset, const char* table,
                                const char* captionNew, const char* captionEdit, const char* kind,
                                const char* message) {
    Cards::CardSpec s;
    s.name = QString::fromLatin1(name);
    // Swaps the first three letters of the name for "Ed": "NewBuildingSrv" gives "EdBuildingSrv".
    // The name must begin with a three-letter prefix such as "New".
    s.unit = QStringLiteral("Ed") + s.name.mid(3);
    s.dataset = QString::fromLatin1(dataset);
    s.table = QString::fromLatin1(table);
    s.captionNew = QString::fromUtf8(captionNew);
    s.captionEdit = QString::fromUtf8(captionEdit);
    // The kind column serves twice: it takes the focus and must not be zero at saving.
    s.focus = QString::fromLatin1(kind);
    s.checks = {{Cards::Test::NotZero, QString::fromLatin1(kind)}};
    s.message = QString::fromUtf8(message);
    return s;
}

namespace {
const Cards::CardSpec& servitudeSpec() {
    static const Cards::CardSpec spec =
        EncumbranceSpec("NewBuildingSrv", "DM4.TbBuildingSrv", "BuildingSrv", "Создание нового сервитута",
                        "Изменение сервитута", "ID_TypeServ",
                        "Прежде чем сохранить необходимо заполнить поле \"Вид сервитута\" !");
    return spec;
}
} // namespace

// The boxes are bound to DM4.QbBuilding and not to the card's own dataset, so they follow
// whichever building is current there. The layout passes to the one it is added to.
void AddBuildingPanel(TCardWindow* card, QBoxLayout* into, bool withArea) {
    auto* panel = new QFormLayout;
    const auto shown = [&](const char* column, const char* label, const char* name) {
        QLineEdit* e = CardUi::readOnly(card, name);
        bindEdit(e, DM4->QbBuilding, QString::fromLatin1(column));
        panel->addRow(QString::fromUtf8(label), e);
    };
    shown("Address", "Адрес объекта", "PanelAddress");
    shown("Name", "Наименование", "PanelName");
    if (withArea)
        shown("Area", "Площадь", "PanelArea");
    into->addLayout(panel);
}

// The kind is copied because sbKindClick() needs it long after the caller's temporary is gone. Its
// button name is copied as a bare pointer, so it should be a literal.
TBuildingEncumbrance::TBuildingEncumbrance(const Cards::CardSpec& spec, const Kind& kind, const Texts& texts,
                                           QWidget* parent)
    : TEncumbranceRows(spec, parent), m_kind(kind) {
    AddBuildingPanel(this, m_top, true);
    addKind(texts.kind, kind.column, kind.directory, kind.key, sbKind, kind.button, kind.listHint);
    addTermAndDates(texts.term, texts.dateFirst, texts.dateLast);
    if (texts.cost)
        addEdit(u"Стоимость"_s, QStringLiteral("Cost"));
    addEdit(u"Площадь, м.кв."_s, QStringLiteral("Area"));
    // Captions and values pair by position: "договор" is 0 and "решение суда" is 1.
    addRadio(u"Основание"_s, QStringLiteral("ID_TypeDec"), {u"договор"_s, u"решение суда"_s}, {0, 1});
    addEdit(u"Дата регистрации"_s, QStringLiteral("Reg_Date"));
    addEdit(u"Регистрационный номер"_s, QStringLiteral("Reg_Number"), 10);
    // The new subject kind is committed first, so that the names are redrawn from the record as it
    // now stands.
    addSubjectKind([this] {
        commitTyping();
        ShowLinkedNames();
    });
    // Entered by hand under its column name, so a lookup in fields finds this box too.
    fields.insert(QStringLiteral("ID_TypeUser"), DBLookupComboBox2);
    EditUser = addPicked(u"Субъект права"_s, QStringLiteral("EditUser"), sbListUsers,
                         QStringLiteral("sbListUsers"), u"Список субъектов права"_s);
    EditDecision = addPicked(u"Документ подтверждающий право"_s, QStringLiteral("EditDecision"),
                             sbListDecisuion, QStringLiteral("sbListDecisuion"), u"Список решений"_s);
    addMemo(u"Комментарии регистратора"_s, QStringLiteral("Note"));
    const auto on = [this](QPushButton* b, std::function<void()> run) {
        connect(b, &QPushButton::clicked, this, [run = std::move(run)] { CommandGuard::run(run); });
    };
    on(sbKind, [this] { sbKindClick(); });
    // A cancelled choice leaves the shown names as they were.
    on(sbListUsers, [this] {
        commitTyping();
        if (chooseHolder())
            ShowLinkedNames();
    });
    on(sbListDecisuion, [this] {
        if (chooseDecision(QStringLiteral("DateFirst")))
            ShowLinkedNames();
    });
    resize(520, 600);
}

// The record is loaded first, and the names are then worked out from its keys.
void TBuildingEncumbrance::refresh() {
    TDetailCard::refresh();
    ShowLinkedNames();
}

void TBuildingEncumbrance::ShowLinkedNames() {
    showEncumbrance();
}

// The column belongs to the encumbrance and the key to the directory; for a servitude both are
// "ID_TypeServ".
void TBuildingEncumbrance::sbKindClick() {
    pickKind(m_kind.list, m_kind.column, m_kind.directory, m_kind.key);
}

// The braces fill Kind and Texts in the order of their declaration, so a reordered field would
// shift the values. The final true adds the cost box.
TNewBuildingSrv::TNewBuildingSrv(QWidget* parent)
    : TBuildingEncumbrance(servitudeSpec(),
                           {QStringLiteral("ID_TypeServ"), DM2->TbTypeServ, QStringLiteral("ID_TypeServ"),
                            QStringLiteral("ListTypeServitut"), u"Список сервитотов"_s, "sbListTypeServitut"},
                           {u"Вид сервитута"_s, u"Тип сервитута"_s, u"Начало действия сервитута"_s,
                            u"Окончание действия сервитута"_s, true},
                           parent) {}
