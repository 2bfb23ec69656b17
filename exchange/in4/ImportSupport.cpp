#include "exchange/in4/ImportSupport.h"

#include "common/GreedGauges.h"
#include "platform/sql/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ImportSupport {

QString WaitingText() {
    return QStringLiteral("Ожидание: на другой рабочей станции идёт импорт");
}

QString WaitStoppedText() {
    return QStringLiteral("Импорт отменён во время ожидания импорта на другой рабочей станции");
}

bool LockParcelNumbers(DbConnection& c, GreedGauges* gauges) {
    if (c.dialect().kind() != DbKind::PostgreSQL)
        return true;
    const QString lock = QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                             .arg(c.dialect().quoteIdentifier(QStringLiteral("Object")));
    if (!gauges) {
        SqlRun::exec(c, lock, {}, SqlText::Ready);
        return true;
    }
    // A try waits a quarter of a second in the lock's queue; between tries
    // the window is let through and asked whether to stop. A try that times
    // out undoes only itself (its savepoint), the waiting time set for it
    // included.
    static const QString kLockNotAvailable = QStringLiteral("55P03");
    bool waiting = false;
    for (;;) {
        {
            Transaction attempt(c);
            SqlRun::exec(c, QStringLiteral("SET LOCAL lock_timeout = 250"), {}, SqlText::Ready);
            QSqlQuery q(c.database());
            if (q.exec(lock)) {
                SqlRun::exec(c, QStringLiteral("SET LOCAL lock_timeout TO DEFAULT"), {}, SqlText::Ready);
                attempt.commit();
                if (waiting)
                    gauges->SetText(QString());
                return true;
            }
            if (q.lastError().nativeErrorCode() != kLockNotAvailable)
                throw VlmError(SqlRun::failureMessage(lock, q.lastError()));
        }
        if (!waiting) {
            gauges->SetText(WaitingText());
            waiting = true;
        }
        if (gauges->Stopped()) {
            gauges->SetText(QString());
            return false;
        }
    }
}

} // namespace ImportSupport
