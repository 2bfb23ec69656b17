// The drawing editor's polygon commands in its window: the pick-operations
// menu PMenuTbPick behind the drop-down tool button NPick, whose current item
// is the command chosen last, and the coordinate cross-check (F10).
#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "drawing/CrossCheck.h"
#include "drawing/DrawingLinks.h"
#include "drawing/FDrawVlm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

// Fills the menu, then the button that stands for it, then the items of the menu bar. The lookups
// here and in the callbacks go by object name, so the names in the table, in the enabling code and
// in the button's data must stay the same. A renamed item would make the unchecked findChild calls
// return null.
void TDrawVlm::buildPolygonMenu() {
    QMenu* menu = findChild<QMenu*>(QStringLiteral("PMenuTbPick"));
    // An existing menu of this name is filled further, so pointers already held to it stay valid;
    // one is created only when the window has none.
    if (!menu) {
        menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("PMenuTbPick"));
    }
    PolygonCommands& p = Polygons;
    struct Item {
        const char* name;
        const char* caption;
        void (PolygonCommands::*run)();
    };
    // Each row ties an object name and caption to a member function of PolygonCommands. The lambda
    // copies the member pointer because the row belongs to a temporary list that is gone after the
    // loop, while p refers to the window's own member, which lives as long as the actions do.
    for (const Item& i :
         {Item{"nSecant", "Разрезание", &PolygonCommands::nSecantClick},
          Item{"nSecantPolygon", "Разрезание участка линией", &PolygonCommands::nSecantPolygonClick},
          Item{"nSplit", "Слияние", &PolygonCommands::nSplitClick},
          Item{"nSubtract", "Вырезание", &PolygonCommands::nSubtractClick},
          Item{"NPickDirection", "Изменить направление", &PolygonCommands::NPickDirectionClick},
          Item{"NPickBufferForPoint", "Буфферной зоны для точек", &PolygonCommands::NPickBufferForPointClick},
          Item{"NPickBufferForLine", "Буфферной зоны для линий", &PolygonCommands::NPickBufferForLineClick},
          Item{"NPickBufferForPoly", "Буфферной зоны для полигонов",
               &PolygonCommands::NPickBufferForPolyClick},
          Item{"NPickIntersect", "Рассчитать точки пересечения", &PolygonCommands::NPickIntersectClick},
          Item{"nPointsOnLine", "Вычисление точек на линии", &PolygonCommands::nPointsOnLineClick}})
        action(
            i.name, QString::fromUtf8(i.caption), [&p, run = i.run] { (p.*run)(); }, {}, menu);

    // Merge, subtraction and the cut need two objects, the cut by a line one.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        // Counted anew at each opening, as the selection changes in between. With one object only
        // nSecantPolygon of these four is enabled, with two or more only the other three, and with
        // none all four are off. The remaining items are not touched here.
        const qsizetype n = Doc.Selection.Items.size();
        for (const char* name : {"nSecant", "nSplit", "nSubtract"})
            findChild<QAction*>(QString::fromLatin1(name))->setEnabled(n > 1);
        findChild<QAction*>(QStringLiteral("nSecantPolygon"))->setEnabled(n == 1);
    });

    // NPick runs the command chosen last and drops the menu down.
    QAction* pick = action("NPick", QStringLiteral("Изменить направление"), [this] {
        // The command's name is read at the moment of the click, so the button follows later
        // changes of its data. A name that matches no action does nothing.
        const QString item = findChild<QAction*>(QStringLiteral("NPick"))->data().toString();
        if (QAction* a = findChild<QAction*>(item))
            a->trigger();
    });
    // The starting data names the same command as the caption given above; the two must agree
    // until a command is chosen.
    pick->setData(QStringLiteral("NPickDirection"));
    pick->setMenu(menu);
    // Takes the object name of a menu item and moves both data and caption to it, so the button
    // shows what its next click will run. An unknown name leaves the button as it was.
    Polygons.SetPickItem = [this](const QString& item) {
        QAction* npick = findChild<QAction*>(QStringLiteral("NPick"));
        if (QAction* chosen = findChild<QAction*>(item)) {
            npick->setData(item);
            npick->setText(chosen->text());
        }
    };
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar2"))) {
        bar->addAction(pick);
        // The toolbar has a widget for the action only once the action is added. MenuButtonPopup
        // splits the button: its face triggers the action and its arrow opens the menu.
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(pick)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }

    // The cross-check goes into the menu "Участок", the calculations into
    // "Вычисления", where the window has them.
    auto barMenu = [this](const QString& title) -> QMenu* {
        // Titles are compared as whole raw strings, so a mnemonic mark or another wording in the
        // bar prevents the match, and the result is then null.
        for (QAction* a : menuBar()->actions())
            if (a->menu() && a->text() == title)
                return a->menu();
        return nullptr;
    };
    // Both menus are looked up once, here, so the bar must already have them when this method
    // runs.
    QMenu* parcel = barMenu(QStringLiteral("Участок"));
    QMenu* calculations = barMenu(QStringLiteral("Вычисления"));
    QAction* line = action(
        "N10", QStringLiteral("Секущей линии"), [this] { Polygons.CutBySecantLine(); }, {}, calculations);
    LaterLinkBase::markItem(line, {&DrawingLinks::ListPoint, &DrawingLinks::CalcLine});
    QAction* buffer = action(
        "N186", QStringLiteral("Буферной зоны"), [this] { Polygons.BuildBufferZone(); }, {}, calculations);
    LaterLinkBase::markItem(buffer, {&DrawingLinks::ListPoint, &DrawingLinks::CalcBuffer});
    action(
        "N193", QStringLiteral("Контроль координат участка, плана и агрогрупп"),
        [this] {
            // The object must exist for the whole check; it is destroyed when the lambda ends,
            // also by an exception.
            GreedOnScreen screen;
            CrossCheck::CheckParcelCoordinates(Doc, GreedGauges::instance());
        },
        QKeySequence(Qt::Key_F10), parcel);
}
