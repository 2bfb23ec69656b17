/*
 * Adds the two completeness checks, the administration command and the menu of reference lists to
 * the main window. Both checks share one TExpertPanel. The list items are built from the
 * CommandMap table and opened through its list runner, for which this code supplies showList if
 * none is set.
 */
#include "directories/FAdmin.h"
#include "directories/FDirectory.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/CardBaseUi.h"
#include "register/CommandMap.h"
#include "register/FExpertPanel.h"
#include "register/FMain.h"
#include "register/MainCommands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {
QString S(const char* s) {
    return QString::fromUtf8(s);
}

// Connects the item to a command run inside the command guard.
template <typename F> void connectItem(TMain& main, QAction* item, F command) {
    // The command is copied into the connection, and main as context ends the connection when the
    // window is destroyed.
    QObject::connect(item, &QAction::triggered, &main, [command] { CommandGuard::run(command); });
}
// Shows a list window modally; a list not built yet does nothing.
void showList(const QString& name, const QString& mode) {
    // ListDecision belongs to the register's windows; the other names are looked up among the
    // directory windows.
    if (name == QLatin1String("ListDecision"))
        RegisterWindows::exec(name, mode);
    else if (DirectoryWindows::window(name))
        DirectoryWindows::exec(name, mode);
}
} // namespace

void MainCommands::ConnectPrinting(TMain& main) {
    // Completeness check and its findings panel.
    auto* expert = new TExpertPanel(main);
    QAction* n85 = main.AddCommand(QStringLiteral("mObject"), QStringLiteral("N85"),
                                   S("Контроль заполненной информации (для оператора)"));
    n85->setShortcut(QKeySequence(Qt::Key_F4));
    connectItem(main, n85, [expert] { expert->N85Click(); });
    QAction* n86 = main.AddCommand(QStringLiteral("mObject"), QStringLiteral("N86"),
                                   S("Контроль регистрационной информации (для регистратора)"));
    n86->setShortcut(QKeySequence(Qt::Key_F8));
    connectItem(main, n86, [expert] { expert->N86Click(); });

    // Administration of logins, after the login check.
    QAction* n46 = main.AddCommand(QStringLiteral("mService"), QStringLiteral("N46"), S("Администрирование"));
    QObject::connect(n46, &QAction::triggered, &main, [] { RunAdministration(); });

    // Reference directories, between "Агрогруппы" and "Импорт".
    QMenu* lists = main.findChild<QMenu*>(QStringLiteral("mList"));
    // The menu is made only once. Its object name is set before the loop below adds items to
    // "mList".
    if (!lists) {
        lists = new QMenu(S("Списки"), main.MainMenu);
        lists->setObjectName(QStringLiteral("mList"));
        QMenu* before = main.findChild<QMenu*>(QStringLiteral("mImport"));
        // Without an "mImport" menu to stand before, the lists go to the end of the menu bar.
        if (before)
            main.MainMenu->insertMenu(before->menuAction(), lists);
        else
            main.MainMenu->addMenu(lists);
    }
    // A runner set earlier is kept.
    if (!CommandMap::GetListRunner())
        CommandMap::SetListRunner(showList);
    for (const CommandMap::ListCommand& l : CommandMap::ListCommands()) {
        QAction* item = main.AddCommand(QStringLiteral("mList"), QString::fromLatin1(l.Item), S(l.Caption));
        // The entry is captured by reference, so the table behind ListCommands() must outlive the
        // menu items.
        connectItem(main, item, [&l] { CommandMap::RunList(l); });
    }
}
