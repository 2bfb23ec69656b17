/*
 * Starts a clock at construction and hands the limit to the back end: SQLite polls it through a
 * callback, while PostgreSQL's server does its own timing.
 */
#include "platform/sql/QueryTimeLimit.h"

#include "platform/VlmError.h"
#include "platform/sql/DriverHandles.h"

#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {
// Virtual machine steps between two looks at the clock.
constexpr int kProgressSteps = 10000;
} // namespace

QueryTimeLimit::QueryTimeLimit(const QSqlDatabase& db, int seconds) : m_db(db), m_seconds(seconds) {
    m_clock.start();
    if (sqlite3* lite = DriverHandles::sqliteOf(m_db)) {
        // SQLite keeps this raw pointer, and one handler per connection, so the destructor must
        // clear it.
        sqlite3_progress_handler(lite, kProgressSteps, &QueryTimeLimit::onProgress, this);
    } else if (DriverHandles::postgresOf(m_db)) {
        QSqlQuery q(m_db);
        // The server takes milliseconds: 30 s is sent as 30000.
        if (!q.exec(QStringLiteral("SET LOCAL statement_timeout = %1").arg(qint64(m_seconds) * 1000)))
            throw VlmError(q.lastError().databaseText().trimmed());
    }
}

QueryTimeLimit::~QueryTimeLimit() {
    if (sqlite3* lite = DriverHandles::sqliteOf(m_db))
        sqlite3_progress_handler(lite, 0, nullptr, nullptr);
}

int QueryTimeLimit::onProgress(void* self) {
    auto* limit = static_cast<QueryTimeLimit*>(self);
    if (limit->m_clock.elapsed() >= qint64(limit->m_seconds) * 1000)
        limit->m_interrupted = true;
    // Nonzero makes SQLite abort the running statement with SQLITE_INTERRUPT.
    return limit->m_interrupted ? 1 : 0;
}

bool QueryTimeLimit::reached() const {
    // On PostgreSQL the flag stays false, so the clock alone answers.
    return m_interrupted || m_clock.elapsed() >= qint64(m_seconds) * 1000;
}

QString QueryTimeLimit::message() const {
    return QStringLiteral("Запрос остановлен: он выполнялся дольше %1 с, допустимого для запросов отчётов")
        .arg(m_seconds);
}
