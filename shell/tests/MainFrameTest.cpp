/*
 * Tests the main frame: its menus and toolbar, the opening of register windows, the parcel that
 * follows from one window to the next, and what is saved on exit. Frame supplies the global Start
 * with scripted prompts and modal windows. WindowFactories and DatasetScope, where a test declares
 * them, put fakes in place of the register windows and datasets. A test triggers the frame's
 * actions and then reads the fakes, the files and the registry. Settings, cursors and services are
 * shared by the whole process, so they are put back after use.
 */
#include "ShellFakes.h"

#include "common/ScreenCursors.h"
#include "platform/VlmError.h"
#include "platform/system/IniFile.h"
#include "platform/system/Registry.h"
#include "shell/FInfo.h"
#include "shell/FStart.h"
#include "shell/Help.h"
#include "shell/Settings.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
// A file that cannot be opened reads as empty.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A main frame for one test, with the environment it writes to.
struct Frame {
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    Frame() {
        Settings::Reset();
        // Created in the body, after the environment and both scripts exist, because building the
        // frame may already read files or show a message.
        Start = new TStart;
    }
    ~Frame() {
        // Deleted here, before the members go, so the frame can still use the environment while it
        // is destroyed.
        delete Start;
        Settings::Reset();
        // Loaded cursors outlive the frame; clearing them lets the next test start with none.
        ScreenCursors::clear();
    }
};

// The texts in menu order without separators; with tips set, the tool tips, by which the toolbar's
// buttons are compared.
QStringList actionTexts(const QList<QAction*>& actions, bool tips = false) {
    QStringList r;
    for (QAction* a : actions)
        if (!a->isSeparator())
            r << (tips ? a->toolTip() : a->text());
    return r;
}

// One dataset record as field names and values.
QVariantMap row(std::initializer_list<std::pair<const char*, QVariant>> values) {
    QVariantMap m;
    for (const auto& [k, v] : values)
        m.insert(QString::fromLatin1(k), v);
    return m;
}
} // namespace

TEST(GuiStart, MenusAndToolbarCarryTheirCaptions) {
    Frame f;
    EXPECT_EQ(Start->windowTitle(), QStringLiteral("Velmora v.6.0.3.5 QZ"));
    EXPECT_EQ(actionTexts(Start->menuBar()->actions()), QStringList({"База", "Просмотр", "Окна", "Помощь"}));
    EXPECT_EQ(actionTexts(Start->mBase->actions()),
              QStringList({"Создать", "Открыть", "Повторно открыть", "Сохранить", "Закрыть", "Выход"}));
    // The file items carry no command and say so by being disabled; "Выход" works.
    QStringList enabled;
    // Collects the enabled items instead of testing them one by one, so a command enabled by
    // mistake shows up by its caption.
    for (QAction* a : Start->mBase->actions())
        if (!a->isSeparator() && a->isEnabled())
            enabled << a->text();
    EXPECT_EQ(enabled, QStringList({"Выход"}));
    EXPECT_TRUE(Start->mView->actions().isEmpty());
    EXPECT_EQ(actionTexts(Start->mWindows->actions()),
              QStringList({"Заказы", "Сертификаты", "Земельные участки", "Недвижимость",
                           "Техническая документация", "Государственные акты", "Договора аренды",
                           "Книги регистрации", "Регистрационные карточки", "Карта", "Каскад", "Мозаика",
                           "Вертикально", "Горизонтально"}));
    EXPECT_EQ(actionTexts(Start->mHelp->actions()), QStringList({"Помощь", "О программе"}));
    EXPECT_EQ(Start->nHelp->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(Start->ToolBar1->windowTitle(), QStringLiteral("Основная"));
    EXPECT_EQ(actionTexts(Start->ToolBar1->actions(), true),
              QStringList({"База данных", "Обновление баз данных", "Заказы", "Земельные участки",
                           "Недвижимость", "Государственные акты", "Регистрационные карточки", "Карта",
                           "Формирование общего запроса информации из реестров"}));
    // The register reaches the items by name to apply the login's rights.
    EXPECT_EQ(ShellLinks::MainFrameItem("wOrder"), Start->wOrder);
    EXPECT_EQ(ShellLinks::MainFrameItem("tbMap"), Start->tbMap);
    // An unknown name gives null, so a caller has to test the result.
    EXPECT_EQ(ShellLinks::MainFrameItem("nothing"), nullptr);
    EXPECT_TRUE(f.prompt.shown().isEmpty());
}

TEST(GuiStart, ItemsAreTheFramesEvenWhenARegisterHasItemsOfTheSameName) {
    Frame f;
    WindowFactories windows;
    Start->wObjectClick();
    // A second action called wOrder now exists, in the register window; the lookup must still
    // return the frame's own.
    auto* own = new QAction(windows.main);
    own->setObjectName("wOrder");
    windows.main->addAction(own);
    EXPECT_EQ(ShellLinks::MainFrameItem("wOrder"), Start->wOrder);
}

TEST(GuiStart, CreationLoadsTheShippedSymbolsAndCursors) {
    Frame f;
    EXPECT_GT(Start->Symbols.Symbols.size(), 0);
    // Each number is checked for presence, not for the picture it carries.
    for (int n : {10, 11, 12, 16, 20, 21, 22, 23, 30, 31, 32, 33, 40})
        EXPECT_TRUE(ScreenCursors::has(n)) << n;
    EXPECT_FALSE(Start->HelpFile.contains('\\'));
    EXPECT_TRUE(Start->HelpFile.endsWith("help/index.html"));
    // The cast matters: a base part may lie at another address than the whole object, so the
    // pointers are compared as the same type.
    EXPECT_EQ(&StartData(), static_cast<TStartData*>(Start));
}

TEST(GuiStart, MissingSymbolsAndCursorsAreReportedOnceAndStartUpGoesOn) {
    QTemporaryDir noResources;
    // Points the resource search at an empty folder. It must be set before the environment and the
    // frame are built.
    qputenv("VLM_RESOURCES", noResources.path().toUtf8());
    {
        TestEnv env;
        ScriptedPrompt prompt;
        // Cursors left by an earlier test would hide that none were loaded here.
        ScreenCursors::clear();
        prompt.expect(QStringLiteral("Отутствует файл ") + env.path("Symbols.glb") +
                      QStringLiteral(" с шаблонами графических примитивов"));
        // A local frame instead of the Frame fixture, whose constructor would build the window
        // before the message could be scripted.
        TStart frame;
        EXPECT_TRUE(frame.Symbols.Symbols.isEmpty());
        EXPECT_FALSE(ScreenCursors::has(10));
        // A second report of the same file would be listed here, which is how "once" is checked.
        EXPECT_TRUE(prompt.unexpected().isEmpty());
        EXPECT_EQ(prompt.pending(), 0);
    }
    // Unset after the inner block, when the frame and its environment are gone, so later tests
    // find the resources again.
    qunsetenv("VLM_RESOURCES");
}

namespace {
// One register window and where it names its parcel. list is the dataset the window shows; keySet
// and keyField hold the parcel's key; textSet and textField hold the cadastral text used when the
// key is not found. An empty textSet means that the window has no such text.
struct SyncCase {
    RegisterWindowKind active;
    // A pointer to a member and not an action, because each run creates a new frame.
    QAction* TStart::*open; // the item that made it active
    QString list, keySet, keyField, textSet, textField;
};
} // namespace

// Opens each window from the parcel register, then another window from it, and expects the parcel
// register to stand on the parcel which the first window named. Eight windows run by key and seven
// by text, fifteen runs in all.
TEST(GuiStart, OpeningAWindowMovesTheParcelToTheActiveWindowsParcel) {
    namespace D = ShellLinks::Ds;
    using K = RegisterWindowKind;
    const SyncCase cases[] = {
        {K::Order, &TStart::wOrder, D::QbOrder, D::TbOrderLnk, "ID_Code", D::QbOrder, "ID_IKN"},
        {K::Certificat, &TStart::wCertificate, D::TbCertUser, D::TbCertUser, "ID_Object", "", ""},
        {K::Building, &TStart::wBuilding, D::QbBuilding, D::QbBuilding, "ID_Object", D::QbBuilding, "ID_IKN"},
        {K::TechDoc, &TStart::wTechDoc, D::QbTechDoc, D::TbTechDocLnk, "ID_Object", D::QbTechDoc, "ID_Kuatu"},
        {K::Gosakt, &TStart::wGosAkt, D::QbGosAkt, D::TbGosAktLnk, "ID_Object", D::QbGosAkt, "ID_Kuatu"},
        {K::Lease, &TStart::wLease, D::QbLease, D::TbLeasePoly, "ID_Object", D::QbLease, "ID_Kuatu"},
        {K::BookReg, &TStart::wBookReg, D::TbBookRec, D::TbBookLnk, "ID_Object", D::TbBookRec, "ID_Kuatu"},
        {K::RegCard, &TStart::wRegCard, D::QbRegCard, D::TbRegCardLnk, "ID_Object", D::QbRegCard, "IKN"},
    };
    // by key, then by the cadastral text when the key finds nothing
    for (const bool byText : {false, true}) {
        for (const SyncCase& c : cases) {
            // The certificate window has no cadastral text, so it takes part in the first pass
            // alone.
            if (byText && c.textSet.isEmpty())
                continue;
            SCOPED_TRACE(QStringLiteral("window %1 by %2")
                             .arg(int(c.active))
                             .arg(byText ? "text" : "key")
                             .toStdString());
            Frame f;
            WindowFactories windows;
            DatasetScope sets;
            // Three parcels with the first current. The one looked for is the last, so neither
            // staying put nor moving one record on can pass for a match.
            FakeDataset& parcel = sets.add(D::QbObject, {row({{"ID_Object", 1}, {"IKN", "A-1"}}),
                                                         row({{"ID_Object", 2}, {"IKN", "B-2"}}),
                                                         row({{"ID_Object", 3}, {"IKN", "C-3"}})});
            // The active window's current record names parcel 3.
            QVariantMap values = row({{"x", 0}});
            // No parcel has the key 99, which forces the search by text.
            values.insert(c.keyField, byText ? 99 : 3);
            // Lower case against the stored "C-3" shows that the text is matched without regard to
            // case. In the key pass the text is empty, so the key has to do the work.
            if (!c.textField.isEmpty())
                values.insert(c.textField, byText ? "c-3" : "");
            // Where the key lies in a separate link dataset, that gets the same record; the
            // certificate and building windows use one dataset for both and need no second.
            if (!sets.add(c.list, {values}).rows.isEmpty() && c.keySet != c.list)
                sets.add(c.keySet, {values});

            // The parcel register is opened first, so that it is the active window when the tested
            // one opens.
            Start->wObjectClick();
            (Start->*c.open)->trigger();
            ASSERT_EQ(Start->ActiveKind(), c.active);
            EXPECT_EQ(parcel.current, 0); // opening it synchronised from the parcel register: no move

            // Now open another register window from it.
            QAction* next = c.active == K::Gosakt ? Start->wRegCard : Start->wGosAkt;
            // The state act window cannot be opened from itself, so its case goes on to the
            // registration card; the others go on to the state act. The parcel moves from the
            // first record to the third.
            next->trigger();
            EXPECT_EQ(parcel.FieldValue("ID_Object").toInt(), 3);
            const QString item = next == Start->wGosAkt ? "wGosAkt" : "wRegCard";
            ASSERT_NE(windows.main, nullptr);
            // The parcel register is also told the name of the item that was chosen.
            EXPECT_EQ(windows.main->clicked.last(), item);
            // The frame's own panel has to follow the move as well.
            EXPECT_EQ(Start->LabelIKN->text(), "C-3");
            EXPECT_TRUE(f.prompt.shown().isEmpty());
        }
    }
}

// Walks through the cases in which the parcel must stay where it is, with one real move in between
// to show that the data would allow it.
TEST(GuiStart, TheActiveWindowsItemEmptyListsAndTheMapMoveNothing) {
    namespace D = ShellLinks::Ds;
    Frame f;
    WindowFactories windows;
    DatasetScope sets;
    FakeDataset& parcel =
        sets.add(D::QbObject, {row({{"ID_Object", 1}, {"IKN", "A"}}), row({{"ID_Object", 2}, {"IKN", "B"}})});
    // Kept by reference, because the list is emptied further down. The parcel's key is not here
    // but in the link dataset added next.
    FakeDataset& cards = sets.add(D::QbRegCard, {row({{"IKN", "B"}})});
    sets.add(D::TbRegCardLnk, {row({{"ID_Object", 2}})});

    Start->wObjectClick();
    Start->wRegCard->trigger();
    ASSERT_EQ(Start->ActiveKind(), RegisterWindowKind::RegCard);
    // Counts taken before the repeated triggers; unchanged counts show that not even a search was
    // tried.
    const int clicks = int(windows.main->clicked.size());
    const int locates = parcel.locates;

    // The window that is already active: nothing at all.
    Start->wRegCard->trigger();
    Start->tbRegCard->trigger();
    EXPECT_EQ(parcel.current, 0);
    EXPECT_EQ(parcel.locates, locates);
    EXPECT_EQ(windows.main->clicked.size(), clicks);

    // The map is created and shown without synchronising.
    Start->tbMap->trigger();
    EXPECT_EQ(Start->ActiveKind(), RegisterWindowKind::Plotvue);
    EXPECT_EQ(parcel.current, 0);
    Start->wMap->trigger(); // shown again even though it is active
    // Triggered twice, created once: the second trigger shows the existing map again.
    EXPECT_EQ(windows.created.count(RegisterWindowKind::Plotvue), 1);
    // The map, unlike the register windows, is not reported to the parcel register.
    EXPECT_EQ(windows.main->clicked.size(), clicks);

    // With the map active there is no register window to follow.
    Start->wRegCard->trigger();
    EXPECT_EQ(parcel.current, 0);
    // From the card: it names parcel 2.
    Start->wGosAkt->trigger();
    // Index 1 is the record with ID_Object 2.
    EXPECT_EQ(parcel.current, 1);
    EXPECT_EQ(windows.main->clicked.last(), "wGosAkt");

    // A register window whose list is empty moves nothing.
    Start->wRegCard->trigger();
    // Set back to the first record, so that an unwanted move to parcel 2 would be seen.
    parcel.current = 0;
    // The link dataset still names parcel 2; the empty list alone must be enough to stop the move.
    cards.rows.clear();
    Start->wOrder->trigger();
    EXPECT_EQ(parcel.current, 0);
    EXPECT_EQ(windows.main->clicked.last(), "wOrder");

    // Windows are created once and closing one only minimises it.
    QWidget* gosakt = Start->RegisterWindow(RegisterWindowKind::Gosakt);
    // The window sits inside an MDI frame, and that is what a user closes.
    auto* sub = qobject_cast<QMdiSubWindow*>(gosakt->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->close();
    // The same pointer comes back, so whoever holds the window can go on using it after a close.
    EXPECT_EQ(Start->RegisterWindow(RegisterWindowKind::Gosakt), gosakt);
    EXPECT_TRUE(sub->isMinimized());
    // Goes to another window first, because the item of the window that is already active does
    // nothing.
    Start->wOrder->trigger();
    Start->wGosAkt->trigger();
    EXPECT_EQ(windows.created.count(RegisterWindowKind::Gosakt), 1);
    // Choosing its item brings the minimised window back.
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_TRUE(f.prompt.shown().isEmpty());
}

// With no WindowFactories there is nothing that could create a window. Every item is triggered,
// and neither a subwindow nor a message may result.
TEST(GuiStart, WindowsThatDoNotExistYetLeaveTheItemsInert) {
    Frame f;
    for (QAction* a : Start->mWindows->actions())
        a->trigger();
    for (QAction* a : Start->ToolBar1->actions())
        a->trigger(); // no reopen, inquiry or report connected: nothing happens
    EXPECT_TRUE(Start->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(f.prompt.shown().isEmpty());
    EXPECT_TRUE(f.modal.shown().isEmpty());
}

TEST(GuiStart, FirstShowOpensTheParcelRegisterThenTheInformationWindow) {
    Frame f;
    WindowFactories windows;
    // The script closes the information window at once; otherwise the first show would wait for a
    // user.
    f.modal.expect("Info", [](QDialog*) { return int(QDialog::Rejected); });
    Start->show();
    // Lets work queued by the first show run before the result is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(windows.created, QVector<RegisterWindowKind>({RegisterWindowKind::Main}));
    EXPECT_EQ(Start->ActiveKind(), RegisterWindowKind::Main);
    EXPECT_EQ(f.modal.shown(), QStringList({"Info"}));
    // Only once.
    Start->hide();
    Start->show();
    QCoreApplication::processEvents();
    // Scripted after the second show, so that it serves the menu command. Had that show opened the
    // window as well, the list below would hold more than two entries.
    f.modal.expect("Info", [](QDialog*) { return int(QDialog::Rejected); });
    Start->mInfo->trigger(); // from the menu: the same window again
    EXPECT_EQ(f.modal.shown(), QStringList({"Info", "Info"}));
    EXPECT_EQ(windows.created.size(), 1);
}

namespace {
// The keys and values of the file's "Интерфейс" section, the one in which the exit saves the
// window state.
QMap<QString, QString> interfaceKeys(const QString& file) {
    IniFile ini(file);
    QMap<QString, QString> r;
    for (const QString& k : ini.ReadSection("Интерфейс"))
        r.insert(k, ini.ReadString("Интерфейс", k, QString()));
    return r;
}
} // namespace

// Refusing the question must leave the frame open and the folder untouched.
TEST(GuiStart, CancelledExitKeepsRunningAndWritesNothing) {
    Frame f;
    WindowFactories windows;
    DatasetScope sets;
    // An open parcel dataset with a query is what a confirmed exit would save, so the unchanged
    // file list means something.
    sets.add(ShellLinks::Ds::QbObject, {row({{"ID_Object", 5}})}).sql = "Select * From Object";
    Start->wObjectClick();
    const QStringList filesBefore = f.env.allFiles();
    f.prompt.expect("Вы уверены, что хотите выйти из программы ?", MbCancel);
    EXPECT_FALSE(Start->close());
    EXPECT_EQ(f.env.allFiles(), filesBefore);
    EXPECT_FALSE(QFile::exists(f.env.path("VLM.INI")));
    EXPECT_TRUE(f.prompt.unexpected().isEmpty());
}

// Runs the exit with everything open and with nearly everything missing. Each saved key depends on
// its own dataset or window, and whatever else stands in the file, the folder or the registry must
// survive.
TEST(GuiStart, ExitWritesTheWindowStateWhoseConditionsHoldAndNothingElse) {
    namespace D = ShellLinks::Ds;
    // The flags say which datasets are open and which windows exist; keys is the complete list the
    // exit may write for that state, not just a part of it.
    struct Case {
        const char* what;
        bool usersOpen, buildingsOpen, ownersOpen, registerExists, buildingWindowExists;
        QStringList keys;
    };
    // In the second case the parcel and the owner are still saved although no window exists,
    // because their datasets are open.
    const Case cases[] = {
        {"everything there",
         true,
         true,
         true,
         true,
         true,
         {"Код владельца", "Код участка", "Ширина панели пользователей", "Ширина правой панели", "Код КУАТУ",
          "Код объекта", "Код субъекта права", "Ширина панели в окне недвижимость",
          "Код КУАТУ в окне недвижимость"}},
        {"closed holders and buildings, no windows",
         false,
         false,
         true,
         false,
         false,
         {"Код участка", "Код субъекта права"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        WindowFactories windows;
        DatasetScope sets;
        FakeDataset& parcel = sets.add(D::QbObject, {row({{"ID_Object", 17}})});
        parcel.sql = "Select * From Object\nWhere ID_Object > 0";
        // The record is there in both cases; a closed dataset must be left out because it is
        // closed, not because it is empty.
        sets.add(D::TbUser, {row({{"ID_User", 23}})}).open = c.usersOpen;
        sets.add(D::QbBuilding, {row({{"ID_Building", 31}})}).open = c.buildingsOpen;
        sets.add(D::TbOwner, {row({{"ID_Owner", 41}})}).open = c.ownersOpen;
        if (c.registerExists) {
            Start->wObjectClick();
            // Distinct numbers for each window, so that a value saved under the wrong key is
            // noticed. The height goes to the key that speaks of a width.
            windows.main->usersHeight = 160;
            windows.main->rightWidth = 480;
            windows.main->editSql = "3222";
        }
        if (c.buildingWindowExists) {
            Start->wBuildingClick();
            windows.building->usersHeight = 170;
            windows.building->editSql = "3223";
        }
        // Other sections of the file are left as they are.
        IniFile before(f.env.path("VLM.INI"));
        before.WriteString("Печать карты", "Поле", "10");
        // A foreign key inside the very section the exit writes to: the section must be added to,
        // not replaced.
        before.WriteString("Интерфейс", "Чужой ключ", "x");
        // Stands beside the version that the exit writes, to show that the product's other values
        // are kept.
        Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, "PathFormDocs", "/srv/doc");
        // Taken once VLM.INI exists, so the comparison at the end lists just the files which the
        // exit creates.
        const QStringList files = f.env.allFiles();

        f.prompt.expect("выйти из программы", MbOk);
        EXPECT_TRUE(Start->close());

        QMap<QString, QString> got = interfaceKeys(f.env.path("VLM.INI"));
        // take() also removes the foreign key, which leaves the exit's own keys for the exact
        // comparison.
        EXPECT_EQ(got.take("Чужой ключ"), "x");
        QStringList gotKeys = got.keys();
        QStringList want = c.keys;
        // Both lists are sorted, since the order of the keys in the file does not matter here.
        gotKeys.sort();
        want.sort();
        EXPECT_EQ(gotKeys, want);
        EXPECT_EQ(got.value("Код участка"), "17");
        // The values are checked under the same flags that put the keys in the list.
        if (c.usersOpen) {
            EXPECT_EQ(got.value("Код владельца"), "23");
        }
        if (c.registerExists) {
            EXPECT_EQ(got.value("Ширина панели пользователей"), "160");
            EXPECT_EQ(got.value("Ширина правой панели"), "480");
            EXPECT_EQ(got.value("Код КУАТУ"), "3222");
        }
        if (c.buildingWindowExists) {
            EXPECT_EQ(got.value("Код объекта"), "31");
            EXPECT_EQ(got.value("Ширина панели в окне недвижимость"), "170");
            EXPECT_EQ(got.value("Код КУАТУ в окне недвижимость"), "3223");
        }
        IniFile after(f.env.path("VLM.INI"));
        // The section that was there first keeps its place, and no new one appears.
        EXPECT_EQ(after.ReadSections(), QStringList({"Печать карты", "Интерфейс"}));
        EXPECT_EQ(after.ReadString("Печать карты", "Поле", ""), "10");
        // The parcel query is saved as it stands, including its line break.
        EXPECT_EQ(QString::fromUtf8(readBytes(f.env.path("Object.Sql"))), parcel.sql);
        EXPECT_EQ(Registry::readValue(RegRoot::LocalMachine, RegKeys::Product, "Version").value_or(""),
                  "6.0.3.5");
        EXPECT_EQ(Registry::readValue(RegRoot::LocalMachine, RegKeys::Product, "PathFormDocs").value_or(""),
                  "/srv/doc");
        QStringList added = f.env.allFiles();
        for (const QString& old : files)
            added.removeAll(old);
        // Object.Sql is the one new file; VLM.INI was there before and has been changed in place.
        EXPECT_EQ(added, QStringList({f.env.path("Object.Sql")}));
        EXPECT_TRUE(f.prompt.unexpected().isEmpty());
    }
}

TEST(GuiStart, ExitGoesOnWhenTheStateCannotBeWritten) {
    Frame f;
    DatasetScope sets;
    sets.add(ShellLinks::Ds::QbObject, {row({{"ID_Object", 1}})});
    // The folder holds a subfolder, so the path cannot be opened as a file or simply removed.
    QDir().mkpath(f.env.path("VLM.INI/blocked")); // a folder where the file should be
    // Two messages in turn: the question about leaving, then the one naming the file that could
    // not be written.
    f.prompt.expect("выйти из программы", MbOk).expect("VLM.INI", MbOk);
    // Losing the window state must not keep the user in the program.
    EXPECT_TRUE(Start->close());
    EXPECT_TRUE(f.prompt.unexpected().isEmpty()) << f.prompt.unexpected().join('|').toStdString();
}

TEST(GuiStart, HelpOpensTheContentsPage) {
    Frame f;
    QList<QUrl> opened;
    // Records the address instead of starting a browser. The function refers to the local list.
    UrlOpener::SetOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    Start->nHelp->trigger();
    // Taken out before the assertions: a failed ASSERT leaves the test at once, and the opener
    // would then keep a reference to a list that is gone.
    UrlOpener::SetOpener(nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("help/index.html"));
    // The page must be there on disk, not merely be named correctly.
    EXPECT_TRUE(QFile::exists(opened[0].toLocalFile()));
    // Topic pages of the windows that exist, the contents page otherwise.
    EXPECT_TRUE(Help::TopicFile("setup").endsWith("help/setup.html"));
    EXPECT_TRUE(Help::TopicFile("no such topic").endsWith("help/index.html"));
    // A name that carries a path leads to the contents page like an unknown one.
    EXPECT_TRUE(Help::TopicFile("../index").endsWith("help/index.html"));
}

// Plays the inquiry three times: the report fails, the user cancels, the opening fails. The trail
// records the order of the service calls, and once an opening was tried the close must come last.
TEST(GuiStart, GlobalInquiryClosesTheInquiryAlsoWhenItFails) {
    Frame f;
    QStringList trail;
    // A reference to the services the whole process shares, so what is set here stays until it is
    // put back at the end.
    auto& s = ShellLinks::services();
    s.AskLine = [&](const QString& caption, QString& text) {
        trail << "ask " + caption + " [" + text + "]";
        text = "4624884200:01:001:0001";
        // The trail doubles as a switch: with "cancel" in it the question is answered with no.
        return !trail.contains("cancel");
    };
    s.OpenRegistryInquiry = [&](const QString& ikn) { trail << "open " + ikn; };
    s.CloseRegistryInquiry = [&] { trail << "close"; };
    s.RunReportTemplate = [&](const QString& file) {
        trail << "report " + QFileInfo(file).fileName();
        // The failure comes while the inquiry is open; it must reach the user as a message and
        // still let the close run.
        throw VlmError("Отчёт не построен");
    };
    f.prompt.expect("Отчёт не построен");
    Start->tbGlobalSeek->trigger();
    EXPECT_EQ(trail, QStringList({"ask Кадастровый номер []", "open 4624884200:01:001:0001",
                                  "report Общий запрос информации из реестра.frf", "close"}));
    trail = QStringList({"cancel"});
    Start->tbGlobalSeek->trigger();
    // The seeded "cancel" and the question make two entries; an opening would be the third.
    EXPECT_EQ(trail.size(), 2); // asked, then nothing
    // An opening that fails half-way closes what it opened.
    trail.clear();
    s.OpenRegistryInquiry = [&](const QString& ikn) {
        trail << "open " + ikn;
        // Thrown after the call was noted, as if part of the work had been done. No report may
        // follow, but the close must.
        throw VlmError("Нет соединения с базой данных");
    };
    f.prompt.expect("Нет соединения с базой данных");
    Start->tbGlobalSeek->trigger();
    EXPECT_EQ(trail, QStringList({"ask Кадастровый номер []", "open 4624884200:01:001:0001", "close"}));
    // The functions refer to this test's locals, so they are dropped before it ends.
    s = ShellLinks::Services();
    EXPECT_TRUE(f.prompt.unexpected().isEmpty());
}

// The panel is refreshed by ParcelMoved, which the test calls itself after each change to the fake
// dataset.
TEST(GuiStart, ParcelPanelFollowsTheParcelQuery) {
    Frame f;
    DatasetScope sets;
    FakeDataset& parcel =
        sets.add(ShellLinks::Ds::QbObject,
                 {row({{"ID_Object", 1}, {"Address", "с. Липове, вул. Садова, 3"}, {"IKN", "123"}}),
                  row({{"ID_Object", 2}, {"Address", "с. Дубове"}, {"IKN", "456"}})});
    ShellLinks::ParcelMoved();
    EXPECT_EQ(Start->LabelAddress->text(), "с. Липове, вул. Садова, 3");
    parcel.current = 1;
    ShellLinks::ParcelMoved();
    EXPECT_EQ(Start->LabelIKN->text(), "456");
    // The records are still there; being closed is enough to empty the panel, so no old address
    // stays on view.
    parcel.open = false;
    ShellLinks::ParcelMoved();
    EXPECT_EQ(Start->LabelAddress->text(), "");
}
