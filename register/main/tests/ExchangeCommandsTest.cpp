// The commands of the "Импорт" and "Экспорт" menus: each member belongs to
// one item of those menus, the window connects the filled ones, and an item
// runs its command only under the right its menu needs.
#include "register/ExchangeCommands.h"
#include "data/AccessRights.h"
#include "platform/VlmError.h"
#include "register/CommandMap.h"
#include "register/main/FMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
// Empties the commands again when the test ends.
struct CommandsCleared {
    // Clearing on entry as well as on exit means commands filled before the test cannot change its
    // counts.
    CommandsCleared() { ExchangeCommands::Clear(); }
    ~CommandsCleared() { ExchangeCommands::Clear(); }
};
} // namespace

TEST(ExchangeCommands, EachMemberBelongsToOneExchangeItemOfTheMenus) {
    QHash<QString, QString> menuOf;
    // A later insert replaces an earlier one, so for a name listed more than once the last
    // container is the one looked up below.
    for (const CommandMap::MapItem& m : CommandMap::Items())
        menuOf.insert(QString::fromLatin1(m.Item), QString::fromUtf8(m.Container));
    QSet<QString> names;
    for (const ExchangeCommands::Item& i : ExchangeCommands::Items()) {
        const QString name = QString::fromLatin1(i.Name);
        SCOPED_TRACE(i.Name);
        EXPECT_FALSE(names.contains(name));
        names.insert(name);
        // Fatal, since value() on a missing name would hand RightFor an empty string on the next
        // line.
        ASSERT_TRUE(menuOf.contains(name));
        EXPECT_NE(ExchangeCommands::RightFor(menuOf.value(name)), 0) << menuOf.value(name).toStdString();
    }
}

TEST(ExchangeCommands, AnUnfilledCommandIsReportedByItsItem) {
    CommandsCleared cleared;
    // With everything cleared, the unfilled list is as long as the item table; filling ExportArt
    // below takes Art1 off it and leaves N148 on.
    EXPECT_EQ(ExchangeCommands::Unfilled().size(), qsizetype(ExchangeCommands::Items().size()));
    int runs = 0;
    ExchangeCommands::commands().ExportArt = [&] { ++runs; };
    EXPECT_FALSE(ExchangeCommands::Unfilled().contains(u"Art1"_s));
    EXPECT_TRUE(ExchangeCommands::Unfilled().contains(u"N148"_s));
    EXPECT_TRUE(ExchangeCommands::Find(u"Art1"_s));
    EXPECT_FALSE(ExchangeCommands::Find(u"N148"_s));
    // Find gives a false result both for a known item without a command and for a name that is no
    // item.
    EXPECT_FALSE(ExchangeCommands::Find(u"NoSuchItem"_s));
    for (const char* item : {"N148", "NoSuchItem"}) {
        SCOPED_TRACE(item);
        try {
            ExchangeCommands::Run(QString::fromLatin1(item), u"Импорт/MS Excel"_s);
            // Reached only if Run returns normally; an exception of a type other than
            // std::logic_error also fails the test.
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_TRUE(QString::fromLocal8Bit(e.what()).contains(QString::fromLatin1(item))) << e.what();
        }
    }
    EXPECT_EQ(runs, 0);
}

VLM_BOTH_BACKENDS(GuiExchangeCommands, TheWindowRunsAFilledCommandUnderItsRight, DbKind kind) {
    CommandsCleared cleared;
    RegisterDb db(kind);
    db.start();
    int imports = 0, exports = 0;
    // Both commands are filled before the window is constructed, and N148 is left empty for
    // comparison.
    ExchangeCommands::commands().ImportShape = [&] { ++imports; };
    ExchangeCommands::commands().ExportArt = [&] { ++exports; };
    TMain main;
    // Items without a command stay as the command map makes them.
    EXPECT_EQ(main.Item(u"N148"_s), nullptr);
    QAction* import = main.Item(u"ArcGISShp1"_s);
    QAction* exportArt = main.Item(u"Art1"_s);
    ASSERT_NE(import, nullptr);
    ASSERT_NE(exportArt, nullptr);

    TDM1& dm = db.dm();
    // A copy to put back at the end. No ASSERT stands between here and there, as a failed one
    // would return early and skip the restoring.
    const QSet<int> rights = dm.LoginRights;
    dm.LoginRights.remove(AccessRights::ImportMenu);
    dm.LoginRights.remove(AccessRights::ExportMenu);
    {
        ScriptedPrompt prompt;
        // One refusal is expected for each trigger below, and pending() at zero shows that both
        // were asked for.
        prompt.expect(u"Нет прав на импорт данных"_s).expect(u"Нет прав на экспорт данных"_s);
        import->trigger();
        exportArt->trigger();
        EXPECT_EQ(prompt.pending(), 0);
    }
    // Neither counter can go below zero, so a zero sum means neither command ran.
    EXPECT_EQ(imports + exports, 0);
    // The same window and actions now run their commands, which shows that the right is looked up
    // at each trigger and not fixed when the window is made.
    dm.LoginRights.insert(AccessRights::ImportMenu);
    dm.LoginRights.insert(AccessRights::ExportMenu);
    import->trigger();
    exportArt->trigger();
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(exports, 1);
    dm.LoginRights = rights;
}
