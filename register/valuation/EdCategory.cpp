/*
 * Runs the modal card that edits the current row of DM7->TbCategory, and supplies the radio-group
 * and cancel helpers that the soil-group card uses too. The boxes and the land-kind group are
 * bound to the dataset's row, so the card keeps no copy of the data. The caller sets Hint, calls
 * FormShow() and then executes the dialog. Saving goes through CalcKofAgroLogic::SaveCategory()
 * and ends in accept(); leaving without saving ends in reject(), which drops the open edit.
 */
#include "register/valuation/EdCategory.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/valuation/CalcKofAgroLogic.h"
#include "register/valuation/Data7.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Turns null by itself when the card is deleted, so the next instance() call builds a new one.
QPointer<TNewCategory> g_card;
} // namespace

// The box owns the group and its buttons, so they go with it. `dataset` is held as a bare pointer
// and must stay alive as long as a button can be clicked.
QButtonGroup* AddValueGroup(QWidget* owner, QBoxLayout* layout, const QString& title, const char* objectName,
                            const QList<QPair<QString, int>>& items, Dataset* dataset, const QString& field) {
    auto* box = new QGroupBox(title, owner);
    box->setObjectName(QString::fromLatin1(objectName));
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    group->setObjectName(QString::fromLatin1(objectName));
    for (const auto& [text, id] : items) {
        auto* b = new QRadioButton(text, box);
        group->addButton(b, id);
        boxLayout->addWidget(b);
    }
    layout->addWidget(box);
    // idClicked comes from a user's click and not from setChecked(), so ShowValueGroup() can
    // repaint the buttons without writing to the row.
    QObject::connect(group, &QButtonGroup::idClicked, owner, [dataset, field](int id) {
        CommandGuard::run([&] {
            DatasetField& f = dataset->fieldByName(field);
            // In Edit or Insert the row is already open for writing, so edit() is called from
            // Browse alone.
            if (dataset->state() == Dataset::State::Browse)
                dataset->edit();
            // In a truth field id 1 is stored as True and id 0 as False; in a number field id 13
            // is stored as 13.
            if (f.dataType() == FieldType::Boolean)
                f.setAsBoolean(id != 0);
            else
                f.setAsInteger(id);
        });
    });
    return group;
}

void ShowValueGroup(QButtonGroup* group, Dataset* dataset, const QString& field) {
    const DatasetField& f = dataset->fieldByName(field);
    // A null field, or a value that no button carries, gives a null pointer, and the loop below
    // then leaves the whole group unchecked. With 13 in ID_TypeLand it gives "пастбища".
    QAbstractButton* b =
        f.IsNull() ? nullptr
                   : group->button(f.dataType() == FieldType::Boolean ? int(f.AsBoolean()) : f.AsInteger());
    // An exclusive group refuses to uncheck its checked button, so "nothing chosen" could not be
    // shown without lifting the rule during the loop.
    group->setExclusive(false);
    for (QAbstractButton* other : group->buttons())
        other->setChecked(other == b);
    group->setExclusive(true);
}

TNewCategory* TNewCategory::instance() {
    if (!g_card) {
        // The constructor calls EnsureDM7(), so the card has to be made before DM7 is used in the
        // connection below.
        g_card = new TNewCategory;
        // Bound to the valuation module's lists: it goes with them.
        QObject::connect(DM7, &QObject::destroyed, [] { delete g_card; });
    }
    return g_card;
}

TNewCategory::TNewCategory(QWidget* parent) : QDialog(parent) {
    setObjectName(u"NewCategory"_s);
    setWindowTitle(u"Создание (корректирование) списка категорий с/х угодий"_s);
    Dataset* ds = EnsureDM7().TbCategory;
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    RadioGroup1 = AddValueGroup(this, top, u"Угодья"_s, "RadioGroup1",
                                {{u"пашня"_s, 7}, {u"пастбища"_s, 13}, {u"луга"_s, 14}, {u"сады"_s, 10}}, ds,
                                u"ID_TypeLand"_s);
    auto* form = new QFormLayout;
    top->addLayout(form, 1);
    // White: mandatory; green: when needed; yellow: computed.
    const struct {
        const char* column;
        const char* label;
        char kind;
    } boxes[] = {
        {"People", "Количество невыданных сертификатов", 'w'},
        {"PeopleComplite", "Количество выданных ранее сертификатов", 'g'},
        {"Cost", "Стоимость 1 га. угодий, грн.", 'w'},
        {"CostIndex", "Коэффициент индексации", 'w'},
        {"Pay", "Средний пай", 'y'},
        {"Agro", "Средний бал бонитета", 'y'},
        {"Area", "Площадь участков, га.", 'y'},
        {"Road", "Площадь спроектированных дорог, га.", 'y'},
        {"AreaComplite", "Площадь ранее выданных участков, га.", 'g'},
        {"RezFond", "Резерфный фонд, га.", 'g'},
        {"Sum", "Общая стоимость угодий, грн.", 'y'},
        {"RCost", "Стоимость пая", 'y'},
        {"DifIncome", "Средний бал диффеpенциального дохода по хозяйству", 'y'},
        {"Bdd", "Бал диффеpенциального дохода по админpайону", 'w'},
        {"Drc", "Диффеpенциальний pентний доход с гектаpа земель по администpативному pайону, ц", 'w'},
        {"Drk", "Диффеpенциальний pентний доход с гектаpа земель по администpативному pайону, кpб", 'w'},
    };
    // The column name is at once the bound field, the objectName and the key in `fields`.
    // FormShow() looks up "People" there without a null test, so that row must stay in the table.
    for (const auto& b : boxes) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(b.column));
        bindEdit(edit, ds, QString::fromLatin1(b.column));
        // 'w' and 'g' are tested in turn and anything else falls through to yellow: "RezFond" with
        // 'g' gets #c0ffc0, "Pay" with 'y' gets #ffffc0.
        edit->setStyleSheet(b.kind == 'w'   ? u"background: white"_s
                            : b.kind == 'g' ? u"background: #c0ffc0"_s
                                            : u"background: #ffffc0"_s);
        form->addRow(QString::fromUtf8(b.label), edit);
        fields.insert(edit->objectName(), edit);
    }
    SpeedButton1 = new QPushButton(u"Сохранить"_s, this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton2 = new QPushButton(u"Отменить"_s, this);
    SpeedButton2->setObjectName(u"SpeedButton2"_s);
    // Push buttons in a dialog are auto-default, so Enter typed in a box would otherwise press one
    // of them.
    for (QPushButton* b : {SpeedButton1, SpeedButton2})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->showMessage(
        u"Белые поля заполняются обязательно, зелёные - при необходимости, остальные - автоматически"_s);
    layout->addWidget(StatusBar1);
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton2Click(); }); });
    connect(ds, &Dataset::currentRowChanged, this, [this] { showKind(); });
    // The kind can change while the row stays current, for instance when an edit is cancelled, so
    // row moves alone are not enough.
    connect(ds, &Dataset::stateChanged, this, [this] { showKind(); });
}

void TNewCategory::showKind() {
    // TbCategory also moves while the user walks the main window's grid; a hidden card need not
    // follow.
    if (isVisible())
        ShowValueGroup(RadioGroup1, DM7->TbCategory, u"ID_TypeLand"_s);
}

void TNewCategory::FormShow() {
    fields.value(u"People"_s)->setFocus();
    // The card is reused between openings, so with another Hint the title of the last opening
    // stays.
    if (Hint == u"New"_s)
        setWindowTitle(u"Создание записи использования земель"_s);
    else if (Hint == u"Edit"_s)
        setWindowTitle(u"Изменение параметров использования земель"_s);
    // Called directly and not through showKind(), because the caller runs FormShow() before the
    // dialog is visible.
    ShowValueGroup(RadioGroup1, DM7->TbCategory, u"ID_TypeLand"_s);
}

void TNewCategory::SpeedButton1Click() {
    // What is being typed reaches its field, as leaving the box would.
    if (QWidget* w = focusWidget()) {
        w->clearFocus();
        w->setFocus();
    }
    // A refused save leaves Hint as it was and the card open, so the user can correct the row.
    if (!CalcKofAgroLogic::SaveCategory())
        return;
    Hint = u"Ok"_s;
    accept();
}

void TNewCategory::SpeedButton2Click() {
    reject();
}

void TNewCategory::reject() {
    Hint = u"Cancel"_s;
    // DM7 may already be null here; CancelCardRow() then has nothing to do.
    CancelCardRow(DM7 ? DM7->TbCategory : nullptr);
    QDialog::reject();
}

void CancelCardRow(Dataset* dataset) {
    CommandGuard::run([dataset] {
        if (dataset &&
            (dataset->state() == Dataset::State::Edit || dataset->state() == Dataset::State::Insert))
            dataset->cancel();
    });
}
