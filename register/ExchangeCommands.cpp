#include "register/ExchangeCommands.h"

#include "data/AccessRights.h"
#include "data/Data1.h"
#include "platform/VlmError.h"

#include <QHash>

namespace ExchangeCommands {
namespace {
QHash<QString, Command>& commands() {
    static QHash<QString, Command> c;
    return c;
}
bool under(const QString& path, const QString& menu) {
    return path == menu || path.startsWith(menu + QLatin1Char('/'));
}
} // namespace

void Install(const QString& item, Command run) {
    commands().insert(item, std::move(run));
}

void Clear() {
    commands().clear();
}

Command Find(const QString& item) {
    return commands().value(item);
}

int RightFor(const QString& menuPath) {
    if (under(menuPath, QStringLiteral("Импорт")))
        return AccessRights::ImportMenu;
    if (under(menuPath, QStringLiteral("Экспорт")))
        return AccessRights::ExportMenu;
    return 0;
}

void Run(const QString& item, const QString& menuPath) {
    const Command run = Find(item);
    if (!run)
        return;
    const int right = RightFor(menuPath);
    if (right && (!DM1 || !DM1->HasRight(right)))
        throw VlmError(right == AccessRights::ImportMenu ? QStringLiteral("Нет прав на импорт данных")
                                                         : QStringLiteral("Нет прав на экспорт данных"));
    run();
}
} // namespace ExchangeCommands
