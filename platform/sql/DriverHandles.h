#pragma once
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <initializer_list>

struct pg_conn;
struct sqlite3;

namespace DriverHandles {

// The driver's handle of its connection when it is of that type (libpq's
// connection struct is declared by the driver as "pg_conn*").
template <typename Handle>
Handle* handleOf(const QSqlDatabase& db, std::initializer_list<const char*> typeNames) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid())
        return nullptr;
    for (const char* name : typeNames)
        if (qstrcmp(h.typeName(), name) == 0)
            return *static_cast<Handle* const*>(h.constData());
    return nullptr;
}

inline pg_conn* postgresOf(const QSqlDatabase& db) {
    return handleOf<pg_conn>(db, {"pg_conn*", "PGconn*"});
}
inline sqlite3* sqliteOf(const QSqlDatabase& db) {
    return handleOf<sqlite3>(db, {"sqlite3*"});
}

} // namespace DriverHandles
