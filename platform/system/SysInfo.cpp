/*
 * Gathers workstation facts from Qt, sysconf and the registry file, each function independent of
 * the others and falling back to a zero or placeholder value.
 */
#include "platform/system/SysInfo.h"

#include "platform/system/Registry.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <unistd.h>

namespace SysInfo {
QString osVersionText() {
    QString word = QSysInfo::kernelType();
    if (!word.isEmpty())
        word[0] = word[0].toUpper();
    // Only the leading numbers count: "6.8.0-45-generic" gives 6, 8 and 0. A missing third number
    // reads as 0, as do all three when nothing matches.
    const auto m =
        QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?")).match(QSysInfo::kernelVersion());
    const int major = m.hasMatch() ? m.captured(1).toInt() : 0;
    const int minor = m.hasMatch() ? m.captured(2).toInt() : 0;
    const int build = m.hasMatch() ? m.captured(3).toInt() : 0;
    const QString pack = QSysInfo::prettyProductName().trimmed();
    if (pack.isEmpty())
        return QStringLiteral("%1 %2.%3 (Build %4)").arg(word).arg(major).arg(minor).arg(build);
    return QStringLiteral("%1 %2.%3 (Build %4: %5)").arg(word).arg(major).arg(minor).arg(build).arg(pack);
}

QSize screenSize() {
    // Without a QGuiApplication, as in a console program, there is no screen to ask for.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {0, 0};
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(0, 0);
}

quint64 physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 on failure, hence the sign tests. Widening before multiplying keeps the
    // product whole where long has 32 bits: 4194304 pages of 4096 bytes make 17179869184.
    return pages > 0 && page > 0 ? quint64(pages) * quint64(page) : 0;
}

QString computerName() {
    // An office may set the name in the registry; else the host's name.
    QString name =
        Registry::readValue(RegRoot::LocalMachine, RegKeys::ComputerName, QStringLiteral("ComputerName"))
            .value_or(QString());
    // A blank registry value counts as unset; a name that passes is returned untrimmed.
    if (name.trimmed().isEmpty())
        name = QSysInfo::machineHostName();
    return name.trimmed().isEmpty() ? QStringLiteral("?") : name;
}
} // namespace SysInfo
