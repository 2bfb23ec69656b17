#pragma once
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>

// Bounds the time the statements on one connection may run while it lives,
// so that a query that would read for hours ends with a message instead.
// PostgreSQL: statement_timeout set for the transaction open on the
// connection (SET LOCAL; it ends with the transaction). SQLite: a progress
// handler that interrupts the statement running when the time is up.
class QueryTimeLimit {
public:
    QueryTimeLimit(const QSqlDatabase& db, int seconds);
    ~QueryTimeLimit();
    QueryTimeLimit(const QueryTimeLimit&) = delete;
    QueryTimeLimit& operator=(const QueryTimeLimit&) = delete;

    // Whether the limit has ended a statement (or the time is up).
    bool reached() const;
    // The text the user gets when the limit ended the query.
    QString message() const;

private:
    static int onProgress(void* self);
    QSqlDatabase m_db;
    int m_seconds;
    QElapsedTimer m_clock;
    bool m_interrupted = false;
};
