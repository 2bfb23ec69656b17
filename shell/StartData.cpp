#include "shell/StartData.h"

#include "platform/system/AppPaths.h"
#include "shell/StartupLog.h"

namespace {
TStartData* g_data = nullptr;
}

TStartData::TStartData()
    : StartPath(AppPaths::workFolder()), WorkPath(StartPath), VersionText(VlmVersion::Version),
      EditionText(VlmVersion::Edition) {}

TStartData::~TStartData() {
    // Destroying an unregistered object must not drop the registered one.
    if (g_data == this)
        g_data = nullptr;
}

TStartData& StartData() {
    if (g_data)
        return *g_data;
    static TStartData standIn;
    standIn.StartPath = AppPaths::workFolder();
    standIn.WorkPath = standIn.StartPath;
    return standIn;
}

void SetStartData(TStartData* data) {
    g_data = data;
}
