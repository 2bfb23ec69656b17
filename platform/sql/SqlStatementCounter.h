#pragma once
#include <QSqlDatabase>
#include <QtGlobal>

// Counts the statements an SQLite connection runs, whoever runs them (the
// datasets, the data modules' services, the recalculations), for the
// benchmarks that hold a hot path to a fixed number of statements. Only
// SQLite connections are counted; starting on another back end does nothing.
namespace SqlStatementCounter {
// Starts counting on the connection (from 0); false when it cannot be counted.
bool start(const QSqlDatabase& db);
// Statements run since start; 0 for a connection not counted.
quint64 count(const QSqlDatabase& db);
void stop(const QSqlDatabase& db);
} // namespace SqlStatementCounter
