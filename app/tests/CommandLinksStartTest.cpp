// The main frame carries the commands and keys of its menus and tool bar,
// and every enabled one, pressed in the running program on a seeded
// register, works: no exception, no error box, no window past the scripted
// services. Only the file items that carry no command are disabled.
// ("База данных" stays enabled: a drop-down whose menu is empty.)
#include "app/tests/ProgramFixture.h"
#include "shell/FStart.h"
#include "shell/Help.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QHash>
#include <QMdiArea>
#include <QSet>
#include <QToolBar>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
// Climbs the parent chain starting with the object itself, so an owner counts as owned by itself.
// A null object gives false, and a null owner matches nothing because the loop ends before
// comparing null.
bool ownedBy(const QObject* o, const QObject* owner) {
    for (; o; o = o->parent())
        if (o == owner)
            return true;
    return false;
}
} // namespace

namespace {
// Keyed by item, with the reason as the value. The test hands this table to the walk's result,
// where an item that changes nothing visible needs an entry here or the quiet check fails.
QHash<QString, const char*> frameQuiet() {
    return CommandWalk::Reasons(
        {{"lines up the minimised windows along the bottom: none is minimised", {"N19"}},
         {"opens the help in the system's viewer", {"nHelp"}},
         {"reads the register's data again: the same rows", {"tbSave"}},
         {"holds the current parcel's panel, labels with nothing to press", {"ControlBar1/"}}});
}
} // namespace

// Captions, keys and hints are compared before anything is pressed. The items are then split into
// the frame's own and those of inner windows, and only the frame's own go through the walk.
TEST(GuiCommandLinksStart, FramePressingWalk) {
    RunningProgram program(false);
    // Stops the test here if start-up failed, since the code below dereferences Start and DM1
    // unchecked.
    ASSERT_TRUE(program.up());
    ASSERT_NE(Start, nullptr);
    RegisterBuilder b(DbConnection::current());
    const int parcel = b.parcel({.Address = QStringLiteral("вул. Лугова, 7"), .ID_State = 0});
    // The inner call creates the contour first, because its ID is what the vertices are attached
    // to.
    b.points(VertexTable::Parcel(), b.contour({.ID_Object = parcel, .Number = 1}),
             SquareRing(5000, 1000, 20));
    // The rows above were written straight to the database behind the running program, so its
    // dataset has to read them again.
    DM1->QbObject->refresh();

    // Each row is objectName, caption and key; an empty third column expects no key. Here only
    // nHelp expects one, F1.
    const QStringList differ = CommandWalk::Compare(Start, {
                                                               {"nNew", "Создать", ""},
                                                               {"nOpen", "Открыть", ""},
                                                               {"nReopenVlm", "VLM", ""},
                                                               {"nSave", "Сохранить", ""},
                                                               {"nClose", "Закрыть", ""},
                                                               {"nQuit", "Выход", ""},
                                                               {"wOrder", "Заказы", ""},
                                                               {"wCertificate", "Сертификаты", ""},
                                                               {"wObject", "Земельные участки", ""},
                                                               {"wBuilding", "Недвижимость", ""},
                                                               {"wTechDoc", "Техническая документация", ""},
                                                               {"wGosAkt", "Государственные акты", ""},
                                                               {"wLease", "Договора аренды", ""},
                                                               {"wBookReg", "Книги регистрации", ""},
                                                               {"wRegCard", "Регистрационные карточки", ""},
                                                               {"wMap", "Карта", ""},
                                                               {"N18", "Каскад", ""},
                                                               {"N19", "Мозаика", ""},
                                                               {"N20", "Вертикально", ""},
                                                               {"N9", "Горизонтально", ""},
                                                               {"nHelp", "Помощь", "F1"},
                                                               {"mInfo", "О программе", ""},
                                                           });
    EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
    // The tool bar's buttons by their hints.
    const std::pair<const char*, const char*> hints[] = {
        {"tbOpenSql", "База данных"},
        {"tbSave", "Обновление баз данных"},
        {"tbOrder", "Заказы"},
        {"tbObject", "Земельные участки"},
        {"tbBuilding", "Недвижимость"},
        {"tbGosAkt", "Государственные акты"},
        {"tbRegCard", "Регистрационные карточки"},
        {"tbMap", "Карта"},
        {"tbGlobalSeek", "Формирование общего запроса информации из реестров"},
    };
    for (const auto& [name, hint] : hints) {
        QAction* a = Start->ToolBar1->findChild<QAction*>(QLatin1String(name));
        // A tool bar can show an action that belongs to another parent, which the child search
        // misses, so its action list is searched by name as well.
        if (!a)
            for (QAction* item : Start->ToolBar1->actions())
                if (item->objectName() == QLatin1String(name))
                    a = item;
        ASSERT_NE(a, nullptr) << name;
        // Hints are Cyrillic and need UTF-8 decoding, while the object names are plain ASCII. A
        // wrong hint is reported and the loop goes on; a missing button ends the test.
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(hint)) << name;
    }

    // The frame's own items only: those of the register windows inside it
    // are walked by their own tests (an item of the same name is pressed
    // in both).
    QSet<QString> own;
    QHash<QString, const char*> skip;
    QStringList disabled;
    // Two passes are needed because a key can occur both in the frame and in an inner window. If
    // "wOrder" came first from a register window, a single pass would put it in skip; with the set
    // complete beforehand, it stays in the walk.
    for (const CommandWalk::Pressable& p : CommandWalk::Pressables(Start)) {
        // An entry is either an action or a button. The casts give both branches the common type
        // the conditional needs.
        QObject* item = p.Action ? static_cast<QObject*>(p.Action) : static_cast<QObject*>(p.Button);
        if (ownedBy(item, Start->mdiArea()))
            continue;
        // Recorded before the enabled check, so that disabled frame items are not mistaken for a
        // register window's.
        own.insert(p.Key);
        if (!p.enabled())
            disabled << p.Key;
    }
    for (const CommandWalk::Pressable& p : CommandWalk::Pressables(Start))
        if (!own.contains(p.Key))
            skip.insert(p.Key, "a register window's own item, walked by its own test");
    // List comparison depends on order; sorting makes it independent of how the items were
    // enumerated.
    disabled.sort();
    EXPECT_EQ(disabled, QStringList({"nClose", "nNew", "nOpen", "nReopenVlm", "nSave"}));

    QList<QUrl> opened;
    // Catches the help address instead of starting a viewer, and reports success to the caller.
    // The lambda refers to the local list, so it must be removed before the test returns.
    UrlOpener::SetOpener([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    // Shown as the user has it, so the walk leaves it shown.
    Start->show();
    const CommandWalk::PressResult r = CommandWalk::Press(Start, skip);
    UrlOpener::SetOpener(nullptr);
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    const QString quiet = r.Quiet(frameQuiet());
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
    // Guards against a walk that succeeds merely because it left these items out.
    for (const char* item :
         {"nQuit", "wOrder", "wMap", "N18", "N9", "nHelp", "mInfo", "tbSave", "tbGlobalSeek"})
        EXPECT_TRUE(r.Pressed.contains(QLatin1String(item))) << item;
    // The exit question was refused: the program runs on.
    EXPECT_TRUE(Start->isVisible());
    // Exactly one address is expected, from nHelp: none means the help did not open, two that
    // something else opened one.
    EXPECT_EQ(opened.size(), 1);
    // Goes to the test report for reading only; nothing is asserted on it.
    RecordProperty("unchanged", r.Unchanged.join(QLatin1Char(' ')).toStdString());
}
