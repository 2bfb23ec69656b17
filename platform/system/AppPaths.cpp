/*
 * Resolves relative names against a settable work folder first and the resource folder second. The
 * work folder is one global shared by these calls; while it is empty, the process's current
 * directory is asked for anew each time.
 */
#include "platform/system/AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString g_work;
}

namespace AppPaths {
QString workFolder() {
    return g_work.isEmpty() ? QDir::currentPath() : g_work;
}
void setWorkFolder(const QString& folder) {
    g_work = folder;
}

QString resourceFolder() {
    const QString env = qEnvironmentVariable("VLM_RESOURCES");
    return env.isEmpty() ? QStringLiteral(VLM_RESOURCE_DIR) : env;
}

QString join(const QString& folder, const QString& relative) {
    QString r = relative;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Leading slashes go, so the name stays relative: "\Sql\x.Sql" under "/data/" gives
    // "/data/Sql/x.Sql".
    while (r.startsWith(QLatin1Char('/')))
        r.remove(0, 1);
    QString f = folder;
    while (f.endsWith(QLatin1Char('/')) && f.size() > 1)
        f.chop(1);
    return r.isEmpty() ? f : f + QLatin1Char('/') + r;
}

QString locate(const QString& relative) {
    return locate(relative, workFolder());
}

QString locate(const QString& relative, const QString& workFolder) {
    const QString w = join(workFolder, relative);
    if (QFileInfo::exists(w))
        return w;
    const QString s = join(resourceFolder(), relative);
    if (QFileInfo::exists(s))
        return s;
    return w;
}
} // namespace AppPaths
