#pragma once
// What the imports of outside texts share around their one transaction:
// the gauges closed on every way out, and a dataset put back on what the
// database holds after a failure or a stop.
#include "common/GreedGauges.h"
#include "platform/dataset/Dataset.h"

namespace StoreSupport {

struct GaugesCloser {
    GreedGauges& g;
    ~GaugesCloser() { g.Close(); }
};

inline void Reread(Dataset* ds) {
    if (!ds)
        return;
    if (ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert)
        ds->cancel();
    if (ds->isActive())
        ds->refresh();
}

} // namespace StoreSupport
