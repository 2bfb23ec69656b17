/*
 * Answers for SQLite and PostgreSQL how a name is quoted and whether a table exists. The dialects
 * hold no state, so forKind hands out one shared object of each for the whole run.
 */
#include "platform/SqlDialect.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
// Only this one prefix goes, in any case: DBO.Lines gives Lines, while another owner's name stays
// and is quoted as part of the name.
QString stripOwner(QString name) {
    if (name.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        name.remove(0, 4);
    return name;
}

class SqliteDialect : public SqlDialect {
public:
    DbKind kind() const override { return DbKind::SQLite; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    QString quoteIdentifier(const QString& name) const override {
        QString n = stripOwner(name);
        n.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + n + QLatin1Char('"');
    }
    bool tableExists(const QSqlDatabase& db, const QString& table) const override {
        QSqlQuery q(db);
        // SQLite's = compares text exactly although its table names ignore case, hence lower on
        // both sides. A query that fails reads as no table.
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"));
        q.addBindValue(stripOwner(table));
        return q.exec() && q.next();
    }
};

class PostgresDialect : public SqlDialect {
public:
    DbKind kind() const override { return DbKind::PostgreSQL; }
    QString driverName() const override { return QStringLiteral("QPSQL"); }
    QString quoteIdentifier(const QString& name) const override {
        // PostgreSQL folds only unquoted names, so a quoted "Lines" would miss a table created as
        // lines.
        QString n = stripOwner(name).toLower();
        n.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + n + QLatin1Char('"');
    }
    bool tableExists(const QSqlDatabase& db, const QString& table) const override {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT 1 FROM information_schema.tables "
                                 "WHERE table_schema = current_schema() AND table_name = lower(?)"));
        q.addBindValue(stripOwner(table));
        return q.exec() && q.next();
    }
};
} // namespace

void SqlDialect::prepareConnection(QSqlDatabase&) const {}

const SqlDialect& SqlDialect::forKind(DbKind kind) {
    static const SqliteDialect sqlite;
    static const PostgresDialect pg;
    return kind == DbKind::SQLite ? static_cast<const SqlDialect&>(sqlite) : pg;
}
