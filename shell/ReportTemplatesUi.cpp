/*
 * Marks a menu's print commands at once and again on each opening of the menu.
 */
#include "shell/ReportTemplatesUi.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace ReportTemplates {
void MarkMenu(QMenu* menu, const QList<QAction*>& actions,
              const std::function<QStringList(QAction*)>& templates) {
    // Guarded pointers, because a command may be deleted before the menu opens again.
    QList<QPointer<QAction>> held;
    for (QAction* a : actions)
        held << a;
    const auto mark = [held, templates] {
        for (const QPointer<QAction>& a : held)
            if (a)
                MarkAction(a, templates(a));
    };
    mark();
    if (menu)
        QObject::connect(menu, &QMenu::aboutToShow, menu, mark);
}
} // namespace ReportTemplates
