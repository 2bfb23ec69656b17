#pragma once
#include <QSqlDatabase>
#include <QString>

enum class DbKind { SQLite, PostgreSQL };

// What differs between the two back ends. Everything that builds SQL text
// asks the dialect of its connection; values always travel as bound parameters.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    virtual DbKind kind() const = 0;
    virtual QString driverName() const = 0;
    // Quotes a table or column name as the back end stores it (PostgreSQL
    // objects are created lower-case).
    virtual QString quoteIdentifier(const QString& name) const = 0;
    // Whether a table exists in the connected database.
    virtual bool tableExists(const QSqlDatabase& db, const QString& table) const = 0;
    // Called once on a freshly opened connection.
    virtual void prepareConnection(QSqlDatabase& db) const;

    static const SqlDialect& forKind(DbKind kind);
};
