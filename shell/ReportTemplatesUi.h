#pragma once
// The print commands of a window's menu marked by their templates
// (ReportTemplates::MarkAction).
#include "shell/ReportTemplates.h"

#include <QList>
#include <functional>

class QMenu;

namespace ReportTemplates {
// MarkAction for each command and its templates, now and whenever the menu
// holding them opens (a template copied in meanwhile enables its command).
// `templates` is asked each time: a command's template may follow a choice.
void MarkMenu(QMenu* menu, const QList<QAction*>& actions,
              const std::function<QStringList(QAction*)>& templates);
} // namespace ReportTemplates
