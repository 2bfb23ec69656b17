/*
 * Serves registry-style lookups and writes from sections of one INI file. The key functions take
 * g_mutex, turn root and key into a section name and go through file(), which holds the one cached
 * IniFile. setFilePath stores only the path; the next file() call notices the difference and swaps
 * the copy.
 */
#include "platform/system/Registry.h"

#include "platform/VlmError.h"
#include "platform/system/IniFile.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

#include <memory>

namespace {
QString g_path;

QString defaultPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/velmora/registry.ini");
}

// Makes spellings of a key meet in one section: "/SOFTWARE/Velmora 6/" and "\SOFTWARE\Velmora 6"
// both give "SOFTWARE\Velmora 6". Doubled separators inside the key stay.
QString normaliseKey(QString key) {
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (key.startsWith(QLatin1Char('\\')))
        key.remove(0, 1);
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return key;
}

// The file is read once and kept; the kept copy is read again only when the
// file on disk changed (another process wrote it), which IniFile checks on
// every access. Our own writes go through the kept copy.
QMutex g_mutex;
std::unique_ptr<IniFile> g_file;
quint64 g_readsBefore = 0; // reads of kept copies since dropped

// The caller must hold g_mutex. The reference lasts until a later call finds another path and
// replaces the object.
IniFile& file() {
    const QString path = Registry::filePath();
    if (!g_file || g_file->fileName() != path) {
        // The old copy's count is saved before it is destroyed, so timesRead() does not fall back
        // after a path change.
        if (g_file)
            g_readsBefore += g_file->readCount();
        g_file = std::make_unique<IniFile>(path);
    }
    return *g_file;
}
} // namespace

namespace Registry {
// Takes no lock: file() calls this with g_mutex held, and QMutex is not recursive, so locking here
// would deadlock.
QString filePath() {
    return g_path.isEmpty() ? defaultPath() : g_path;
}
void setFilePath(const QString& path) {
    const QMutexLocker lock(&g_mutex);
    g_path = path;
}

QString sectionName(RegRoot root, const QString& key) {
    const QString r = root == RegRoot::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                                    : QStringLiteral("HKEY_CURRENT_USER");
    const QString k = normaliseKey(key);
    return k.isEmpty() ? r : r + QLatin1Char('\\') + k;
}

bool keyExists(RegRoot root, const QString& key) {
    const QMutexLocker lock(&g_mutex);
    return file().SectionExists(sectionName(root, key));
}

std::optional<QString> readValue(RegRoot root, const QString& key, const QString& name) {
    const QMutexLocker lock(&g_mutex);
    IniFile& ini = file();
    const QString s = sectionName(root, key);
    // ReadString alone would give the same empty text for a missing key and a missing value.
    if (!ini.SectionExists(s))
        return std::nullopt;
    return ini.ReadString(s, name, QString());
}

QStringList valueNames(RegRoot root, const QString& key) {
    const QMutexLocker lock(&g_mutex);
    return file().ReadSection(sectionName(root, key));
}

bool writeValue(RegRoot root, const QString& key, const QString& name, const QString& value) {
    const QMutexLocker lock(&g_mutex);
    try {
        file().WriteString(sectionName(root, key), name, value);
        return true;
    } catch (const VlmError&) {
        return false;
    }
}

quint64 timesRead() {
    const QMutexLocker lock(&g_mutex);
    return g_readsBefore + (g_file ? g_file->readCount() : 0);
}
} // namespace Registry
