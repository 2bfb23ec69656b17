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

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
QPointer<TNewGround> g_card;
} // namespace

TNewGround* TNewGround::instance() {
    if (!g_card) {
        g_card = new TNewGround;
        // Bound to the valuation module's lists: it goes with them.
        QObject::connect(DM7, &QObject::destroyed, [] { delete g_card; });
    }
    return g_card;
}

TNewGround::TNewGround(QWidget* parent) : QDialog(parent) {
    setObjectName(S("NewGround"));
    setWindowTitle(S("Создание (корректирование) почвенной  характеристики участка"));
    Dataset* ds = EnsureDM7().TbGround;
    auto* layout = new QVBoxLayout(this);
    auto edit = [&](QFormLayout* form, const char* column, const char* label, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(column));
        e->setReadOnly(readOnly);
        bindEdit(e, ds, QString::fromLatin1(column));
        form->addRow(S(label), e);
        fields.insert(e->objectName(), e);
    };
    // The parcel, shown only: the card writes the soil group.
    auto* header = new QFormLayout;
    edit(header, "Address", "Адрес земельного участка", true);
    edit(header, "Area", "Площадь земельного участка", true);
    edit(header, "CostTax", "Денежная оценка участка", true);
    layout->addLayout(header);
    auto* form = new QFormLayout;
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(S("Name"));
    DBMemo1->setTabChangesFocus(true);
    bindMemo(DBMemo1, ds, S("Name"));
    form->addRow(S("Наименование агрогруппы"), DBMemo1);
    edit(form, "Agro", "Балл бонитета для агрогруппы", false);
    edit(form, "Kof", "Коэффициент для бонитета", false);
    edit(form, "S", "Площадь агрогруппы", false);
    edit(form, "Road", "Площадь проектных дорог", false);
    edit(form, "Cost", "Денежная оценка агрогруппы", false);
    layout->addLayout(form);
    auto* groups = new QHBoxLayout;
    RadioGroup1 = AddValueGroup(this, groups, S("Угодья"), "RadioGroup1",
                                {{S("пашня"), 7}, {S("пастбища"), 13}, {S("луга"), 14}, {S("сады"), 10}}, ds,
                                S("ID_TypeLand"));
    RadioGroup2 =
        AddValueGroup(this, groups, S("Тип агрогруппы"), "RadioGroup2",
                      {{S("контур"), 0}, {S("вырезка (площадь с минусом)"), 1}}, ds, S("ID_TypeArea"));
    layout->addLayout(groups);
    SpeedButton1 = new QPushButton(S("Сохранить"), this);
    SpeedButton1->setObjectName(S("SpeedButton1"));
    SpeedButton2 = new QPushButton(S("Отменить"), this);
    SpeedButton2->setObjectName(S("SpeedButton2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {SpeedButton1, SpeedButton2}) {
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
    ShowValueGroup(RadioGroup1, DM7->TbGround, S("ID_TypeLand"));
    ShowValueGroup(RadioGroup2, DM7->TbGround, S("ID_TypeArea"));
}

void TNewGround::FormShow() {
    DBMemo1->setFocus();
    if (Hint == S("Edit")) {
        setWindowTitle(S("Изменение параметров почвенной характеристики земельного участка"));
        CommandGuard::run([] {
            if (DM7->TbGround->state() == Dataset::State::Browse)
                DM7->TbGround->edit();
        });
    }
    showGroups();
}

void TNewGround::SpeedButton1Click() {
    if (QWidget* w = focusWidget()) {
        w->clearFocus();
        w->setFocus();
    }
    if (!CalcKofAgroLogic::SaveGround())
        return;
    Hint = S("Ok");
    accept();
}

void TNewGround::SpeedButton2Click() {
    Hint = S("Cancel");
    Dataset* ds = DM7->TbGround;
    if (ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert)
        ds->cancel();
    reject();
}
