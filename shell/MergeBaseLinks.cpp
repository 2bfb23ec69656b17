#include "shell/MergeBaseLinks.h"

#include "data/Data1.h"
#include "data/MergeBaseHost.h"
#include "platform/report/ReportDataSource.h"
#include "shell/ReportRunner.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

namespace {
class ShellMergeBaseHost : public MergeBaseHost {
public:
    QString ReportPath() override {
        TStartData& start = StartData();
        start.ReportPath = MergeBaseFolder(Settings::Text(Setting::Edit99), start.StartPath);
        return start.ReportPath;
    }
    QString StartPath() const override { return StartData().StartPath; }
    QString SettingText(const QString& section, const QString& key) const override {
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

std::shared_ptr<ReportDataSource> openMergeBase() {
    if (!DM1)
        return nullptr;
    DM1->BuildMergeBase(false);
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
    ReportRunnerLinks::SetMergeBaseHooks(nullptr, nullptr);
    SetMergeBaseHost(nullptr);
}
} // namespace MergeBaseLinks
