/*
 * Builds the dialog where the user ticks which values of the current record are to be assigned to
 * the marked parcels, and starts that run. The constructor lays out the tabs and wires the
 * buttons; the widgets themselves hold the choice until SpeedButton2Click copies it into an
 * EditAllPolygons::Options and hands it to EditAllPolygons::Run. The database is not touched here
 * directly. Main has to be set by whoever creates the dialog, or the assign button does nothing.
 * The outcome of the run decides whether a count is reported and whether the dialog closes.
 */
#include "register/bulk/EditAll.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/Summaries.h"
#include "register/bulk/EditAllPolygons.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TEditAllPoligons::TEditAllPoligons(QWidget* parent) : QDialog(parent) {
    // keptWindow finds the dialog again by this name. With a different name here it would build a
    // new dialog on each call, and the earlier choices would be lost.
    setObjectName(QStringLiteral("EditAllPoligons"));
    setWindowTitle(u"Присвоить всем отмеченным участкам выбранные значения текущей записи"_s);
    setProperty("HelpContext", 1000);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The layout the next boxes go into: heading sets it and box reads it. The order of the calls
    // below therefore decides the grouping, and a box made before the first heading would go
    // through a null pointer.
    QVBoxLayout* group = nullptr;
    auto page = [this](const char* caption) {
        auto* w = new QWidget(PageControl1);
        // The page needs its layout at once, because heading adds its group box through
        // p->layout().
        new QVBoxLayout(w);
        PageControl1->addTab(w, QString::fromUtf8(caption));
        return w;
    };
    auto heading = [&](QWidget* p, const char* caption) {
        auto* g = new QGroupBox(QString::fromUtf8(caption), p);
        group = new QVBoxLayout(g);
        p->layout()->addWidget(g);
    };
    // Takes the member pointer by reference, so one call creates the box, stores it in its field
    // and places it. Adding it to the layout moves the box from the dialog to the group box, but
    // it stays a descendant of the dialog, which the search in SpeedButton1Click relies on.
    auto box = [&](QCheckBox*& b, const char* name, const char* caption) {
        b = new QCheckBox(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        group->addWidget(b);
    };
    QWidget* parcel = page("Участок");
    heading(parcel, "Расположение участка");
    box(CheckBox1, "CheckBox1", "Присвоение кадастрового номера");
    RadioButton1 = new QRadioButton(u"по номеру участка"_s, this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // Both radio buttons end up under the same group box, where Qt makes them exclusive by
    // default. Starting with this one checked means that ByOrder stays false until the user picks
    // the other.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(u"по порядку"_s, this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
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
    CheckBox52->setEnabled(false);
    heading(parcel, "Отображение");
    box(CheckBox57, "CheckBox57", "Округление площади при отображении в гектарах");
    box(CheckBox43, "CheckBox43", "Вывод площадей для совмещённых участков");
    QWidget* owner = page("Владелец");
    heading(owner, "Информация о владельце (пользователе)");
    box(CheckBox18, "CheckBox18", "Наименование владельца");
    box(CheckBox41, "CheckBox41", "Склонение фамилий");
    box(CheckBox61, "CheckBox61", "Фамилии без склонений");
    box(CheckBox58, "CheckBox58", "Право собственности (часть)");
    box(CheckBox9, "CheckBox9", "Функциональное назначение");
    box(CheckBox47, "CheckBox47", "Вид землепользователя");
    box(CheckBox36, "CheckBox36", "Гражданство");
    box(CheckBox40, "CheckBox40", "Вид документа подтверждающего личность");
    heading(owner, "Расположение владельца (пользователя)");
    box(CheckBox6, "CheckBox6", "Адрес владельца");
    box(CheckBox35, "CheckBox35", "Страна проживания");
    box(CheckBox48, "CheckBox48", "Адрес владельца (область, район, совет, ...)");
    heading(owner, "Прочая информация");
    box(CheckBox7, "CheckBox7", "Дата выдачи сертификата");
    QWidget* docs = page("Документация");
    heading(docs, "Техническая документиация");
    box(CheckBox2, "CheckBox2", "Наименование");
    box(CheckBox59, "CheckBox59", "Тип технической документации");
    box(CheckBox45, "CheckBox45", "Исполнитель");
    box(CheckBox15, "CheckBox15", "Дата выполнения работ");
    QWidget* act = page("Госакт");
    heading(act, "Государственный акт");
    box(CheckBox3, "CheckBox3", "Форма государственного акта");
    box(CheckBox4, "CheckBox4", "Код КУАТУ");
    box(CheckBox10, "CheckBox10", "Орган заверивший госакт");
    box(CheckBox11, "CheckBox11", "Орган земельных ресурсов");
    heading(act, "Зарегистрировано в книге записей");
    box(CheckBox26, "CheckBox26", "Зарегистрировано в книге записей номер");
    box(CheckBox33, "CheckBox33", "Дата выдачи");
    box(CheckBox34, "CheckBox34", "Дата регистрации");
    QWidget* cardPage = page("Карточка");
    heading(cardPage, "Регистрация");
    box(CheckBox42, "CheckBox42", "Серия бланка регистрации");
    box(CheckBox29, "CheckBox29", "Дата заполнения");
    box(CheckBox30, "CheckBox30", "Дата сверки");
    box(CheckBox31, "CheckBox31", "Дата приёмки");
    box(CheckBox32, "CheckBox32", "Дата регистрации");
    box(CheckBox46, "CheckBox46", "Регистратор");
    box(CheckBox63, "CheckBox63",
        "Дополнительная правовая и кадастровая информация (ФИО, документ, код, адрес)");
    QWidget* lease = page("Договора аренды");
    heading(lease, "Договора аренды");
    box(CheckBox21, "CheckBox21", "Подсчёт суммы денежной оценки участка");
    group->addWidget(new QLabel(u"Коэффициент индексации"_s, this));
    Edit1 = new QLineEdit(QStringLiteral("1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    group->addWidget(Edit1);
    QWidget* plan = page("План");
    heading(plan, "План внутрихозяйственного устройства");
    box(CheckBox55, "CheckBox55", "Вид угодий по форме 6Зем");
    box(CheckBox56, "CheckBox56", "Вид целевого использования");

    // One of the three area boxes at a time; the soil-group box shares the
    // handler of the third.
    auto only = [this](QCheckBox* ticked, const QList<QCheckBox*>& others) {
        // The clicked signal comes from a user's click and not from setChecked, so clearing the
        // others does not set off their handlers in turn. With CheckBox12 ticked, a click on
        // CheckBox16 ticks 16 and clears 12; a second click on 16 unticks it and clears nothing,
        // so all the boxes may be empty.
        connect(ticked, &QCheckBox::clicked, this, [ticked, others] {
            if (ticked->isChecked())
                for (QCheckBox* o : others)
                    o->setChecked(false);
        });
    };
    only(CheckBox12, {CheckBox16, CheckBox17});
    only(CheckBox16, {CheckBox12, CheckBox17});
    only(CheckBox17, {CheckBox12, CheckBox16});
    only(CheckBox23, {CheckBox12, CheckBox16});

    SpeedButton1 = new QPushButton(u"Убрать все пометки"_s, this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(u"Присвоить"_s, this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = new QPushButton(u"Отменить"_s, this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton2Click(); }); });
    // Rejecting only hides the dialog. The ticks are not reset, so they are still there when
    // keptWindow brings the same object back.
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton3);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
}

// Finds the check boxes at any depth below the dialog, whichever tab they are on, so a box added
// in the constructor is covered without a change here. The radio buttons and the coefficient are
// not check boxes and keep their state.
void TEditAllPoligons::SpeedButton1Click() {
    for (QCheckBox* b : findChildren<QCheckBox*>())
        b->setChecked(false);
}

// Takes a snapshot of the choices, runs the assignment and reports on it. A tick takes effect only
// if it is copied here, so a new box needs a line in this list as well as one in the constructor
// and a field in Options.
void TEditAllPoligons::SpeedButton2Click() {
    // Main is null until the creator of the dialog sets it, and the call to Run below dereferences
    // it.
    if (!Main)
        return;
    EditAllPolygons::Options o;
    o.Number = CheckBox1->isChecked();
    // Reading the second radio button is enough, as the first is its opposite. The value is passed
    // on whether or not CheckBox1 is ticked.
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
    o.HolderName = CheckBox18->isChecked();
    o.FamilyDeclined = CheckBox41->isChecked();
    o.FamilyPlain = CheckBox61->isChecked();
    o.HolderPart = CheckBox58->isChecked();
    o.HolderUses = CheckBox9->isChecked();
    o.HolderKind = CheckBox47->isChecked();
    o.Citizenship = CheckBox36->isChecked();
    o.IdentityDoc = CheckBox40->isChecked();
    o.HolderAddress = CheckBox6->isChecked();
    o.Country = CheckBox35->isChecked();
    o.HolderPlace = CheckBox48->isChecked();
    o.CertDate = CheckBox7->isChecked();
    o.DocName = CheckBox2->isChecked();
    o.DocKind = CheckBox59->isChecked();
    o.DocPerformer = CheckBox45->isChecked();
    o.DocDate = CheckBox15->isChecked();
    o.ActForm = CheckBox3->isChecked();
    o.ActKuatu = CheckBox4->isChecked();
    o.ActCertifier = CheckBox10->isChecked();
    o.ActLandOffice = CheckBox11->isChecked();
    o.ActRegNumber = CheckBox26->isChecked();
    o.ActDateTake = CheckBox33->isChecked();
    o.ActDateReg = CheckBox34->isChecked();
    o.CardSeries = CheckBox42->isChecked();
    o.CardDateFill = CheckBox29->isChecked();
    o.CardDateEdit = CheckBox30->isChecked();
    o.CardDateInput = CheckBox31->isChecked();
    o.CardRegDate = CheckBox32->isChecked();
    o.CardRegistrar = CheckBox46->isChecked();
    o.CardLeaser = CheckBox63->isChecked();
    o.LeaseCost = CheckBox21->isChecked();
    // Handed over as typed: the edit field has no validator and nothing is converted here, so an
    // empty or non-numeric text reaches Run unchanged.
    o.Coefficient = Edit1->text();
    EditAllPolygons::Outcome outcome;
    int changed = 0;
    {
        // The inner block ends the life of this object before the message and accept() below. If
        // Run throws, the object is destroyed on the way out as well, and neither the count nor
        // accept() is reached, so the dialog stays open.
        GreedOnScreen screen;
        outcome = EditAllPolygons::Run(*Main, GreedGauges::instance(), o, &changed);
    }
    // A stopped run reports its count just like a finished one; for other outcomes nothing is
    // shown from here.
    if (outcome == EditAllPolygons::Outcome::Done || outcome == EditAllPolygons::Outcome::Stopped)
        Summaries::TellChanged(changed);
    // Stopped is the one outcome that leaves the dialog open, with its ticks in place, so that the
    // user can start again or cancel.
    if (outcome != EditAllPolygons::Outcome::Stopped)
        accept();
}
