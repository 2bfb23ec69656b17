/*
 * Counts the two register totals in a worker thread and brings them back to the thread that owns
 * the context object. A start clears the shared slot, the worker fills it under the mutex and
 * posts a queued call, and whichever comes first, that call or an explicit wait, empties the slot
 * and runs the callback. Emptying the slot keeps one result from being handed on twice.
 */
#include "register/main/TotalsCount.h"

#include "platform/sql/DriverHandles.h"
#include "platform/sql/SqlDialect.h"

#include <QAtomicInteger>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <optional>

struct TotalsCount::Shared {
    QMutex mutex;
    std::optional<Result> result;
};

namespace {
QAtomicInteger<quint64> g_copies;

// The holder rows whose parcel exists (each matches one parcel at most, the
// key being unique): read in holder-index order, each parcel found by its key.
const char* const kHolders =
    "Select COUNT( *) From USERREC U WHERE EXISTS (Select 1 From OBJECT O WHERE O.ID_OBJECT = U.ID_OBJECT)";
const char* const kParcels = "Select COUNT( *) From OBJECT";

DbKind kindOf(const QSqlDatabase& db) {
    return DriverHandles::postgresOf(db) ? DbKind::PostgreSQL : DbKind::SQLite;
}

// Stores the single value of the count in into, which keeps its old value on failure while error
// takes the driver's text.
bool countInto(QSqlDatabase& db, const char* sql, int& into, QString& error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(SqlDialect::forKind(kindOf(db)).adaptSql(QString::fromLatin1(sql))) || !q.next()) {
        error = q.lastError().text();
        return false;
    }
    into = q.value(0).toInt();
    return true;
}
} // namespace

TotalsCount::TotalsCount() : m_shared(std::make_shared<Shared>()), m_context(std::make_unique<QObject>()) {}

TotalsCount::~TotalsCount() {
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

TotalsCount::Result TotalsCount::countOn(const QString& connectionName) {
    Result r;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    // Returning here keeps the reason of the failed holder count from being overwritten by the
    // second count; parcels stays 0.
    if (!countInto(db, kHolders, r.holders, r.error))
        return r;
    countInto(db, kParcels, r.parcels, r.error);
    return r;
}

void TotalsCount::start(const QString& connectionName, Done done) {
    // The old worker must have ended before its QThread is deleted and before the slot is cleared
    // below, or its late result would be taken for the new count's.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->result.reset();
    }
    m_done = std::move(done);
    // Each count reads through a fresh copy of the connection, made and
    // used in the worker thread only.
    const QString copy =
        connectionName + QStringLiteral("-totals-") + QString::number(g_copies.fetchAndAddRelaxed(1));
    const std::shared_ptr<Shared> shared = m_shared;
    QObject* context = m_context.get();
    m_thread = QThread::create([connectionName, copy, shared, context, this] {
        Result r;
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(connectionName, copy);
            if (db.open()) {
                SqlDialect::forKind(kindOf(db)).prepareConnection(db);
                r = countOn(copy);
            } else {
                r.error = db.lastError().text();
            }
            db.close();
        }
        // Qt wants no QSqlDatabase object left on a connection when it is removed, so db lives in
        // the inner block that has just ended.
        QSqlDatabase::removeDatabase(copy);
        {
            QMutexLocker lock(&shared->mutex);
            shared->result = r;
        }
        // Queued to the context's thread; dropped if the context is gone.
        QMetaObject::invokeMethod(
            context, [this] { deliver(); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

bool TotalsCount::wait() {
    if (!m_thread)
        return false;
    // Once the thread has ended its result is in the slot, with no need for the event loop. The
    // queued call that still arrives later finds the slot empty and does nothing.
    m_thread->wait();
    QMutexLocker lock(&m_shared->mutex);
    const bool has = m_shared->result.has_value();
    lock.unlock();
    deliver();
    return has;
}

void TotalsCount::deliver() {
    std::optional<Result> r;
    {
        QMutexLocker lock(&m_shared->mutex);
        // Taken out under the lock but handed on after it: a callback that calls start locks this
        // same non-recursive mutex again.
        r.swap(m_shared->result);
    }
    if (r && m_done)
        m_done(*r);
}
