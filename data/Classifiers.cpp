/*
 * Builds the notice for an empty classifier list and shows it when a picker asks. The advice on
 * where rows come from is chosen from the table kSources, so a new classifier needs a row there to
 * get more than the general sentence.
 */
#include "data/Classifiers.h"

#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"

namespace Classifiers {
namespace {

struct Source {
    const char* table;
    const char* menuItem; // the item of the register's "Списки" that edits it; null: none
    bool seeded;          // a new database gets rows
};

// clang-format off
const Source kSources[] = {
    {"TypeOwner", nullptr, true},
    {"TypeUser", nullptr, true},
    {"TypeMat", nullptr, false},
    {"TypeEng", nullptr, false},
    {"TypeLimit", "Видов ограничений", false},
    {"TypeDec", "Видов основания предоставления участков", true},
    {"TypeStreet", "Видов проездов", false},
};
// clang-format on

} // namespace

QString WhereFilled(const QString& table) {
    for (const Source& s : kSources) {
        if (table.compare(QLatin1String(s.table), Qt::CaseInsensitive) != 0)
            continue;
        // The menu item comes before the seeding note: TypeDec has both and is answered with its
        // menu item.
        if (s.menuItem)
            return QStringLiteral("Заполните его в меню \"Списки\", пункт \"%1\".")
                .arg(QString::fromUtf8(s.menuItem));
        if (s.seeded)
            return QStringLiteral("Новая база данных получает его строки при создании; в этой базе их "
                                  "добавляет администратор базы данных (таблица %1).")
                .arg(table);
        // A known table with neither, such as TypeMat, gets the same general sentence as an
        // unknown one.
        break;
    }
    return QStringLiteral("Его строки добавляет администратор базы данных (таблица %1).").arg(table);
}

QString EmptyListText(const QString& caption, const QString& table) {
    return QStringLiteral("Список \"%1\" пуст. %2").arg(caption, WhereFilled(table));
}

bool WarnIfEmpty(const Dataset* list, const QString& caption, const QString& table) {
    // A null list counts as empty too, so the notice also appears when there is no dataset.
    if (list && list->isActive() && !list->isEmpty())
        return false;
    Prompt::warning(EmptyListText(caption, table));
    return true;
}

} // namespace Classifiers
