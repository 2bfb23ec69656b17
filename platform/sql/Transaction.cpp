#include "platform/sql/Transaction.h"

#include "platform/VlmError.h"
#include "platform/sql/ConnectionLost.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/LockWait.h"
#include "platform/sql/SqliteLog.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QHash>
#include <QMutex>

#include <atomic>
#include <cstring>

namespace {
QString failure(const QString& sql, const QSqlError& error) {
    LockWait::ThrowIfUnansweredStop(error);
    if (connectionLost(error))
        return ConnectionLost::Text();
    return QStringLiteral("Не можливо виконати SQL запрос:\n") + sql + QStringLiteral("\n") + error.text();
}

QString reason(const QSqlError& error) {
    LockWait::ThrowIfUnansweredStop(error);
    return connectionLost(error) ? ConnectionLost::Text() : error.text();
}

bool isSqlite(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QSQLITE");
}

// Transactions this type began, per connection. libpq reports a connection
// with an unread result as busy, inside a transaction or not; there this
// count decides.
QMutex openMutex;
QHash<QString, int>& openCounts() {
    static QHash<QString, int> counts;
    return counts;
}
void countOpen(const QString& connection, int delta) {
    QMutexLocker lock(&openMutex);
    int& n = openCounts()[connection];
    n += delta;
    if (n <= 0)
        openCounts().remove(connection);
}
bool ownOpen(const QString& connection) {
    QMutexLocker lock(&openMutex);
    return openCounts().value(connection) > 0;
}

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    const char* type = handle.typeName();
    if (!type || std::strcmp(type, "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

QString nextSavepointName() {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("vlm_sp%1").arg(++counter);
}

// Begins a writing transaction on SQLite, the write lock taken now.
void beginSqliteWrite(const QSqlDatabase& db) {
    static const QString begin = QStringLiteral("BEGIN IMMEDIATE");
    sqlite3* h = sqliteHandle(db);
    if (!h) {
        QSqlQuery q(db);
        if (!q.exec(begin))
            throw VlmError(failure(begin, q.lastError()));
        return;
    }
    auto fail = [h] {
        return VlmError(
            failure(begin, QSqlError(QStringLiteral("Unable to execute statement"),
                                     QString::fromUtf8(sqlite3_errmsg(h)), QSqlError::StatementError)));
    };
    LockWaitFace* face = LockWait::face();
    if (!face) {
        // The connection's busy timeout: a minute, then a failure.
        const int rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return;
        if ((rc & 0xff) == SQLITE_BUSY)
            throw VlmError(
                QStringLiteral("База данных занята: другая программа записывает в неё дольше минуты. "
                               "Ничего не записано; повторите позже."));
        throw fail();
    }
    // Tries of a quarter of a second each, the face asked between them;
    // then the connection's own minute again (set where it was opened).
    sqlite3_busy_timeout(h, 250);
    struct Restore {
        sqlite3* h;
        ~Restore() { sqlite3_busy_timeout(h, SqliteLog::kBusyTimeoutMs); }
    } restore{h};
    LockWait::Repeat(*face, [&] {
        const int rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return true;
        if ((rc & 0xff) == SQLITE_BUSY)
            return false;
        throw fail();
    });
}

} // namespace

Transaction::Transaction(DbConnection& connection) : Transaction(connection.database()) {}

Transaction::Transaction(const QSqlDatabase& db) : m_db(db) {
    if (!m_db.isOpen())
        throw VlmError(QStringLiteral("Нет соединения с базой данных"));
    if (active(m_db)) {
        m_savepoint = nextSavepointName();
        run(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else if (isSqlite(m_db)) {
        // The write lock is taken now: a second writer waits for it instead
        // of failing when it first writes.
        beginSqliteWrite(m_db);
    } else if (!m_db.transaction()) {
        throw VlmError(reason(m_db.lastError()));
    }
    m_open = true;
    countOpen(m_db.connectionName(), 1);
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    // Nothing may escape a destructor; the server drops the work of a lost
    // connection by itself.
    try {
        rollback();
    } catch (...) {
    }
}

void Transaction::run(const QString& sql) {
    if (sqlite3* h = sqliteHandle(m_db)) {
        // Straight to SQLite: a savepoint around each posted row costs no
        // more than the statement itself.
        char* error = nullptr;
        if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString reason = QString::fromUtf8(error ? error : sqlite3_errmsg(h));
            sqlite3_free(error);
            throw VlmError(failure(sql, QSqlError(QStringLiteral("Unable to execute statement"), reason,
                                                  QSqlError::StatementError)));
        }
        return;
    }
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throw VlmError(failure(sql, q.lastError()));
}

void Transaction::commit() {
    if (!m_open)
        throw VlmError(QStringLiteral("Транзакция уже завершена"));
    if (!m_savepoint.isEmpty()) {
        run(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    } else if (isSqlite(m_db)) {
        run(QStringLiteral("COMMIT"));
    } else if (!m_db.commit()) {
        throw VlmError(reason(m_db.lastError())); // the destructor rolls back
    }
    m_open = false;
    countOpen(m_db.connectionName(), -1);
}

void Transaction::rollback() {
    if (!m_open)
        return;
    m_open = false;
    countOpen(m_db.connectionName(), -1);
    QSqlQuery q(m_db);
    if (!m_savepoint.isEmpty()) {
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
        q.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    } else if (isSqlite(m_db)) {
        // A failed statement may already have ended the transaction.
        if (active(m_db))
            q.exec(QStringLiteral("ROLLBACK"));
    } else {
        m_db.rollback();
    }
}

bool Transaction::active(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    const char* type = handle.typeName();
    if (!type)
        return false;
    if (std::strcmp(type, "sqlite3*") == 0) {
        sqlite3* h = *static_cast<sqlite3* const*>(handle.data());
        return h && sqlite3_get_autocommit(h) == 0;
    }
    // libpq's connection struct is named pg_conn; the driver declares the pointer by that name.
    if (std::strcmp(type, "pg_conn*") == 0 || std::strcmp(type, "PGconn*") == 0) {
        PGconn* h = *static_cast<PGconn* const*>(handle.data());
        if (!h)
            return false;
        switch (PQtransactionStatus(h)) {
        case PQTRANS_INTRANS:
        case PQTRANS_INERROR:
            return true;
        case PQTRANS_ACTIVE: // busy with an unread result: in or out of a transaction
            return ownOpen(db.connectionName());
        default:
            return false;
        }
    }
    return false;
}
