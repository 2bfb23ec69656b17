#include "platform/system/Registry.h"

#include "platform/system/IniFile.h"
#include "platform/VlmError.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString g_path;

QString defaultPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/velmora/registry.ini");
}

QString normaliseKey(QString key) {
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (key.startsWith(QLatin1Char('\\')))
        key.remove(0, 1);
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return key;
}
} // namespace

namespace Registry {
QString filePath() { return g_path.isEmpty() ? defaultPath() : g_path; }
void setFilePath(const QString& path) { g_path = path; }

QString sectionName(RegRoot root, const QString& key) {
    const QString r = root == RegRoot::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                                    : QStringLiteral("HKEY_CURRENT_USER");
    const QString k = normaliseKey(key);
    return k.isEmpty() ? r : r + QLatin1Char('\\') + k;
}

bool keyExists(RegRoot root, const QString& key) {
    return IniFile(filePath()).SectionExists(sectionName(root, key));
}

std::optional<QString> readValue(RegRoot root, const QString& key, const QString& name) {
    IniFile ini(filePath());
    const QString s = sectionName(root, key);
    if (!ini.SectionExists(s))
        return std::nullopt;
    return ini.ReadString(s, name, QString());
}

bool writeValue(RegRoot root, const QString& key, const QString& name, const QString& value) {
    try {
        IniFile ini(filePath());
        ini.WriteString(sectionName(root, key), name, value);
        return true;
    } catch (const VlmError&) {
        return false;
    }
}
} // namespace Registry
