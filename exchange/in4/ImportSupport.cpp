/*
 * Takes the lock on the parcel table for an import and supplies the texts told while it waits or
 * is stopped.
 */
#include "exchange/in4/ImportSupport.h"

#include "common/GreedLockWait.h"
#include "platform/sql/LockWait.h"

namespace ImportSupport {

QString WaitingText() {
    return GreedLockWait::WaitingText();
}

QString WaitStoppedText() {
    return QStringLiteral("Импорт отменён во время ожидания импорта на другой рабочей станции");
}

bool LockParcelNumbers(DbConnection& c, GreedGauges* gauges) {
    if (!gauges) {
        LockWait::LockTable(c, QStringLiteral("Object"));
        return true;
    }
    // Must be alive during the lock call, so that the wait shows on these gauges.
    GreedWaitScope waiting(*gauges);
    try {
        LockWait::LockTable(c, QStringLiteral("Object"));
    } catch (const LockWaitStopped&) {
        return false;
    }
    return true;
}

} // namespace ImportSupport
