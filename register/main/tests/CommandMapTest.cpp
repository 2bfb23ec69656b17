// The register window's command map: every item where the map puts it, with
// its caption and shortcut, connected to a command or shown disabled; the
// view commands and the windows they reach by name.
#include "register/CommandMap.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportEngine.h"
#include "register/DetailCommands.h"
#include "register/main/FMain.h"
#include "register/tests/RegisterFixture.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTableView>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
// Whether anything listens to the object's signal.
struct Receivers : QObject {
    // QObject::receivers is protected. Naming it through the derived class gives a pointer to a
    // member of QObject itself, which can then be called on an object of any QObject class.
    static int of(QObject* o, const char* signal) { return (o->*(&Receivers::receivers))(signal); }
};

// Items whose commands belong to subsystems not built yet: import and
// export of outside formats, and the plan and soil-group tab buttons of the
// area computations.
const QSet<QString> kInert = {
    "N148",
    "mImportPoint",
    "IcsDatTxt1",
    "AutoCADDxf1",
    "MapinfoMifMid1",
    "ArcGISShp1",
    "N23",
    "DigitalDmf1",
    "nImportFromMisto",
    "mImportFromVLM5",
    "ArcInfo1",
    "ArcGISShp2",
    "xt1",
    "PrismTransform1",
    "DBFc1",
    "N68",
    "Expertise1",
    "N70",
    "N122",
    "In42",
    "DxfAutoCAD1",
    "Art1",
    "MifMidMapinfo1",
    "N154",
    "N155",
    "N156",
    "N157",
    "N158",
    "N1",
    "tbPlanCalc",
    "ToolButton24",
    "ToolButton23",
};

// Follows a path of menu titles from the menu bar down: "A/B" finds the menu A in the bar, then B
// among the actions of A. Titles must match exactly, and the first one missing gives null.
QMenu* menuByPath(TMain& main, const QString& path) {
    QMenu* menu = nullptr;
    for (const QString& title : path.split('/')) {
        // Starts empty at each level, so a title missing there cannot pass with the menu found one
        // level above.
        QMenu* found = nullptr;
        for (QAction* a : menu ? menu->actions() : main.MainMenu->actions())
            if (a->menu() && a->menu()->title() == title)
                found = a->menu();
        if (!found)
            return nullptr;
        menu = found;
    }
    return menu;
}

// The order of the lookups decides what a container name means: empty is the window's own actions,
// then a registered pop-up, a menu or toolbar by object name, and last a path of menu titles. A
// name that fits none gives an empty list, so the caller's contains check fails.
QList<QAction*> containerActions(TMain& main, const QString& container) {
    if (container.isEmpty())
        return main.actions();
    if (QMenu* popup = main.PopupMenu(container))
        return popup->actions();
    if (auto* popup = main.findChild<QMenu*>(container))
        return popup->actions();
    if (auto* bar = main.findChild<QToolBar*>(container))
        return bar->actions();
    QMenu* menu = menuByPath(main, container);
    return menu ? menu->actions() : QList<QAction*>();
}

// Records each window a view command opens as "window:mode", the mode as
// the window's Hint spells it.
struct Shown {
    QStringList calls;
    QString projectAnswer;
    // Puts recording functions into the CommandMap hooks in place of real windows, so a test can
    // compare plain strings. The functions capture this, so the object must stay where it is while
    // they are set.
    Shown() {
        using namespace CommandMap;
        MapView = [this](ViewOf view) {
            // Indexed by the enumerator's number, so the order of these names has to follow the
            // order of ViewOf.
            static const char* const modes[] = {"Plan", "Agro", "Servitut", "Limination", "Lease", "Polygon"};
            calls << QStringLiteral("MapView:") + QString::fromLatin1(modes[int(view)]);
        };
        TransformXY = [this](TransformOf of) {
            calls << (of == TransformOf::ParcelVertices ? QStringLiteral("TransformXY:5")
                                                        : QStringLiteral("TransformXY:20"));
        };
        PutToRound = [this] { calls << QStringLiteral("PutToRound:Plan"); };
        ImportPoints = [this] { calls << QStringLiteral("ImportPoints:"); };
        CalcGeodetic = [this] { calls << QStringLiteral("CalcGeodetic:"); };
        Registration = [this] { calls << QStringLiteral("Registration:"); };
        // Answers true only for "Ok"; the initial empty answer therefore counts as a refusal.
        ListProject = [this] {
            calls << QStringLiteral("ListProject:New");
            return projectAnswer == QLatin1String("Ok");
        };
    }
    // The hooks outlive this object and hold its address, so each one is cleared here; a command
    // triggered later would otherwise write into a destroyed list.
    ~Shown() {
        using namespace CommandMap;
        MapView = nullptr;
        TransformXY = nullptr;
        PutToRound = nullptr;
        ImportPoints = nullptr;
        CalcGeodetic = nullptr;
        Registration = nullptr;
        ListProject = nullptr;
    }
    // Hands over the calls and leaves the list empty, so each comparison sees only what happened
    // since the one before.
    QStringList take() { return std::exchange(calls, {}); }
};
} // namespace

// Checks the built window against the command map item by item: name, caption, shortcut,
// container, and either a disabled state or a connected command. It looks only at the wiring and
// triggers nothing.
TEST(GuiCommandMap, EveryItemWhereTheMapPutsIt) {
    RegisterDb db(DbKind::SQLite);
    db.addParcel("1111111111:11:111:1111", 0);
    db.start();
    TMain main;
    QSet<QString> windowWide;
    for (const CommandMap::MapItem& m : CommandMap::Items()) {
        const QString name = QString::fromLatin1(m.Item);
        SCOPED_TRACE(name.toStdString());
        QAction* a = main.Item(name);
        // Skipped before the null check, so an inert item may be absent from the window
        // altogether.
        if (kInert.contains(name))
            continue;
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->objectName(), name);
        EXPECT_EQ(a->text(), QString::fromUtf8(m.Caption));
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(m.Shortcut)));
        const QString container = QString::fromUtf8(m.Container);
        // Finding the action by name does not show where it sits; this check proves that the
        // container named in the map really holds it.
        EXPECT_TRUE(containerActions(main, container).contains(a)) << m.Container;
        // An item marked as disabled needs no listener, while for the others an action with
        // nothing connected to triggered is an error even if it looks right.
        if (m.Disabled)
            EXPECT_FALSE(a->isEnabled());
        else
            EXPECT_GT(Receivers::of(a, SIGNAL(triggered(bool))), 0);
        // Shortcuts of the menus, toolbars and window actions are the window's own.
        if (*m.Shortcut && !main.PopupMenu(container)) {
            // Qt treats a shortcut shared by two enabled actions of one window as ambiguous and
            // triggers neither. Pop-up menus are left out of this check, so a pop-up item may
            // repeat a key of the main menu.
            EXPECT_FALSE(windowWide.contains(QString::fromLatin1(m.Shortcut)));
            windowWide.insert(QString::fromLatin1(m.Shortcut));
        }
    }
    // Double clicks that are commands.
    for (const char* grid :
         {"DBGridObject", "DBGridUser", "DBGridPoint", "DBGridPlan", "DBGridAgro", "DBGridServitut",
          "DBGridLimination", "DBGridLease", "DBGridMortgage", "DBGridPlanPoint", "DBGridAgroPoint",
          "DBGridGoaskt", "DBGridRegCard", "DBGridUserDoc", "DBGridPrivilege"}) {
        SCOPED_TRACE(grid);
        QTableView* view = main.Grid(QString::fromLatin1(grid));
        ASSERT_NE(view, nullptr);
        // Counts listeners only: the grid must have something connected to its double click, but
        // which command that is stays unchecked.
        EXPECT_GT(Receivers::of(view, SIGNAL(doubleClicked(QModelIndex))), 0);
    }
}

// Triggers the view commands and compares the windows they ask for with the recorded strings, on
// two parcels of which only the second has a lease at first.
VLM_BOTH_BACKENDS(GuiCommandMap, ViewsReachTheirWindows, DbKind kind) {
    RegisterDb db(kind);
    const int parcel = db.addParcel("1111111111:11:111:1111", 0);
    const int leased = db.addParcel("2222222222:22:222:2222", 0);
    db.build.lease({.ID_Lease = 7, .LeaserName = "Орендар", .Parcels = {leased}});
    db.start();
    TMain main;
    Shown shown;
    ScriptedPrompt prompt;
    TDM1& dm = db.dm();
    ASSERT_TRUE(dm.QbObject->locate("ID_Object", parcel));

    // A null call means that the command must open nothing: tbShowLease is triggered here while
    // the parcel without a lease is current.
    const struct {
        const char* item;
        const char* call;
    } views[] = {
        {"mShowPlan", "MapView:Plan"},
        {"nShowPlan", "MapView:Plan"},
        {"tbShowPlan", "MapView:Plan"},
        {"mShowAgro", "MapView:Agro"},
        {"nShowAgro", "MapView:Agro"},
        {"tbShowAgro", "MapView:Agro"},
        {"nPointShow", "MapView:Polygon"}, // the current contour
        {"ToolButton2", "MapView:Servitut"},
        {"ToolButton6", "MapView:Limination"},
        {"mTransformPount", "TransformXY:5"},
        {"nTransformPount", "TransformXY:5"},
        {"nPlanTransform", "TransformXY:20"},
        {"nPlanToRound", "PutToRound:Plan"},
        {"ToolButton4", "ImportPoints:"},
        {"nImportPoint", "ImportPoints:"},
        {"nImportPlan", "ImportPoints:"},
        {"nImportAgro", "ImportPoints:"},
        {"TBRegistartion", "Registration:"},
        {"aRegistration", "Registration:"},
        {"tbShowLease", nullptr}, // no lease on this parcel
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.item);
        // The coordinate tools follow the right to edit points, which this login may lack.
        main.Item(v.item)->setEnabled(true);
        // QAction ignores trigger while it is disabled, so without the enabling above a missing
        // right would look like a command that opens nothing.
        main.Item(v.item)->trigger();
        EXPECT_EQ(shown.take(), v.call ? QStringList{v.call} : QStringList());
    }
    // The same command that stayed silent in the table opens the lease view once the leased parcel
    // is current, so the earlier silence came from the parcel and not from a dead button.
    ASSERT_TRUE(dm.QbObject->locate("ID_Object", leased));
    main.Item("tbShowLease")->trigger();
    EXPECT_EQ(shown.take(), QStringList{"MapView:Lease"});
    // A lease written since the lease register was read shows all the same.
    db.build.lease({.ID_Lease = 8, .LeaserName = "Інший орендар", .Parcels = {parcel}});
    ASSERT_TRUE(dm.QbObject->locate("ID_Object", parcel));
    // Only the parcel's own lease list is read again. The test leaves the lease register as it
    // was, so the command has to cope with lease 8 being newer than that register's rows.
    dm.QiLease->refresh();
    main.Item("tbShowLease")->trigger();
    EXPECT_EQ(shown.take(), QStringList{"MapView:Lease"});

    // The computation only after the project list's "Ok".
    shown.projectAnswer = "Cancel";
    // A refused project list must end the command: the list is recorded and CalcGeodetic is not.
    main.Item("tbGeodetic")->trigger();
    EXPECT_EQ(shown.take(), QStringList{"ListProject:New"});
    shown.projectAnswer = "Ok";
    main.Item("tbGeodetic")->trigger();
    // The order matters as well as the content: the list is asked first and the computation
    // follows its answer.
    EXPECT_EQ(shown.take(), (QStringList{"ListProject:New", "CalcGeodetic:"}));

    // The drawing editor with no scale chosen.
    for (const char* name : {"N130", "ToolButton10", "mVlmDraw"}) {
        SCOPED_TRACE(name);
        // Set to another value before each trigger, so the "0" checked afterwards can only come
        // from that command and not from the one before it.
        StartData().CurrentScale = "500";
        main.Item(name)->trigger();
        EXPECT_EQ(StartData().CurrentScale, "0");
    }

    // The plan tab's sheets run their templates.
    QStringList files;
    // The hook gets the report engine in place of a display, and only the template's file name is
    // kept, without its folder. It captures files by reference, so it is taken off again before
    // that list goes out of scope.
    ReportRunner().SetShowReport([&files](ReportEngine& e) { files << QFileInfo(e.fileName()).fileName(); });
    for (const char* name : {"ToolButton19", "ToolButton18", "ToolButton13"})
        main.Item(name)->trigger();
    ReportRunner().SetShowReport(nullptr);
    // The names are compared in the order of the triggers: ToolButton19 gives the first,
    // ToolButton18 the second and ToolButton13 the third. A button that runs no report, or runs
    // one twice, changes the list's length and fails too.
    EXPECT_EQ(files,
              (QStringList{"Поконтурная ведомость вычисления площадей.frf", "Ведомость координат плана.frf",
                           "Ведомость координат внутрихозяйственного устройства.frf"}));
}
