/*
 * Runs the modal card for the current soil group in DM7->TbGround, built with the radio-group and
 * cancel helpers of the category card. The caller sets Hint to "Edit" and calls FormShow(), which
 * puts the row into edit, before executing the dialog. Saving passes through
 * CalcKofAgroLogic::SaveGround() to accept(), while leaving without saving passes through
 * reject(), which cancels the row.
 */
#include "register/valuation/EdGround.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/valuation/CalcKofAgroLogic.h"
#include "register/valuation/Data7.h"
#include "register/valuation/EdCategory.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Goes null when the card is deleted along with DM7, so instance() never returns a dangling
// pointer.
QPointer<TNewGround> g_card;
} // namespace

TNewGround* TNewGround::instance() {
    if (!g_card) {
        // Made first, because its constructor is what guarantees that DM7 exists for the
        // connection below.
        g_card = new TNewGround;
        // Bound to the valuation module's lists: it goes with them.
        QObject::connect(DM7, &QObject::destroyed, [] { delete g_card; });
    }
    return g_card;
}

TNewGround::TNewGround(QWidget* parent) : QDialog(parent) {
    setObjectName(u"NewGround"_s);
    setWindowTitle(u"Создание (корректирование) почвенной  характеристики участка"_s);
    Dataset* ds = EnsureDM7().TbGround;
    auto* layout = new QVBoxLayout(this);
    // Makes a bound box and files it in `fields` under its column name. Both layouts share that
    // hash, so a column may appear once on the card.
    auto edit = [&](QFormLayout* form, const char* column, const char* label, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(column));
        e->setReadOnly(readOnly);
        bindEdit(e, ds, QString::fromLatin1(column));
        form->addRow(QString::fromUtf8(label), e);
        fields.insert(e->objectName(), e);
    };
    // The parcel, shown only: the card writes the soil group.
    auto* header = new QFormLayout;
    edit(header, "Address", "Адрес земельного участка", true);
    // "Area" is the parcel's own area and is read-only; the soil group's area is the separate "S"
    // box further down.
    edit(header, "Area", "Площадь земельного участка", true);
    edit(header, "CostTax", "Денежная оценка участка", true);
    layout->addLayout(header);
    auto* form = new QFormLayout;
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(u"Name"_s);
    // Without this Tab would type a tab character into the name instead of moving to the next box.
    DBMemo1->setTabChangesFocus(true);
    // The memo is not a QLineEdit and so is absent from `fields`; it is reached through DBMemo1.
    bindMemo(DBMemo1, ds, u"Name"_s);
    form->addRow(u"Наименование агрогруппы"_s, DBMemo1);
    edit(form, "Agro", "Балл бонитета для агрогруппы", false);
    edit(form, "Kof", "Коэффициент для бонитета", false);
    edit(form, "S", "Площадь агрогруппы", false);
    edit(form, "Road", "Площадь проектных дорог", false);
    edit(form, "Cost", "Денежная оценка агрогруппы", false);
    layout->addLayout(form);
    auto* groups = new QHBoxLayout;
    RadioGroup1 = AddValueGroup(this, groups, u"Угодья"_s, "RadioGroup1",
                                {{u"пашня"_s, 7}, {u"пастбища"_s, 13}, {u"луга"_s, 14}, {u"сады"_s, 10}}, ds,
                                u"ID_TypeLand"_s);
    // The ids are the stored values: "контур" writes 0 and "вырезка" writes 1, or False and True
    // if the column is a truth field.
    RadioGroup2 =
        AddValueGroup(this, groups, u"Тип агрогруппы"_s, "RadioGroup2",
                      {{u"контур"_s, 0}, {u"вырезка (площадь с минусом)"_s, 1}}, ds, u"ID_TypeArea"_s);
    layout->addLayout(groups);
    SpeedButton1 = new QPushButton(u"Сохранить"_s, this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton2 = new QPushButton(u"Отменить"_s, this);
    SpeedButton2->setObjectName(u"SpeedButton2"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {SpeedButton1, SpeedButton2}) {
        // Keeps Enter in a box from pressing a button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton2Click(); }); });
    connect(ds, &Dataset::currentRowChanged, this, [this] { showGroups(); });
}

void TNewGround::showGroups() {
    if (!isVisible())
        return;
    ShowValueGroup(RadioGroup1, DM7->TbGround, u"ID_TypeLand"_s);
    ShowValueGroup(RadioGroup2, DM7->TbGround, u"ID_TypeArea"_s);
}

void TNewGround::FormShow() {
    DBMemo1->setFocus();
    if (Hint == u"Edit"_s) {
        setWindowTitle(u"Изменение параметров почвенной характеристики земельного участка"_s);
        CommandGuard::run([] {
            // edit() is asked for from Browse alone, as a row already being edited needs no second
            // call. The caller has checked that the dataset is open and not empty.
            if (DM7->TbGround->state() == Dataset::State::Browse)
                DM7->TbGround->edit();
        });
    }
    showGroups();
}

void TNewGround::SpeedButton1Click() {
    if (QWidget* w = focusWidget()) {
        // Dropping the focus makes the box hand over its typed text before SaveGround() reads the
        // row; the focus then returns, so a refused save leaves the cursor in place.
        w->clearFocus();
        w->setFocus();
    }
    if (!CalcKofAgroLogic::SaveGround())
        return;
    Hint = u"Ok"_s;
    accept();
}

void TNewGround::SpeedButton2Click() {
    reject();
}

void TNewGround::reject() {
    Hint = u"Cancel"_s;
    // Runs before the dialog closes, so the row is out of edit when the caller's modal loop
    // returns.
    CancelCardRow(DM7 ? DM7->TbGround : nullptr);
    QDialog::reject();
}
