/*
 * Gives the merge-base builder its view of the program, and the report runner a way to open the
 * finished base. The host object answers the builder from the shared start data and the settings.
 * On the runner's call, openMergeBase has DM1 build the base and copies the resulting fields and
 * values into a one-row source in memory. A refusal is handed over as a source too, and becomes an
 * error only when a report begins on it.
 */
#include "shell/MergeBaseLinks.h"

#include "data/Data1.h"
#include "data/MergeBaseHost.h"
#include "platform/VlmError.h"
#include "platform/report/ReportDataSource.h"
#include "shell/ReportRunner.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

namespace {
class ShellMergeBaseHost : public MergeBaseHost {
public:
    QString ReportPath() override {
        TStartData& start = StartData();
        // Worked out anew on each call and stored in the shared start data, so a changed setting
        // takes effect at the next call.
        start.ReportPath = MergeBaseFolder(Settings::Text(Setting::Edit99), start.StartPath);
        return start.ReportPath;
    }
    QString StartPath() const override { return StartData().StartPath; }
    QString SettingText(const QString& section, const QString& key) const override {
        // Section and key must both match exactly; a pair without a definition gives an empty
        // string.
        for (const SettingDef& def : Settings::Definitions())
            if (def.Section() == section && def.Key() == key)
                return Settings::Text(def.id);
        return QString();
    }
    QString CurrentScale() const override { return StartData().CurrentScale; }
    void SetReportVariable(const QString& name, const QVariant& value) override {
        ReportRunner().SetReportVariable(name, value);
    }
};

ShellMergeBaseHost g_host;

// The merge base that could not be built: a template that reads it stops
// with the reason; one that does not is printed without a word about it.
class RefusedMergeBase : public ReportDataSource {
public:
    explicit RefusedMergeBase(QString reason) : m_reason(std::move(reason)) {}
    void first() override {}
    void next() override {}
    void prior() override {}
    bool eof() const override { return true; }
    bool bof() const override { return true; }
    bool hasField(const QString&) const override { return false; }
    QVariant fieldValue(const QString&) const override { return QVariant(); }
    int recordCount() const override { return 0; }
    void beginReport() override { throw VlmError(m_reason); }

private:
    QString m_reason;
};

std::shared_ptr<ReportDataSource> openMergeBase() {
    if (!DM1)
        return nullptr;
    const QString refusal = DM1->BuildMergeBaseOrRefusal(false);
    if (!refusal.isEmpty())
        return std::make_shared<RefusedMergeBase>(refusal);
    // A build without fields leaves no record to offer, so the result is null, as without DM1.
    if (DM1->MergeBaseFields.isEmpty())
        return nullptr;
    auto record = std::make_shared<ReportMemoryDataSource>(DM1->MergeBaseFields);
    QVariantList values;
    for (const QString& v : std::as_const(DM1->MergeBaseValues))
        values << v;
    record->addRow(values);
    return record;
}
} // namespace

namespace MergeBaseLinks {
void install() {
    SetMergeBaseHost(&g_host);
    ReportRunnerLinks::SetMergeBaseHooks(openMergeBase, [] {});
}

void uninstall() {
    // The reverse of install: the runner loses its way to start a build before the builder loses
    // its host.
    ReportRunnerLinks::SetMergeBaseHooks(nullptr, nullptr);
    SetMergeBaseHost(nullptr);
}
} // namespace MergeBaseLinks
