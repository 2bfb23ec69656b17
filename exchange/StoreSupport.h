#pragma once
// What the imports of outside texts share around their one transaction:
// the gauges closed on every way out, a dataset put back on what the
// database holds after a failure or a stop, and the lock under which an
// import tests a cadastral number and stores it, and the wait for it.
#include "common/GreedGauges.h"
#include "common/GreedLockWait.h"
#include "exchange/in4/ImportSupport.h"
#include "platform/dataset/Dataset.h"

namespace StoreSupport {

struct GaugesCloser {
    GreedGauges& g;
    ~GaugesCloser() { g.Close(); }
};

// While it lives, a wait of the store for another workstation's import
// (its transaction's begin, the parcel numbers' lock, any numbering lock)
// says so on the store's gauges, and a stop asked on them ends it:
// LockWaitStopped, and the store writes nothing.
using Waiting = GreedWaitScope;

inline void Reread(Dataset* ds) {
    if (!ds)
        return;
    if (ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert)
        ds->cancel();
    if (ds->isActive())
        ds->refresh();
}

using ImportSupport::LockParcelNumbers;
using ImportSupport::LostConnectionReason;
using ImportSupport::RereadAfterFailure;
using ImportSupport::RethrowFailure;

} // namespace StoreSupport
