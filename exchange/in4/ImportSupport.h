#pragma once
// What every import shares, the exchange-text import included: the lock
// under which an import tests a cadastral number and stores it, and the
// re-read after a failure that never hides the failure.
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"

#include <exception>
#include <functional>

namespace ImportSupport {

// After a failure: the datasets put back as far as the connection still
// allows. The failure is what the user is told: an error of the re-read
// itself (the server gone as well) gives way to it.
inline void RereadAfterFailure(const std::function<void()>& reread) {
    try {
        reread();
    } catch (const std::exception&) {
    }
}

// Makes the test whether a cadastral number is already stored and the
// parcel's insert one step between workstations, as the numbering of new
// rows does: on PostgreSQL the parcel table is locked against other writers
// to the end of the transaction (taken first in it, before any write to the
// table); on SQLite the transaction began with the database's write lock.
inline void LockParcelNumbers(DbConnection& c) {
    if (c.dialect().kind() != DbKind::PostgreSQL)
        return;
    SqlRun::exec(c,
                 QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                     .arg(c.dialect().quoteIdentifier(QStringLiteral("Object"))),
                 {}, SqlText::Ready);
}

} // namespace ImportSupport
