#pragma once
// The statements an SQLite connection runs while a piece of a test runs.
#include "platform/sql/DriverHandles.h"

#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <sqlite3.h>

inline QStringList sqliteStatements(const QSqlDatabase& db, const std::function<void()>& body) {
    QStringList texts;
    sqlite3* h = DriverHandles::sqliteOf(db);
    sqlite3_trace_v2(
        h, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* text) {
            static_cast<QStringList*>(context)->append(QString::fromUtf8(static_cast<const char*>(text)));
            return 0;
        },
        &texts);
    body();
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    return texts;
}
