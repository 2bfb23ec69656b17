/*
 * Builds the dialog for giving the current record's values to the marked parcels and starts the
 * run. The constructor lays out two tabs with small lambdas that must be called in order: a page,
 * then a heading on it, then the boxes under that heading. SpeedButton2Click reads the boxes into
 * an Options value and hands it to EditAllPolygons::Run, which does the data work. The command
 * runs inside the command guard, so an exception from Run skips the closing of the dialog.
 */
#include "register/EditAll.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/EditAllPolygons.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QString S(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

TEditAllPoligons::TEditAllPoligons(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EditAllPoligons"));
    setWindowTitle(S("Присвоить всем отмеченным участкам выбранные значения текущей записи"));
    setProperty("HelpContext", 1000);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The layout of the latest heading. The lambdas share it, so `box` and the radio buttons need
    // a `heading` call before them, or they would use a null pointer.
    QVBoxLayout* group = nullptr;
    auto page = [this](const char* caption) {
        auto* w = new QWidget(PageControl1);
        // Installs itself on the page, which is where `heading` later gets it through p->layout().
        new QVBoxLayout(w);
        PageControl1->addTab(w, S(caption));
        return w;
    };
    auto heading = [&](QWidget* p, const char* caption) {
        auto* g = new QGroupBox(S(caption), p);
        group = new QVBoxLayout(g);
        p->layout()->addWidget(g);
    };
    // Takes the member pointer by reference, so creating the box also fills the field that
    // SpeedButton2Click reads.
    auto box = [&](QCheckBox*& b, const char* name, const char* caption) {
        b = new QCheckBox(S(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        group->addWidget(b);
    };
    QWidget* parcel = page("Участок");
    heading(parcel, "Расположение участка");
    box(CheckBox1, "CheckBox1", "Присвоение кадастрового номера");
    RadioButton1 = new QRadioButton(S("по номеру участка"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(S("по порядку"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // Both buttons go into the same group box, and sharing a parent is what makes Qt treat them as
    // exclusive.
    group->addWidget(RadioButton1);
    group->addWidget(RadioButton2);
    box(CheckBox24, "CheckBox24", "Расположение участка (область, район, совет, ...)");
    box(CheckBox14, "CheckBox14", "Адрес земельного участка");
    box(CheckBox5, "CheckBox5", "Наименование объекта");
    heading(parcel, "Просчёт и формирование площади участка");
    box(CheckBox8, "CheckBox8", "Еденица измерения площади");
    box(CheckBox12, "CheckBox12", "Площадь участка = площади огорода");
    box(CheckBox16, "CheckBox16", "Площадь участка = площади сада");
    box(CheckBox17, "CheckBox17", "Площадь участка = площади сенокоса");
    box(CheckBox23, "CheckBox23", "Площадь угодий подставить из почвенной хар-ки");
    heading(parcel, "Система координат и параметры съёмки");
    box(CheckBox49, "CheckBox49", "Способ определения координат");
    box(CheckBox50, "CheckBox50", "Система координат");
    box(CheckBox51, "CheckBox51", "Параметры системы координат");
    box(CheckBox52, "CheckBox52", "Способ измерения");
    // The box is shown but cannot be ticked, and no option is read from it.
    CheckBox52->setEnabled(false);
    heading(parcel, "Отображение");
    box(CheckBox57, "CheckBox57", "Округление площади при отображении в гектарах");
    box(CheckBox43, "CheckBox43", "Вывод площадей для совмещённых участков");
    QWidget* plan = page("План");
    heading(plan, "План внутрихозяйственного устройства");
    box(CheckBox55, "CheckBox55", "Вид угодий по форме 6Зем");
    box(CheckBox56, "CheckBox56", "Вид целевого использования");

    // One of the three area boxes at a time; the soil-group box shares the
    // handler of the third.
    auto only = [this](QCheckBox* ticked, const QList<QCheckBox*>& others) {
        // The clicked signal comes from the user's action and not from setChecked, so clearing the
        // other boxes does not set off their handlers in turn. The list is captured by value
        // because the argument is gone after the constructor.
        connect(ticked, &QCheckBox::clicked, this, [ticked, others] {
            if (ticked->isChecked())
                for (QCheckBox* o : others)
                    o->setChecked(false);
        });
    };
    only(CheckBox12, {CheckBox16, CheckBox17});
    only(CheckBox16, {CheckBox12, CheckBox17});
    only(CheckBox17, {CheckBox12, CheckBox16});
    // Clears the first two area boxes but not CheckBox17. When both stay ticked, Run writes the
    // soil sums last, and they decide Area_Field.
    only(CheckBox23, {CheckBox12, CheckBox16});

    SpeedButton1 = new QPushButton(S("Убрать все пометки"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(S("Присвоить"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = new QPushButton(S("Отменить"), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    // The guard wraps the run because Run reports failures by throwing, and an exception must not
    // escape from a Qt slot.
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton2Click(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
}

void TEditAllPoligons::SpeedButton1Click() {
    // The search is recursive, so the boxes on both tabs are found although they sit inside group
    // boxes.
    for (QCheckBox* b : findChildren<QCheckBox*>())
        b->setChecked(false);
}

void TEditAllPoligons::SpeedButton2Click() {
    if (!Main)
        return;
    EditAllPolygons::Options o;
    o.Number = CheckBox1->isChecked();
    // Matters only together with Number; RadioButton1 needs no option of its own because false
    // means "по номеру участка".
    o.ByOrder = RadioButton2->isChecked();
    o.Location = CheckBox24->isChecked();
    o.Address = CheckBox14->isChecked();
    o.Name = CheckBox5->isChecked();
    o.AreaType = CheckBox8->isChecked();
    o.AreaGround = CheckBox12->isChecked();
    o.AreaGarden = CheckBox16->isChecked();
    o.AreaField = CheckBox17->isChecked();
    o.AreaFromSoil = CheckBox23->isChecked();
    o.CoordDefinition = CheckBox49->isChecked();
    o.CoordSystem = CheckBox50->isChecked();
    o.CoordParam = CheckBox51->isChecked();
    o.AreaRound = CheckBox57->isChecked();
    o.AreaShow = CheckBox43->isChecked();
    o.PlanLand = CheckBox55->isChecked();
    o.PlanUses = CheckBox56->isChecked();
    // Declared outside the inner block because the result is needed after `screen` has been
    // destroyed.
    EditAllPolygons::Outcome outcome;
    {
        // Lives just for the run and is destroyed before the dialog closes, also when Run throws.
        GreedOnScreen screen;
        outcome = EditAllPolygons::Run(*Main, GreedGauges::instance(), o);
    }
    // Only a stopped run leaves the dialog open with its ticks, so the user can change them or
    // start again.
    if (outcome != EditAllPolygons::Outcome::Stopped)
        accept();
}
