#include "shell/ThemeIcons.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace ThemeIcons {
namespace {
// Themes are looked up in the shared data folders also where no desktop
// names them (offscreen, a bare X server); without a theme of the desktop's
// the packaged Adwaita is the theme, else its fallback.
void prepareThemes() {
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!paths.contains(icons) && QFileInfo::exists(icons))
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    const QString adwaita = QStringLiteral("Adwaita");
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(adwaita);
    const QString fallback = QIcon::fallbackThemeName();
    if (fallback.isEmpty() || fallback == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(adwaita);
}
} // namespace

QIcon Icon(const QString& name) {
    static const bool prepared = [] {
        prepareThemes();
        return true;
    }();
    Q_UNUSED(prepared);
    if (name.isEmpty())
        return QIcon();
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull())
        icon = QIcon::fromTheme(name + QStringLiteral("-symbolic"));
    return icon;
}

} // namespace ThemeIcons
