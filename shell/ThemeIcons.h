#pragma once
#include <QIcon>
#include <QString>

namespace ThemeIcons {
// The icon of that standard name ("document-new") from the desktop's icon
// theme, else from the packaged Adwaita theme, whose icons are the
// symbolic forms; a null icon when neither has it.
QIcon Icon(const QString& name);
} // namespace ThemeIcons
