#pragma once
// What every import shares, the exchange-text import included: the lock
// under which an import tests a cadastral number and stores it, the
// re-read after a failure that never hides the failure, and the failure
// told in the import's own words when the connection is lost.
#include "platform/VlmError.h"
#include "platform/sql/ConnectionLost.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"

#include <exception>
#include <functional>

class GreedGauges;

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

// What the user is told when the connection is lost in the middle of a
// writing operation ("Импорт файла parcels.dxf") at a step of it ("запись
// участка 3"): the transaction went with the session, so nothing of it is
// written (`kept` says what is, for an operation of several).
inline QString LostConnectionReason(const QString& step,
                                    const QString& kept = QStringLiteral("Ничего не записано.")) {
    return QStringLiteral("потеряна связь с сервером базы данных (%1). %2").arg(step, kept);
}
inline QString LostConnectionText(const QString& operation, const QString& step,
                                  const QString& kept = QStringLiteral("Ничего не записано.")) {
    return operation + QStringLiteral(": ") + LostConnectionReason(step, kept);
}

// Called in the handler of a writing operation's failure: a lost
// connection is told as LostConnectionText says, instead of the statement
// that found it gone and the server's words; any other failure goes on as
// it is.
[[noreturn]] inline void RethrowFailure(const DbConnection& c, const QString& operation, const QString& step,
                                        const QString& kept = QStringLiteral("Ничего не записано.")) {
    if (connectionLost(c))
        throw VlmError(LostConnectionText(operation, step, kept));
    throw;
}

// Makes the test whether a cadastral number is already stored and the
// parcel's insert one step between workstations, as the numbering of new
// rows does: on PostgreSQL the parcel table is locked against other writers
// to the end of the transaction (taken first in it, before any write to the
// table), so imports on several workstations run one after another; on
// SQLite the transaction began with the database's write lock. While
// another workstation's import holds the lock, the gauges (when given) say
// so, and a stop asked on them ends the wait: false, nothing locked.
bool LockParcelNumbers(DbConnection& c, GreedGauges* gauges = nullptr);

// What the progress window says while the lock is held elsewhere, and the
// failure of a file whose import was stopped in that wait.
QString WaitingText();
QString WaitStoppedText();

} // namespace ImportSupport
