/*
 * Supplies the merge base's folder, file name, rounding decimals and display formats, and holds
 * the host through which its users reach the program. The path and name functions work on the
 * texts passed to them, while the number functions ask moduleHost() for the current settings at
 * every call. The host defined here answers with empty settings and the default folder until
 * another is installed.
 */
#include "data/MergeBaseHost.h"

#include "common/VlmFunctions.h"
#include "data/ModuleHost.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
MergeBaseHost* g_host = nullptr;

// Backslashes are turned first, so that mixed separators collapse too: "C:\Vlm\/reports" becomes
// "C:/Vlm/reports/".
QString slashed(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // One pass only halves a run of slashes ("////" becomes "//"), hence the loop.
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}
} // namespace

QString MergeBaseHost::ReportPath() {
    // The empty setting leads straight to the "reports" folder below StartPath(), which an
    // override can change.
    return MergeBaseFolder(QString(), StartPath());
}

QString MergeBaseHost::StartPath() const {
    return moduleHost().ProgramFolder();
}

QString MergeBaseHost::SettingText(const QString&, const QString&) const {
    return QString();
}

QString MergeBaseHost::CurrentScale() const {
    return QString();
}

void MergeBaseHost::SetReportVariable(const QString&, const QVariant&) {}

MergeBaseHost& mergeBaseHost() {
    static MergeBaseHost none;
    return g_host ? *g_host : none;
}

void SetMergeBaseHost(MergeBaseHost* host) {
    // The pointer is not owned: the host must outlive its use here or be replaced with null first.
    g_host = host;
}

QString MergeBaseFolder(const QString& templatesSetting, const QString& programFolder) {
    const QString setting = templatesSetting.trimmed();
    if (!setting.isEmpty()) {
        const QString folder = slashed(setting);
        // A folder that does not exist on this machine is passed over silently, and the default is
        // used.
        if (QFileInfo(folder).isDir())
            return folder;
    }
    QString reports = QStringLiteral("reports");
    // On a case-sensitive file system "Reports" and "reports" differ, so the spelling on disk is
    // taken. With no such folder the lower-case name stays, and nothing is created.
    const QStringList entries = QDir(programFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(reports, Qt::CaseInsensitive) == 0) {
            reports = entry;
            break;
        }
    return slashed(slashed(programFolder) + reports);
}

QString MergeBaseFileName(const QString& nameSetting) {
    QString name = nameSetting.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Vlm5.dbf");
    const QString suffix = QFileInfo(name).suffix();
    // "Base" and "Base." both become "Base.dbf"; the final dot is dropped first to avoid a double
    // one. "Base.DBF" is kept as typed, and "Base.mdb" gives an empty result.
    if (suffix.isEmpty())
        return (name.endsWith(QLatin1Char('.')) ? name.chopped(1) : name) + QStringLiteral(".dbf");
    return suffix.compare(QStringLiteral("dbf"), Qt::CaseInsensitive) == 0 ? name : QString();
}

Precision::PrecisionSettings PrecisionFromSettings() {
    Precision::PrecisionSettings s;
    // The class number is also the index into Decimals, so element 0 is not set here.
    for (int kind = 1; kind <= 8; ++kind) {
        const QString text = moduleHost().DecimalsText(kind);
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        // The first unreadable setting stops the whole call, so the caller never receives a partly
        // filled set.
        if (!ok)
            throw VlmError(QStringLiteral("%1 не является правильным целым числом").arg(quotedText(text)));
        s.Decimals[size_t(kind)] = value;
    }
    return s;
}

QList<std::pair<QString, QString>> ReportNumberFormats() {
    static const std::pair<const char*, int> formats[] = {
        {"fdPoint", Precision::Coordinates},         {"fdLandAreaM", Precision::ParcelArea},
        {"fdLandAreaG", Precision::ParcelHectares},  {"fdPlanAreaM", Precision::OtherArea},
        {"fdExplAreaG", Precision::BalanceHectares}, {"fdExplAreaM", Precision::BalanceArea},
        {"fdLenLine", Precision::LineLength}};
    QList<std::pair<QString, QString>> out;
    for (const auto& [name, kind] : formats) {
        // Unlike PrecisionFromSettings, this parses leniently and clamps: 3 decimals give "0.000",
        // while -1 counts as 0 and gives "0.".
        const int zeros =
            std::clamp(int(VlmFunctions::StrToIntLenient(moduleHost().DecimalsText(kind))), 0, 20);
        out.append({QString::fromLatin1(name), QStringLiteral("0.") + QString(zeros, QLatin1Char('0'))});
    }
    return out;
}
