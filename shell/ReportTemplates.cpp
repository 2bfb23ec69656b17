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

void MarkAction(QAction* action, const QStringList& names) {
    if (!action)
        return;
    // The command's own tool tip while a template is missing.
    static const char* const kOwnTip = "vlmOwnToolTip";
    const QStringList missing = Missing(names);
    if (!missing.isEmpty()) {
        if (!action->property(kOwnTip).isValid())
            action->setProperty(kOwnTip, action->toolTip());
        action->setEnabled(false);
        action->setToolTip(missing.join(QStringLiteral(", ")));
    } else if (action->property(kOwnTip).isValid()) {
        action->setToolTip(action->property(kOwnTip).toString());
        action->setProperty(kOwnTip, QVariant());
        action->setEnabled(true);
    }
}

} // namespace ReportTemplates
