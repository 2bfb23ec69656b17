/*
 * Adds the menu command that opens the window for marking parcels by a condition, run modally
 * inside the command guard.
 */
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/FMain.h"
#include "register/FSelect.h"
#include "register/MainCommands.h"

#include <QAction>

void MainCommands::ConnectConditions(TMain& main) {
    QAction* n69 = main.AddCommand(QStringLiteral("mObject"), QStringLiteral("N69"),
                                   QStringLiteral("Пометка участков по выбраному условию"));
    QObject::connect(n69, &QAction::triggered, &main, [&main] {
        CommandGuard::run([&main] {
            // Reuses a window already among main's children; otherwise creates one with main as
            // parent.
            auto* w = main.findChild<TSelect*>(QStringLiteral("Select"));
            Modal::exec(w ? w : new TSelect(&main));
        });
    });
}
