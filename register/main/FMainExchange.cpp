// The items of the "Импорт" and "Экспорт" menus whose commands the exchange
// module installs.
#include "data/AccessRights.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/CommandMap.h"
#include "register/ExchangeCommands.h"
#include "register/main/FMain.h"
#include "register/main/MainCommands.h"

#include <QAction>

namespace MainCommands {
// Gives each enabled item of the command map that has both an access right for its menu path and a
// registered exchange command an action that runs this command under CommandGuard.
void ConnectExchange(TMain& main) {
    for (const CommandMap::MapItem& m : CommandMap::Items()) {
        const QString path = QString::fromUtf8(m.Container);
        const QString name = QString::fromLatin1(m.Item);
        if (m.Disabled || !ExchangeCommands::RightFor(path) || !ExchangeCommands::Find(name))
            continue;
        QAction* a = main.AddCommand(QString(), name, QString::fromUtf8(m.Caption));
        const bool import = ExchangeCommands::RightFor(path) == AccessRights::ImportMenu;
        // name and path are copied because the loop's strings are gone when the item is clicked.
        QObject::connect(a, &QAction::triggered, &main, [name, path, import, &main] {
            CommandGuard::run([&] {
                ExchangeCommands::Run(name, path);
                // An exception from Run skips this, so the totals follow only an import that
                // returned normally.
                if (import)
                    main.ShowTotals();
            });
        });
    }
}
} // namespace MainCommands
