/*
 * Counts statements through SQLite's trace hook: a heap counter, kept in a table under the
 * connection's native handle, is raised by the hook from start until stop.
 */
#include "platform/sql/SqlStatementCounter.h"

#include <QHash>
#include <QSqlDriver>
#include <QVariant>
#include <memory>
#include <sqlite3.h>

namespace {
sqlite3* sqliteOf(const QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // Another driver's handle has a different type name, so the cast below is reached only for a
    // real sqlite3 pointer.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

QHash<sqlite3*, std::shared_ptr<quint64>>& counters() {
    static QHash<sqlite3*, std::shared_ptr<quint64>> c;
    return c;
}

int onTrace(unsigned type, void* context, void*, void* text) {
    // A statement's start; a trigger program reports its own start ("-- ...")
    // under the statement that fired it, and does not count again.
    const char* sql = static_cast<const char*>(text);
    if (type == SQLITE_TRACE_STMT && !(sql && sql[0] == '-' && sql[1] == '-'))
        ++*static_cast<quint64*>(context);
    return 0;
}
} // namespace

namespace SqlStatementCounter {
bool start(const QSqlDatabase& db) {
    sqlite3* h = sqliteOf(db);
    if (!h)
        return false;
    auto counter = std::make_shared<quint64>(0);
    // Starting again replaces the earlier counter, so the count goes back to 0.
    counters().insert(h, counter);
    return sqlite3_trace_v2(h, SQLITE_TRACE_STMT, onTrace, counter.get()) == SQLITE_OK;
}

quint64 count(const QSqlDatabase& db) {
    const auto c = counters().value(sqliteOf(db));
    // A handle without an entry, null included, gives an empty pointer.
    return c ? *c : 0;
}

void stop(const QSqlDatabase& db) {
    if (sqlite3* h = sqliteOf(db)) {
        // Unhook before removing: the hook holds a bare pointer to the counter, which the table's
        // entry keeps alive.
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        counters().remove(h);
    }
}
} // namespace SqlStatementCounter
