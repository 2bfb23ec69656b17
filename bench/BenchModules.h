#pragma once
// The working data modules of a benchmark run, opened as a start opens them.
#include "bench/BenchSupport.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmVersion.h"
#include "platform/system/Registry.h"
#include "shell/Settings.h"

#include <QDir>

#include <memory>

namespace Bench {

// Over the folder (made if missing): this build's version recorded (so no
// upgrade runs), the general module, then the working module, then the
// settings read. Dropped in the opposite order, the globals cleared.
struct Modules {
    std::unique_ptr<TDM2> dm2;
    std::unique_ptr<TDM1> dm1;
    explicit Modules(const QString& folder) {
        QDir().mkpath(folder);
        useFolder(folder);
        Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, QStringLiteral("Version"),
                             VlmVersion::Version);
        dm2 = std::make_unique<TDM2>();
        DM2 = dm2.get();
        dm2->Create();
        dm1 = std::make_unique<TDM1>();
        DM1 = dm1.get();
        dm1->Create();
        Settings::LoadOrSaveSettings(0);
    }
    ~Modules() {
        dm1.reset();
        DM1 = nullptr;
        dm2.reset();
        DM2 = nullptr;
    }
    Modules(const Modules&) = delete;
    Modules& operator=(const Modules&) = delete;
};

} // namespace Bench
