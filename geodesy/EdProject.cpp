/*
 * Builds the card window for a project's calculation settings and keeps it in step with the card's
 * dataset. The menus and the angle button write through ProjectCard and then call refresh(), which
 * rereads the columns, so the boxes show what the dataset holds and not what was clicked. Handlers
 * run inside CommandGuard::run. One scale menu serves two settings, and scaleOf tells which of
 * them the next choice will change.
 */
#include "geodesy/EdProject.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>

namespace {
// A display box that is read-only and out of the focus order. Its text comes from refresh(), and
// its value is changed through the menu beside it.
QLineEdit* shown(QWidget* owner, const char* name) {
    auto* e = CardUi::readOnly(owner, name);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}
} // namespace

TNewProject::TNewProject(QWidget* parent) : TCardWindow(ProjectCard::Spec(), parent) {
    Dataset& ds = *logic.dataset();
    // Puts up to three widgets side by side under one label, skipping null ones.
    auto row = [this](const QString& label, QWidget* a, QWidget* b = nullptr, QWidget* c = nullptr) {
        auto* line = new QHBoxLayout;
        for (QWidget* w : {a, b, c})
            if (w)
                line->addWidget(w);
        m_form->addRow(label, line);
    };

    DBEdit1 = addNamedEdit(QStringLiteral("Наименование проекта"), QStringLiteral("DBEdit1"),
                           QStringLiteral("Name"), 250);
    DBText6 = new QLabel(this);
    DBText6->setObjectName(QStringLiteral("DBText6"));
    m_form->addRow(QStringLiteral("Дата создания"), DBText6);

    PSelectRound = new QMenu(this);
    PSelectRound->setObjectName(QStringLiteral("PSelectRound"));
    const QStringList rounds = ProjectCard::RoundItems();
    for (int i = 0; i < rounds.size(); ++i) {
        QAction* a = PSelectRound->addAction(rounds[i]);
        // The tooltip carries data: the handler passes its text to SetRound, so the first item
        // sends "0" and the third "2". Changing the tooltip or the order of RoundItems() changes
        // what is stored.
        a->setToolTip(QString::number(i));
        connect(a, &QAction::triggered, this, [this, a] {
            CommandGuard::run([this, a] {
                ProjectCard::SetRound(*logic.dataset(), a->toolTip());
                refresh();
            });
        });
    }
    // Each box is created before its popupButton() call, because the button's handler copies the
    // pointer and uses it to place the menu.
    Bevel1 = shown(this, "Bevel1");
    row(QStringLiteral("Округление координат "), Bevel1, popupButton("SpeedButton10", Bevel1, PSelectRound));

    Degree0 = new QRadioButton(QStringLiteral("00°00'00,0''"), this);
    Degree1 = new QRadioButton(QStringLiteral("0,00000°"), this);
    Degree0->setObjectName(QStringLiteral("DBRadioGroup1_0"));
    Degree1->setObjectName(QStringLiteral("DBRadioGroup1_1"));
    auto* degrees = new QButtonGroup(this);
    degrees->setObjectName(QStringLiteral("DBRadioGroup1"));
    // The button ids are the values stored in Degree, 0 for degrees, minutes and seconds and 1 for
    // decimal degrees, and refresh() relies on the same numbers.
    degrees->addButton(Degree0, 0);
    degrees->addButton(Degree1, 1);
    // idClicked comes from a user's click and not from setChecked(), so refresh() can set the
    // buttons without writing back to the dataset.
    connect(degrees, &QButtonGroup::idClicked, this, [this](int id) {
        CommandGuard::run([this, id] {
            Dataset& d = *logic.dataset();
            // Editing starts only from Browse. A row already being edited or inserted just takes
            // the new value along with its other pending changes.
            if (d.state() == Dataset::State::Browse)
                d.edit();
            d.fieldByName(QStringLiteral("Degree")).setAsInteger(id);
        });
    });
    row(QStringLiteral("Тип заполнения градусов"), Degree0, Degree1);

    PSelectMeter = choices("PSelectMeter", QStringLiteral("Lens"), ProjectCard::LensItems());
    Bevel2 = shown(this, "Bevel2");
    row(QStringLiteral("Измерение расстояний"), Bevel2, popupButton("SpeedButton3", Bevel2, PSelectMeter));
    PSelectDegree = choices("PSelectDegree", QStringLiteral("Algoritm"), ProjectCard::AlgoritmItems());
    Bevel3 = shown(this, "Bevel3");
    row(QStringLiteral("Измерение углов"), Bevel3, popupButton("SpeedButton4", Bevel3, PSelectDegree));

    DBEdit5 = addNamedEdit(QStringLiteral("Средняя ошибка измерения углов, сек"), QStringLiteral("DBEdit5"),
                           QStringLiteral("SError"));

    PSelectScale = new QMenu(this);
    PSelectScale->setObjectName(QStringLiteral("PSelectScale"));
    for (const QString& item : ProjectCard::ScaleItems()) {
        QAction* a = PSelectScale->addAction(item);
        connect(a, &QAction::triggered, this, [this, item] {
            CommandGuard::run([this, item] {
                // scaleOf is read when the item is chosen, not when the menu is built, which lets
                // both scale buttons share these actions.
                ProjectCard::SetScale(*logic.dataset(), scaleOf, item);
                refresh();
            });
        });
    }
    Bevel4 = shown(this, "Bevel4");
    SpeedButton6 = popupButton("SpeedButton6", Bevel4, PSelectScale);
    row(QStringLiteral("Средняя ошибка измерения длин 1:"), Bevel4, SpeedButton6);

    DBEdit6 = addNamedEdit(QStringLiteral("Средняя ошибка измерения линий, мм"), QStringLiteral("DBEdit6"),
                           QStringLiteral("K1"));
    // K1 is displayed but cannot be typed over in this window.
    DBEdit6->setEnabled(false);

    SpeedButton7 = new QToolButton(this);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    connect(SpeedButton7, &QToolButton::clicked, this, [this] {
        CommandGuard::run([this] {
            ProjectCard::ToggleHV(*logic.dataset());
            refresh();
        });
    });
    row(QStringLiteral("Вычисление"), SpeedButton7);

    PSelectType = choices("PSelectType", QStringLiteral("Type"), ProjectCard::TypeItems());
    Bevel6 = shown(this, "Bevel6");
    row(QStringLiteral("Способ съёмки"), Bevel6, popupButton("SpeedButton5", Bevel6, PSelectType));
    Bevel7 = shown(this, "Bevel7");
    // Opens the same menu as SpeedButton6, but under Bevel7.
    SpeedButton9 = popupButton("SpeedButton9", Bevel7, PSelectScale);
    row(QStringLiteral("Масштаб съёмки"), Bevel7, SpeedButton9);
    PopupMenu1 = choices("PopupMenu1", QStringLiteral("LenHeight"), ProjectCard::LenHeightItems());
    Bevel8 = shown(this, "Bevel8");
    row(QStringLiteral("Длина рейки"), Bevel8, popupButton("SpeedButton8", Bevel8, PopupMenu1));

    // The scale popup writes the setting of the button that opened it.
    connect(SpeedButton6, &QToolButton::released, this, [this] { scaleOf = ProjectCard::ScaleOf::MError; });
    // popupButton() connected its own handler first, so the menu opens before scaleOf is set. That
    // works because QMenu::popup() returns at once, and no item can be chosen until this handler
    // has run. A blocking exec() there would apply the choice to the previously used setting.
    connect(SpeedButton9, &QToolButton::released, this, [this] { scaleOf = ProjectCard::ScaleOf::Scale; });
    StatusBar1->showMessage(QStringLiteral("Расчёт и уравнивание нивелирных и теодолитных ходов"));
    (void)ds;
}

// Makes the "..." button that opens a menu under its box. The handler keeps plain pointers, so the
// box and the menu must live as long as the button; here all of them are children of this window.
QToolButton* TNewProject::popupButton(const char* name, QLineEdit* bevel, QMenu* menu) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    // Opens at the lower left corner of its box when released.
    connect(b, &QToolButton::released, this,
            [bevel, menu] { menu->popup(bevel->mapToGlobal(bevel->rect().bottomLeft())); });
    return b;
}

// Builds a menu whose items each store their choice in the given column. Disabled items stay
// visible but cannot be triggered.
QMenu* TNewProject::choices(const char* name, const QString& column,
                            const QList<ProjectCard::Choice>& items) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    for (const ProjectCard::Choice& c : items) {
        QAction* a = menu->addAction(c.text);
        a->setEnabled(c.enabled);
        // The choice is captured by value because callers pass temporary lists, which are gone
        // long before an item is clicked.
        connect(a, &QAction::triggered, this, [this, column, c] {
            CommandGuard::run([this, column, c] {
                ProjectCard::Choose(*logic.dataset(), column, c);
                refresh();
            });
        });
    }
    return menu;
}

// Rereads the current row into the labels, boxes and radio buttons without writing to the dataset.
// Handlers that change a value shown in a box must call it afterwards, as the boxes do not follow
// the dataset by themselves.
void TNewProject::refresh() {
    Dataset& ds = *logic.dataset();
    auto text = [&ds](const char* column) { return ds.fieldByName(QString::fromLatin1(column)).AsString(); };
    // Finds the text of the first enabled choice that matches the column. A choice with a null
    // value matches both null and 0, while a choice of 2 matches only a stored 2. A value that
    // belongs to a disabled choice or to none gives an empty box.
    auto choiceText = [&ds](const char* column, const QList<ProjectCard::Choice>& items) {
        const QVariant v = ds.fieldByName(QString::fromLatin1(column)).Value();
        for (const ProjectCard::Choice& c : items)
            if (c.enabled && (c.value.isNull() ? v.isNull() || v.toInt() == 0
                                               : !v.isNull() && v.toInt() == c.value.toInt()))
                return c.text;
        return QString();
    };
    DBText6->setText(
        ds.fieldByName(QStringLiteral("Date")).AsDateTime().date().toString(QStringLiteral("dd.MM.yyyy")));
    const int round = ds.fieldByName(QStringLiteral("Round")).AsInteger();
    // A stored 3 is shown as "3", while 0 or less shows the first entry of the rounding menu.
    Bevel1->setText(round > 0 ? QString::number(round) : ProjectCard::RoundItems().first());
    const int degree = ds.fieldByName(QStringLiteral("Degree")).AsInteger();
    // Any value other than 1 selects the first button, so one of the two is always checked.
    Degree0->setChecked(degree != 1);
    Degree1->setChecked(degree == 1);
    Bevel2->setText(choiceText("Lens", ProjectCard::LensItems()));
    Bevel3->setText(choiceText("Algoritm", ProjectCard::AlgoritmItems()));
    // The scale columns are shown as stored, with no lookup in the menu's list, so a value missing
    // from the menu still appears.
    Bevel4->setText(text("MError"));
    SpeedButton7->setText(ds.fieldByName(QStringLiteral("HV")).AsBoolean()
                              ? QStringLiteral("правых по ходу углов")
                              : QStringLiteral("левых по ходу углов"));
    Bevel6->setText(choiceText("Type", ProjectCard::TypeItems()));
    Bevel7->setText(text("Scale"));
    // Unlike the other columns filled through choices(), LenHeight shows its stored value and not
    // the text of the chosen item.
    Bevel8->setText(text("LenHeight"));
}
