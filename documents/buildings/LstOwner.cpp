/*
 * Sets up a pick-only list over DM4.TsOwner: a spec built once on first use names the window and
 * its dataset, and the constructor adds four columns, their titles and the disabled commands.
 */
#include "documents/buildings/LstOwner.h"

#include <QAction>

namespace {
const Cards::PickerSpec& ownerListSpec() {
    static const Cards::PickerSpec spec = [] {
        Cards::PickerSpec s;
        s.name = QStringLiteral("ListOwner");
        s.unit = QStringLiteral("LstOwner");
        s.dataset = QStringLiteral("DM4.TsOwner");
        s.caption = QStringLiteral("Список субъектов права");
        return s;
    }();
    return spec;
}
} // namespace

TListOwner::TListOwner(QWidget* parent)
    : TListWindow(ownerListSpec(),
                  {QStringLiteral("DateFirst"), QStringLiteral("DateLast"), QStringLiteral("NameUser"),
                   QStringLiteral("Part")},
                  parent) {
    setTitles({{"DateFirst", "Возн.права"},
               {"DateLast", "Оконч.права"},
               {"NameUser", "Субъект права"},
               {"Part", "Часть"}});
    // Each name is looked up and dereferenced at once, so it must exist in the base window's
    // buttons.
    for (const char* name : {"ToolButton1", "ToolButton3", "ToolButton26", "ToolButton8", "ToolButton9"})
        buttons.value(QString::fromLatin1(name))->setEnabled(false);
}
