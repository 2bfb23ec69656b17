/*
 * Finds document templates by name in the "Reports" folders and marks print commands whose
 * templates are missing. Path() does the lookup, Exists() and Missing() build on it, and
 * MarkAction() turns the result into the command's state and tips.
 */
#include "shell/ReportTemplates.h"

#include "platform/system/AppPaths.h"
#include "shell/StartData.h"

#include <QAction>
#include <QFileInfo>

namespace {
QString relative(const QString& name) {
    return AppPaths::join(QStringLiteral("Reports"), name);
}
} // namespace

namespace ReportTemplates {
QString Path(const QString& name) {
    return AppPaths::locate(relative(name), StartData().WorkPath);
}

bool Exists(const QString& name) {
    // An empty name would lead to the folder itself, so it is refused first.
    return !name.isEmpty() && QFileInfo(Path(name)).isFile();
}

QString Folder() {
    return AppPaths::locate(QStringLiteral("Reports"), StartData().WorkPath);
}

QStringList Missing(const QStringList& names) {
    QStringList missing;
    for (const QString& name : names)
        if (!Exists(name))
            missing << name;
    return missing;
}

QString MissingText(const QStringList& missing) {
    return QStringLiteral("Не найден файл шаблона - ") + missing.join(QStringLiteral(", "));
}

void MarkAction(QAction* action, const QStringList& names) {
    if (!action)
        return;
    // The command's own tool tip and status tip while a template is missing.
    static const char* const kOwnTip = "vlmOwnToolTip";
    static const char* const kOwnStatusTip = "vlmOwnStatusTip";
    const QStringList missing = Missing(names);
    if (!missing.isEmpty()) {
        // The own tips are saved once; a second call while still missing would otherwise save the
        // missing-template texts as the command's own.
        if (!action->property(kOwnTip).isValid()) {
            action->setProperty(kOwnTip, action->toolTip());
            action->setProperty(kOwnStatusTip, action->statusTip());
        }
        action->setEnabled(false);
        action->setToolTip(missing.join(QStringLiteral(", ")));
        action->setStatusTip(MissingText(missing));
    } else if (action->property(kOwnTip).isValid()) {
        action->setToolTip(action->property(kOwnTip).toString());
        action->setStatusTip(action->property(kOwnStatusTip).toString());
        // An invalid QVariant removes the property, so the next time a template is missing the
        // tips current then are saved.
        action->setProperty(kOwnTip, QVariant());
        action->setProperty(kOwnStatusTip, QVariant());
        action->setEnabled(true);
    }
}

} // namespace ReportTemplates
