// The register window's view commands (the parcel's views, the coordinate
// tools, the geodetic computation, the registration form), the small
// toolbars of its tabs and the items shown permanently disabled.
#include "register/main/FMainViews.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/CommandMap.h"
#include "register/main/FMain.h"
#include "register/printing/RegisterPrinting.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// The item runs the command; a command that opens windows of later steps
// names the links it goes through.
void connectItem(TMain& main, QAction* item, std::function<void()> command,
                 std::initializer_list<const LaterLinkBase*> links = {}) {
    if (!item)
        return;
    QObject::connect(item, &QAction::triggered, &main, [command] { CommandGuard::run(command); });
    LaterLinkBase::markItem(item, links);
}

// The menu of the title path ("Импорт/MS Excel"); a missing sub-menu is
// made at the end of its parent, a missing menu of the bar before "Расчёты".
QMenu* menuByPath(TMain& main, const QString& path) {
    QMenu* menu = nullptr;
    for (const QString& title : path.split(QLatin1Char('/'))) {
        const QList<QAction*> actions = menu ? menu->actions() : main.MainMenu->actions();
        QMenu* found = nullptr;
        QAction* calc = nullptr;
        for (QAction* a : actions) {
            if (a->menu() && a->menu()->title() == title)
                found = a->menu();
            if (a->menu() && a->menu()->title() == u"Расчёты"_s)
                calc = a;
        }
        if (!found) {
            if (menu) {
                found = menu->addMenu(title);
            } else {
                found = new QMenu(title, main.MainMenu);
                main.MainMenu->insertMenu(calc, found);
            }
        }
        menu = found;
    }
    return menu;
}

// Puts the item where the map says, with the map's caption and shortcut: a
// menu or pop-up item leaves any other menu; a toolbar button or window
// action leaves the menus.
void place(TMain& main, QAction* a, const CommandMap::MapItem& m) {
    a->setText(QString::fromUtf8(m.Caption));
    if (*m.Shortcut)
        a->setShortcut(QKeySequence(QString::fromLatin1(m.Shortcut)));
    const QString container = QString::fromUtf8(m.Container);
    QMenu* target = main.PopupMenu(container);
    if (!target)
        target = main.findChild<QMenu*>(container);
    if (!target && !container.isEmpty() && !container.startsWith(QLatin1String("ToolBar")))
        target = menuByPath(main, container);
    for (QObject* o : a->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o); menu && menu != target)
            menu->removeAction(a);
    if (target && !target->actions().contains(a))
        target->addAction(a);
    if (container.isEmpty() && !main.actions().contains(a))
        main.addAction(a);
}

// The map's item: the window's own, or one made where the map puts it.
QAction* mapItem(TMain& main, const CommandMap::MapItem& m) {
    const QString name = QString::fromLatin1(m.Item);
    if (QAction* a = main.Item(name))
        return a;
    QAction* a = main.AddCommand(QString(), name, QString::fromUtf8(m.Caption));
    place(main, a, m);
    return a;
}

const CommandMap::MapItem* mapEntry(const char* name) {
    for (const CommandMap::MapItem& m : CommandMap::Items())
        if (qstrcmp(m.Item, name) == 0)
            return &m;
    return nullptr;
}

QAction* item(TMain& main, const char* name) {
    const CommandMap::MapItem* m = mapEntry(name);
    return m ? mapItem(main, *m) : main.Item(QString::fromLatin1(name));
}

// Puts the item first in its menu (the views open the "План" and
// "Агрогруппы" menus).
void first(QAction* a) {
    for (QObject* o : a->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o)) {
            menu->removeAction(a);
            menu->insertAction(menu->actions().value(0), a);
        }
}
} // namespace

void ConnectViews(TMain& main) {
    // The views of the parcel.
    using CommandMap::ViewOf;
    for (const char* name : {"mShowPlan", "nShowPlan"})
        first(item(main, name));
    for (const char* name : {"mShowAgro", "nShowAgro"})
        first(item(main, name));
    const struct {
        const char* items[3];
        ViewOf view;
    } views[] = {
        {{"mShowPlan", "nShowPlan", "tbShowPlan"}, ViewOf::Plan},
        {{"mShowAgro", "nShowAgro", "tbShowAgro"}, ViewOf::Agro},
        {{"nPointShow", nullptr, nullptr}, ViewOf::Polygon},
        {{"ToolButton2", nullptr, nullptr}, ViewOf::Servitut},
        {{"ToolButton6", nullptr, nullptr}, ViewOf::Limination},
    };
    for (const auto& v : views) {
        const ViewOf view = v.view;
        for (const char* name : v.items)
            if (name)
                connectItem(main, item(main, name), [view] { CommandMap::MapView(view); },
                            {&CommandMap::MapView});
    }
    connectItem(main, item(main, "tbShowLease"), [] { CommandMap::ShowLease(); }, {&CommandMap::MapView});

    // Coordinate tools, geodesy and the registration form.
    using CommandMap::TransformOf;
    for (const char* name : {"mTransformPount", "nTransformPount"})
        connectItem(main, item(main, name), [] { CommandMap::TransformXY(TransformOf::ParcelVertices); },
                    {&CommandMap::TransformXY});
    connectItem(main, item(main, "nPlanTransform"), [] { CommandMap::TransformXY(TransformOf::PlanPoints); },
                {&CommandMap::TransformXY});
    connectItem(main, item(main, "nPlanToRound"), [] { CommandMap::PutToRound(); },
                {&CommandMap::PutToRound});
    for (const char* name : {"ToolButton4", "nImportPoint", "nImportPlan", "nImportAgro"})
        connectItem(main, item(main, name), [] { CommandMap::ImportPoints(); }, {&CommandMap::ImportPoints});
    connectItem(main, item(main, "tbGeodetic"), [] { CommandMap::Geodetic(); },
                {&CommandMap::ListProject, &CommandMap::CalcGeodetic});
    for (const char* name : {"TBRegistartion", "aRegistration"})
        connectItem(main, item(main, name), [] { CommandMap::Registration(); }, {&CommandMap::Registration});

    // The drawing editor from the vertex grid.
    QAction* n130 = item(main, "N130");
    first(n130);
    for (QAction* a : {n130, item(main, "ToolButton10")})
        connectItem(main, a, [] { CommandMap::OpenDrawingEditor(); }, {&CommandMap::DrawingEditor});

    // The plan's sheets from its tab.
    const std::pair<const char*, const char*> sheets[] = {
        {"ToolButton19", "Поконтурная ведомость вычисления площадей.frf"},
        {"ToolButton18", "Ведомость координат плана.frf"},
        {"ToolButton13", "Ведомость координат внутрихозяйственного устройства.frf"},
    };
    for (const auto& [name, file] : sheets) {
        const QString path = QString::fromUtf8(file);
        connectItem(main, item(main, name), [path] { RegisterPrinting::RunFixed(path); });
    }

    // The tabs' toolbars, above each tab's grids; commands not built yet are left out.
    for (const CommandMap::TabToolBar& t : CommandMap::TabToolBars()) {
        QWidget* page = nullptr;
        for (int i = 0; main.PageControl1 && i < main.PageControl1->count(); ++i)
            if (main.PageControl1->tabText(i) == QString::fromUtf8(t.Tab))
                page = main.PageControl1->widget(i);
        auto* layout = page ? qobject_cast<QBoxLayout*>(page->layout()) : nullptr;
        if (!layout)
            continue;
        auto* bar = new QToolBar(page);
        bar->setObjectName(QString::fromLatin1(t.Name));
        bar->setIconSize(QSize(16, 16));
        for (const CommandMap::MapItem& m : CommandMap::Items())
            if (qstrcmp(m.Container, t.Name) == 0)
                if (QAction* a = main.Item(QString::fromLatin1(m.Item))) {
                    a->setToolTip(QString::fromUtf8(m.Caption));
                    bar->addAction(a);
                }
        layout->insertWidget(0, bar);
    }

    // Every item where the map puts it; items without a command disabled.
    for (const CommandMap::MapItem& m : CommandMap::Items()) {
        QAction* a = m.Disabled ? mapItem(main, m) : main.Item(QString::fromLatin1(m.Item));
        if (!a)
            continue;
        place(main, a, m);
        if (m.Disabled)
            a->setEnabled(false);
    }
}
