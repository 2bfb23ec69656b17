/*
 * Finds the help page for a topic and hands it to whatever opens addresses. A page in the program
 * folder takes precedence over the shipped one, and an unknown topic falls back to the contents
 * page.
 */
#include "shell/Help.h"

#include "platform/dialogs/Prompt.h"
#include "platform/system/AppPaths.h"
#include "shell/StartData.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {
std::function<bool(const QUrl&)> g_opener;

// Returns an empty string when neither folder has the page; TopicFile and ShowTopic depend on that
// to fall back or to warn.
QString helpPage(const QString& file) {
    // The program folder first, then the pages shipped with the program.
    const QString own = AppPaths::join(StartData().StartPath, QStringLiteral("help/") + file);
    if (QFileInfo::exists(own))
        return own;
    const QString shipped = AppPaths::join(AppPaths::resourceFolder(), QStringLiteral("help/") + file);
    return QFileInfo::exists(shipped) ? shipped : QString();
}
} // namespace

namespace Help {
QString HelpFile() {
    return helpPage(QStringLiteral("index.html"));
}

QString TopicFile(const QString& topic) {
    const QString t = topic.trimmed().toLower();
    // " Map " becomes "map" and looks for help/map.html. A topic with a slash or backslash goes
    // straight to the contents page, so a topic can't name a page in another folder.
    if (!t.isEmpty() && t != QLatin1String("vlm6") && !t.contains(QLatin1Char('/')) &&
        !t.contains(QLatin1Char('\\'))) {
        const QString page = helpPage(t + QStringLiteral(".html"));
        if (!page.isEmpty())
            return page;
    }
    return HelpFile();
}

bool ShowTopic(const QString& topic) {
    const QString page = TopicFile(topic);
    if (page.isEmpty()) {
        Prompt::warning(QStringLiteral("Не найден файл справки ") +
                        AppPaths::join(StartData().StartPath, QStringLiteral("help/index.html")));
        return false;
    }
    // The path is made absolute first because a file address built from a relative path would not
    // say where the page lies.
    return UrlOpener::Open(QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()));
}
} // namespace Help

namespace UrlOpener {
bool Open(const QUrl& url) {
    return g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
}
void SetOpener(std::function<bool(const QUrl&)> opener) {
    g_opener = std::move(opener);
}
} // namespace UrlOpener
