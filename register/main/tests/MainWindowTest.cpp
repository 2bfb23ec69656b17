// The register window on an offscreen screen: layout, query panel, panels
// following moves, settings kept by the main frame, close.
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"
#include "platform/system/IniFile.h"
#include "register/main/FMain.h"
#include "register/tests/MainWindowFixture.h"
#include "register/tests/RegisterFixture.h"
#include "shell/FStart.h"
#include "shell/ShellHost.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {
struct Window : ActiveMainWindow {
    QString text(const char* name) const {
        auto* e = main->findChild<QLineEdit*>(QString::fromLatin1(name));
        return e ? e->text() : QStringLiteral("<none>");
    }
};

TEST(GuiMainWindow, LayoutQueryPanelAndSorts) {
    RegisterDb db(DbKind::SQLite, QList<int>{50, 51, 21});
    db.addParcel("2", 0, "б");
    db.addParcel("1", 1, "а");
    db.start();
    Window w;
    TMain& m = *w.main;
    EXPECT_EQ(m.windowTitle(), " Земельные участки");
    QStringList tabs;
    for (int i = 0; i < m.PageControl1->count(); ++i)
        tabs << m.PageControl1->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Участок", "Владелец", "Координаты", "План", "Недвижимость", "Агрогруппы",
                                 "Дополнительно", "Госакт", "Документы", "Сервитуты", "Ограничения", "Аренда",
                                 "Залог", "Льготы"}));
    for (const char* grid :
         {"DBGridObject",    "DBGridUser",      "DBGrid2",          "DBGridCertificat", "DBGridPoint",
          "DBGridVector",    "DBGridPlan",      "DBGridPlanPoint",  "DBGridBuilding",   "DBGridAgro",
          "DBGridAgroPoint", "DBGridTechDoc",   "DBGridGoaskt",     "DBGridRegCard",    "DBGridUserDoc",
          "DBGridServitut",  "DBGridServPoint", "DBGridLimination", "DBGridLimPoint",   "DBGridLease",
          "DBGridMortgage",  "DBGridPrivilege"})
        EXPECT_NE(m.findChild<QTableView*>(grid), nullptr) << grid;
    EXPECT_EQ(m.DBGridObject->model()->headerData(2, Qt::Horizontal).toString(), "Кадастровый номер");
    EXPECT_TRUE(m.sbSortIKN->isChecked());
    EXPECT_FALSE(m.sbTableQuery->isEnabled());
    EXPECT_TRUE(m.Panel15->isVisible());
    EXPECT_EQ(m.MemoSQLEdit->toPlainText(), db.dm().ParcelSqlText());
    // Activated on its first opening: the totals show once counted.
    m.WaitForTotals();
    EXPECT_EQ(m.StatusPanel[3]->text(), "Итого участков: 2");
    EXPECT_EQ(m.DBNavigator->dataset(), db.dm().QbObject);
    // Right 21: the listed grids edit in place, the others never.
    EXPECT_NE(m.DBGridObject->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_NE(m.Grid("DBGridPrivilege")->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(m.Grid("DBGridPoint")->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(m.Grid("DBGridTechDoc")->editTriggers(), QAbstractItemView::NoEditTriggers);

    // A sort button rebuilds the query; the typed filter and Enter too.
    m.sbSortAddress->click();
    EXPECT_EQ(m.MemoSQLEdit->toPlainText(), "Select * \nFrom OBJECT \nOrder By Address");
    EXPECT_EQ(columnOf(*db.dm().QbObject, "IKN"), QStringList({"1", "2"}));
    QTest::keyClicks(m.EditSQLEdit, "2");
    QTest::keyClick(m.EditSQLEdit, Qt::Key_Return);
    EXPECT_EQ(m.MemoSQLEdit->toPlainText(),
              "Select * \nFrom OBJECT \nWhere IKN Like '2%' \nOrder By Address");
    EXPECT_EQ(columnOf(*db.dm().QbObject, "IKN"), QStringList({"2"}));
    EXPECT_EQ(m.EditSQLText(), "2");

    // The query panel's text runs as typed; a refused one leaves the query as it was.
    m.MemoSQLEdit->setPlainText("Select * From Object Where IKN = '1'");
    m.sbTableActive->click();
    EXPECT_EQ(columnOf(*db.dm().QbObject, "IKN"), QStringList({"1"}));
    {
        ScriptedPrompt prompt;
        prompt.expect("допускается только выборка");
        m.MemoSQLEdit->setPlainText("Delete From Object");
        m.sbTableActive->click();
        EXPECT_EQ(prompt.pending(), 0);
    }
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 2);
    EXPECT_EQ(columnOf(*db.dm().QbObject, "IKN"), QStringList({"1"}));
}

// The parcel list keeps the widths of its columns when its query runs
// again ("Открыть базу данных") and when an import reads the register anew.
TEST(GuiMainWindow, ColumnWidthsStayAfterTheListIsReadAgain) {
    RegisterDb db(DbKind::SQLite, QList<int>{50, 51, 21});
    db.addParcel("1", 0, "а");
    db.addParcel("2", 0, "б");
    db.start();
    Window w;
    TMain& m = *w.main;
    QTableView* grid = m.DBGridObject;
    grid->setColumnWidth(4, 143); // as the user drags it
    const int columns = grid->model()->columnCount();
    ASSERT_EQ(columns, 5);
    QList<int> before;
    for (int c = 0; c < columns; ++c)
        before << grid->columnWidth(c);
    EXPECT_EQ(before[3], 217);
    EXPECT_EQ(before[4], 143);
    auto widths = [&] {
        QList<int> now;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            now << grid->columnWidth(c);
        return now;
    };
    m.sbTableActive->click();
    EXPECT_EQ(widths(), before);
    DM2->ReopenRegistryData();
    EXPECT_EQ(widths(), before);
    // A query that fails and one that runs again leave them too.
    {
        ScriptedPrompt prompt;
        prompt.expect("допускается только выборка");
        m.MemoSQLEdit->setPlainText("Delete From Object");
        m.sbTableActive->click();
    }
    m.MemoSQLEdit->setPlainText("Select * From Object Where IKN = '1'");
    m.sbTableActive->click();
    EXPECT_EQ(columnOf(*db.dm().QbObject, "IKN"), QStringList({"1"}));
    EXPECT_EQ(widths(), before);
}

// What the window shows reads as the user's words: captions rather than
// column names, mark columns titled with the symbols their cells show,
// whole cadastral numbers, toolbar pictures with the captions as tips.
TEST(GuiMainWindow, CaptionsMarksAndWidthsReadAsTheCellsDo) {
    RegisterDb db(DbKind::SQLite, QList<int>{50, 51, 21});
    db.addParcel("3220884000:01:001:0001", 0, "а");
    db.start();
    Window w;
    TMain& m = *w.main;
    for (QLabel* l : m.findChildren<QLabel*>())
        EXPECT_FALSE(l->text().contains(QRegularExpression("^[A-Za-z]+_[A-Za-z]+$")))
            << l->text().toStdString();
    QWidget* parcelTab = m.PageControl1->widget(0);
    QStringList labels;
    for (QLabel* l : parcelTab->findChildren<QLabel*>())
        labels << l->text();
    for (const char* caption : {"Общее пользование: площадь", "огород", "сад", "сенокос", "застройка"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;

    const auto title = [&](const char* grid, int column) {
        return m.Grid(QString::fromLatin1(grid))->model()->headerData(column, Qt::Horizontal).toString();
    };
    EXPECT_EQ(title("DBGridObject", 0), "☑");
    EXPECT_EQ(title("DBGridObject", 1), "✔");
    EXPECT_EQ(title("DBGridPoint", 0), "☒");
    for (const char* grid : {"DBGridPlanPoint", "DBGridAgroPoint", "DBGridServPoint", "DBGridLimPoint"}) {
        EXPECT_EQ(title(grid, 0), "☒") << grid;
        EXPECT_EQ(title(grid, 1), "№ п/п") << grid;
        EXPECT_EQ(title(grid, 6), "Выч. L") << grid;
    }
    const QFontMetrics fm = m.DBGridObject->fontMetrics();
    EXPECT_GT(m.DBGridObject->columnWidth(2), fm.horizontalAdvance("3220884000:01:001:0001"));
    EXPECT_GT(m.Grid("DBGridPlan")->columnWidth(0), fm.horizontalAdvance("3220884000:01:001:0001"));

    for (QAction* a : m.ToolBar6->actions()) {
        if (a->isSeparator() || qobject_cast<QWidgetAction*>(a))
            continue;
        EXPECT_FALSE(a->toolTip().isEmpty()) << a->objectName().toStdString();
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    }
}

TEST(GuiMainWindow, PanelsFollowMovesMadeElsewhereAndRecalculation) {
    RegisterDb db(DbKind::SQLite);
    db.build.ownership({.ID_TypeOwner = 901, .Name = "фіз"});
    const int person = db.build.person({.Family = "Коваль"});
    const int a = db.addParcel("A", 0);
    const int b = db.addParcel("B", 0);
    db.addHolder(b, 901, person);
    db.addContour(b, {{5000, 7000}, {5020, 7000}, {5020, 7020}, {5000, 7020}, {5000, 7000}});
    db.start();
    Window w;
    TMain& m = *w.main;
    w.openTab("Владелец");
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", a));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.text("edUserName"), "");
    // Another window moves the parcel query.
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", b));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.text("edUserName"), "Коваль");
    w.openTab("Координаты");
    EXPECT_EQ(m.TabControlPolygon->count(), 1);
    EXPECT_EQ(m.TabControlPolygon->tabText(0), "Полигон 1");
    MainData().RecalcContours();
    EXPECT_EQ(m.TabControlPolygon->tabText(0), "400,00");
    EXPECT_EQ(w.text("QbObject_Area"), "400,00");
    w.openTab("Владелец");
    // Nothing refreshes while PanelsOn is off.
    m.PanelsOn = false;
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", a));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.text("edUserName"), "Коваль");
    m.PanelsOn = true;
    db.dm().QbObject->locate("ID_Object", b);
    db.dm().QbObject->locate("ID_Object", a);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.text("edUserName"), "");
}

// Stepping through the list reads the panels and the list's details once,
// for the parcel the list settles on: the steps themselves read nothing, and
// what follows reads each detail once (as with the panels off) and runs what
// one refresh runs, however many steps came before it. A command that reads
// the panels or a detail settles them first.
TEST(GuiMainWindow, PanelsRefreshOncePerSettledPosition) {
    RegisterDb db(DbKind::SQLite);
    db.build.ownership({.ID_TypeOwner = 901, .Name = "фіз"});
    QList<int> parcels;
    for (int i = 0; i < 12; ++i) {
        parcels << db.addParcel(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), 0);
        const QString name = QStringLiteral("Власник %1").arg(i);
        db.build.holder({.ID_Object = parcels.last(),
                         .ID_TypeOwner = 901,
                         .ID_People = db.build.person({.Family = name}),
                         .NameUser = name,
                         .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    }
    db.start();
    Window w;
    TMain& m = *w.main;
    w.openTab("Владелец");
    Dataset& list = *db.dm().QbObject;
    const QSqlDatabase conn = DbConnection::current().database();

    // Statements of `steps` steps forward from the first parcel, then of the
    // events that follow.
    struct Counts {
        quint64 steps = 0, settle = 0;
    };
    const auto walk = [&](int steps, Counts& c) {
        ASSERT_TRUE(list.locate("ID_Object", parcels.first()));
        QCoreApplication::processEvents();
        ASSERT_TRUE(SqlStatementCounter::start(conn));
        for (int i = 0; i < steps; ++i)
            list.next();
        c.steps = SqlStatementCounter::count(conn);
        QCoreApplication::processEvents();
        c.settle = SqlStatementCounter::count(conn) - c.steps;
        SqlStatementCounter::stop(conn);
    };
    // One refresh made directly, on the last parcel.
    const auto oneRefresh = [&] {
        SqlStatementCounter::start(conn);
        m.RefreshParcelPanels();
        const quint64 n = SqlStatementCounter::count(conn);
        SqlStatementCounter::stop(conn);
        return n;
    };

    Counts one, ten, oneOff, tenOff;
    walk(1, one);
    EXPECT_EQ(w.text("edUserName"), "Власник 1");
    const quint64 refreshOne = oneRefresh();
    walk(10, ten);
    EXPECT_EQ(w.text("edUserName"), "Власник 10");
    const quint64 refreshTen = oneRefresh();
    EXPECT_GT(refreshOne, 0u);
    EXPECT_EQ(one.steps, 0u);
    EXPECT_EQ(ten.steps, 0u);
    m.PanelsOn = false;
    walk(1, oneOff);
    walk(10, tenOff);
    m.PanelsOn = true;
    EXPECT_EQ(tenOff.steps, 0u);
    EXPECT_GT(tenOff.settle, 0u);
    EXPECT_EQ(tenOff.settle, oneOff.settle);
    EXPECT_EQ(one.settle, oneOff.settle + refreshOne);
    EXPECT_EQ(ten.settle, tenOff.settle + refreshTen);

    // Until the events run, the panels show the parcel the steps started from.
    ASSERT_TRUE(list.locate("ID_Object", parcels.first()));
    QCoreApplication::processEvents();
    list.next();
    list.next();
    EXPECT_EQ(w.text("edUserName"), "Власник 0");
    auto* holders = qobject_cast<DatasetModel*>(m.DBGridUser->model());
    ASSERT_NE(holders, nullptr);
    const int nameColumn = holders->columnOfField("NameUser");
    ASSERT_GE(nameColumn, 0);
    EXPECT_EQ(holders->index(0, nameColumn).data().toString(), "Власник 0");
    QCoreApplication::processEvents();
    EXPECT_EQ(w.text("edUserName"), "Власник 2");
    EXPECT_EQ(holders->index(0, nameColumn).data().toString(), "Власник 2");
    // A command reading a detail meanwhile reads the parcel's rows.
    list.next();
    EXPECT_EQ(db.dm().TbUser->fieldByName("NameUser").AsString(), "Власник 3");
    EXPECT_EQ(holders->index(0, nameColumn).data().toString(), "Власник 3");
    list.prior();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.text("edUserName"), "Власник 2");

    // A refresh still waiting runs when a command settles the panels, and
    // only then; settled, nothing waits any more.
    list.prior();
    EXPECT_EQ(m.PanelTexts["edUserName"], "Власник 2");
    CurrentMain().SettlePanels();
    EXPECT_EQ(m.PanelTexts["edUserName"], "Власник 1");
    ASSERT_TRUE(SqlStatementCounter::start(conn));
    CurrentMain().SettlePanels();
    QCoreApplication::processEvents();
    EXPECT_EQ(SqlStatementCounter::count(conn), 0u);
    SqlStatementCounter::stop(conn);
}

// While the register is active, a step with the events running (a key
// press) reads only what the list, the holders' grid and the shown tab show;
// a tab opened shows the current parcel's rows and texts, and a command
// reading a hidden tab's rows reads the current parcel's.
TEST(GuiMainWindow, HiddenTabsFollowWhenOpened) {
    RegisterDb db(DbKind::SQLite);
    db.build.ownership({.ID_TypeOwner = 901, .Name = "фіз"});
    QList<int> parcels;
    for (int i = 0; i < 6; ++i) {
        parcels << db.addParcel(QStringLiteral("P%1").arg(i), 0);
        db.addHolder(parcels.last(), 901, db.build.person({.Family = QStringLiteral("Власник %1").arg(i)}));
        // Odd parcels have two contours, even ones one.
        for (int k = 0; k <= i % 2; ++k) {
            const double x = 5000 + 100 * k;
            db.addContour(parcels.last(), {{x, 7000}, {x + 20, 7000}, {x + 20, 7020}, {x, 7020}, {x, 7000}});
        }
    }
    db.start();
    Window w;
    TMain& m = *w.main;
    Dataset& list = *db.dm().QbObject;
    const QSqlDatabase conn = DbConnection::current().database();
    const auto stepsWithEvents = [&](int steps) {
        EXPECT_TRUE(SqlStatementCounter::start(conn));
        for (int i = 0; i < steps; ++i) {
            list.next();
            QCoreApplication::processEvents();
        }
        const quint64 n = SqlStatementCounter::count(conn);
        SqlStatementCounter::stop(conn);
        return n;
    };
    ASSERT_TRUE(list.locate("ID_Object", parcels.first()));
    QCoreApplication::processEvents();
    const quint64 onFirstTab = stepsWithEvents(4);
    EXPECT_LE(onFirstTab, 4u * 5);
    // The hidden tabs' rows are read when asked for: a command reading the
    // contours gets the current parcel's.
    EXPECT_EQ(db.dm().TbPolygon->recordCount(), 1);
    // Opened, the holder's tab shows the current parcel's holder.
    w.openTab("Владелец");
    EXPECT_EQ(w.text("edUserName"), "Власник 4");
    // Opened, the contours' tab shows the current parcel's contours and
    // points, and follows the steps while it is shown.
    w.openTab("Координаты");
    EXPECT_EQ(m.TabControlPolygon->count(), 1);
    auto* points = qobject_cast<DatasetModel*>(m.Grid(QStringLiteral("DBGridPoint"))->model());
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->rowCount(), 5);
    EXPECT_GT(stepsWithEvents(1), onFirstTab / 4);
    EXPECT_EQ(m.TabControlPolygon->count(), 2);
    EXPECT_EQ(points->rowCount(), 5);
    w.openTab("Участок");
    list.prior();
    QCoreApplication::processEvents();
    w.openTab("Координаты");
    EXPECT_EQ(m.TabControlPolygon->count(), 1);
}

TEST(GuiMainWindow, PopupDeleteItemsAndNavigatorRebinding) {
    RegisterDb db(DbKind::SQLite, QList<int>{22});
    const int p = db.addParcel("A", 0);
    db.addHolder(p);
    db.start();
    Window w;
    TMain& m = *w.main;
    QMenu* menu = m.PopupMenu("pMenuObject");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    EXPECT_FALSE(m.Item("nObjectDel")->isEnabled()); // no right 21
    EXPECT_EQ(m.DBGridObject->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(m.DBGridUser->editTriggers(), QAbstractItemView::NoEditTriggers);
    m.FormActivate();
    EXPECT_FALSE(m.Item("tbRecordDel")->isEnabled());
    m.DBGridUser->setFocus();
    QCoreApplication::processEvents();
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(m.DBGridUser, &in);
    EXPECT_EQ(m.DBNavigator->dataset(), db.dm().TbUser);
    EXPECT_TRUE(m.Item("tbRecordEdit")->isEnabled());
    EXPECT_FALSE(m.Item("tbRecordDel")->isEnabled());
    EXPECT_FALSE(m.Item("mUserDel")->isEnabled());
}

// The main frame keeps the panel sizes, the filter, the parcel and the query
// text at its close; the next window reads them back.
TEST(GuiMainWindow, SettingsRoundTripThroughTheMainFrame) {
    // The frame reads the parcel query through the links the program's host
    // makes. The host goes after the data modules, which unlink through it:
    // a link left behind would point at a freed dataset.
    ShellHost::install();
    struct HostGuard {
        ~HostGuard() { SetModuleHost(nullptr); }
    } hostGuard;
    RegisterDb db(DbKind::SQLite);
    db.addParcel("1", 0);
    const int b = db.addParcel("2", 0);
    db.start();
    Settings::Reset();
    ScriptedModalRunner modal;
    Start = new TStart;
    RegisterMainWindow();
    Start->wObjectClick();
    auto* m = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    ASSERT_NE(m, nullptr);
    m->EditSQLEdit->setText("2");
    m->EditSQL = "2";
    m->EditSQLEnter();
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", b));
    const int users = m->PanelUsersHeight(), right = m->PanelRightWidth();
    {
        ScriptedPrompt prompt;
        prompt.expect("выйти из программы", MbOk);
        ASSERT_TRUE(Start->FormClose());
    }
    delete Start;
    Start = nullptr;
    ShellLinks::SetWindowFactory(RegisterWindowKind::Main, nullptr);
    const IniFile ini(Settings::FileName());
    EXPECT_EQ(ini.ReadInteger("Интерфейс", "Ширина панели пользователей", 0), users);
    EXPECT_EQ(ini.ReadInteger("Интерфейс", "Ширина правой панели", 0), right);
    EXPECT_EQ(ini.ReadString("Интерфейс", "Код КУАТУ", ""), "2");
    EXPECT_EQ(ini.ReadInteger("Интерфейс", "Код участка", 0), b);
    QFile sql(QDir(StartData().StartPath).filePath("Object.Sql"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(sql.readAll()),
              "Select * \nFrom OBJECT \nWhere IKN Like '2%' \nOrder By IKN");

    db.dm().QbObject->first();
    Settings::Reset();
    Window w;
    EXPECT_EQ(w.main->EditSQLText(), "2");
    EXPECT_EQ(db.dm().QbObject->fieldByName("ID_Object").AsInteger(), b);
}

TEST(GuiMainWindow, ClosingDeletesTheTemporaryFiles) {
    RegisterDb db(DbKind::SQLite);
    db.start();
    Window w;
    const QString f = db.m.env.path("copy.bmp");
    {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    MainData().TempFiles << f;
    w.sub->close();
    EXPECT_FALSE(QFile::exists(f));
    EXPECT_EQ(MainData().TempFiles, QStringList({f}));
}
} // namespace

namespace {
// The program ends by freeing the data modules before the main frame and its windows.
TEST(GuiMainWindow, DataModulesFreedBeforeTheWindow) {
    std::unique_ptr<Window> w;
    {
        RegisterDb db(DbKind::SQLite);
        db.addParcel("A", 0);
        db.start();
        w = std::make_unique<Window>();
        ASSERT_TRUE(db.dm().QbObject->locate("IKN", "A"));
    }
    EXPECT_EQ(DM1, nullptr);
    w.reset();
}
} // namespace
