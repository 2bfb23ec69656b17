/*
 * Opens a fresh database on SQLite or PostgreSQL, runs SQL on it and plants triggers that make
 * chosen statements fail. The query helpers end in runOn(), which adapts the portable SQL to the
 * dialect, binds the values and turns a database error into a VlmError. The injection helpers send
 * their own SQL straight to the driver and adapt just the condition. The static functions take a
 * connection, so they also work on one from another().
 */
#include "testsupport/TestDb.h"

#include "platform/VlmError.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/InsertRows.h"

#include <QSqlError>
#include <QSqlRecord>

std::unique_ptr<TestDb> TestDb::open(DbKind kind, const std::function<void(TestDb&)>& prepare) {
    // make_unique cannot reach the protected constructor. The object is owned before start() runs,
    // so an exception there or in prepare still destroys it.
    std::unique_ptr<TestDb> t(new TestDb);
    t->start(kind);
    if (prepare)
        prepare(*t);
    return t;
}

void TestDb::start(DbKind kind) {
    if (kind == DbKind::PostgreSQL) {
        // The database must exist before the connection opens, and pg keeps it until this object
        // goes.
        pg = std::make_unique<PgTestDatabase>();
        conn.open(ConnectionTarget::fromServer(pg->serverText(), env.workFolder()), pg->user(), QString());
    } else {
        conn.open(ConnectionTarget::fromServer(QString(), env.workFolder()), QStringLiteral("sa"), QString());
    }
}

void TestDb::startWithSchema(DbKind kind, const QString& recipe, const SchemaBuilder& build) {
    if (kind == DbKind::PostgreSQL) {
        pg = std::make_unique<PgTestDatabase>(PgTestDatabase::schemaTemplate(recipe, build));
        conn.open(ConnectionTarget::fromServer(pg->serverText(), env.workFolder()), pg->user(), QString());
    } else {
        const ConnectionTarget target = ConnectionTarget::fromServer(QString(), env.workFolder());
        // The copy must be in place before the connection opens: copySchemaFile() removes the file
        // of that name and its logs first.
        copySchemaFile(recipe, build, target.sqliteFile);
        conn.open(target, QStringLiteral("sa"), QString());
    }
}

TestDb::~TestDb() {
    // Ends the session before the members are destroyed, as pg drops its database in its
    // destructor.
    conn.close();
}

QString TestDb::q(const QString& name) const {
    return d().quoteIdentifier(name);
}

std::unique_ptr<DbConnection> TestDb::another() const {
    auto c = std::make_unique<DbConnection>();
    if (isPg())
        c->open(ConnectionTarget::fromServer(pg->serverText(), env.workFolder()), pg->user(), QString());
    else
        c->open(conn.target(), QStringLiteral("sa"), QString());
    return c;
}

QSqlQuery TestDb::runOn(const DbConnection& conn, const QString& sql, const QVariantList& binds) {
    QSqlQuery q(conn.database());
    const QString text = conn.dialect().adaptSql(sql);
    // Without values the text runs unprepared. In both cases the query comes back before its first
    // row, so the caller needs next() to reach it.
    if (binds.isEmpty()) {
        if (!q.exec(text))
            throw VlmError(text + QStringLiteral(": ") + q.lastError().text());
        return q;
    }
    if (!q.prepare(text))
        throw VlmError(text + QStringLiteral(": ") + q.lastError().text());
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw VlmError(text + QStringLiteral(": ") + q.lastError().text());
    return q;
}

// Sends the rows in statements of up to 100: 250 rows make 100, 100 and 50, and no rows send
// nothing. Each row needs one value per column, because the values are bound as one flat list.
// Table and column names go in unquoted. No transaction is opened here, so when a later statement
// fails the earlier ones stay, unless the caller has opened one.
void insertRows(const DbConnection& conn, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows) {
    constexpr qsizetype kPerStatement = 100;
    // Three columns give "(?, ?, ?)".
    const QString tuple =
        QStringLiteral("(?") + QStringLiteral(", ?").repeated(columns.size() - 1) + QLatin1Char(')');
    for (qsizetype first = 0; first < rows.size(); first += kPerStatement) {
        const qsizetype count = std::min(kPerStatement, rows.size() - first);
        QStringList tuples;
        QVariantList binds;
        for (qsizetype i = first; i < first + count; ++i) {
            tuples << tuple;
            binds << rows[i];
        }
        TestDb::runOn(conn,
                      QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                          .arg(table, columns.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", "))),
                      binds);
    }
}

QVariantList TestDb::runAll(const DbConnection& conn, const QString& sql, const QVariantList& binds) {
    QSqlQuery q = runOn(conn, sql, binds);
    QVariantList r;
    // Only the first column of each row is kept.
    while (q.next())
        r << q.value(0);
    return r;
}

QSqlQuery TestDb::run(const QString& sql, const QVariantList& binds) const {
    return runOn(conn, sql, binds);
}

QVariantList TestDb::column(const QString& sql, const QVariantList& binds) const {
    return runAll(conn, sql, binds);
}

QVariant TestDb::value(const QString& sql, const QVariantList& binds) const {
    const QVariantList r = column(sql, binds);
    // No row gives an invalid QVariant. isNull() is also true for an SQL NULL, so isValid() is
    // what tells the two apart.
    return r.isEmpty() ? QVariant() : r.first();
}

QVariantList TestDb::row(const QString& sql, const QVariantList& binds) const {
    QSqlQuery query = run(sql, binds);
    QVariantList r;
    // Reads the first row only; without one the list stays empty.
    if (query.next())
        for (int i = 0; i < query.record().count(); ++i)
            r << query.value(i);
    return r;
}

int TestDb::count(const QString& table, const QString& where, const QVariantList& binds) const {
    // The table name is quoted here, but the condition goes in as written and its placeholders
    // take the binds in order.
    QString sql = QStringLiteral("Select Count(*) From ") + q(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" Where ") + where;
    return value(sql, binds).toInt();
}

QStringList TestDb::snapshot(const QString& table) const {
    QSqlQuery query = run(QStringLiteral("Select * From ") + q(table));
    QStringList rows;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i) {
            const QVariant v = query.value(i);
            // Marks NULL so that it differs from an empty string, which a plain toString() would
            // not show.
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    // The query has no ORDER BY, so sorting the texts keeps the server's row order out of a
    // comparison.
    rows.sort();
    return rows;
}

namespace {
// Lower case makes the name the same however the caller writes the operation: "Orders" with
// "UPDATE" or "update" gives vlm_fail_orders_update. There is thus one trigger for each table and
// operation.
QString triggerName(const QString& table, const QString& operation) {
    return QStringLiteral("vlm_fail_%1_%2").arg(table.toLower(), operation.toLower());
}
} // namespace

void TestDb::failOn(const QString& table, const QString& operation, const QString& when) {
    injectOn(conn, table, operation, when, Injected::Failure);
}

void TestDb::injectOn(const DbConnection& conn, const QString& table, const QString& operation,
                      const QString& when, Injected what) {
    const QString op = operation.toUpper();
    const QString name = triggerName(table, op);
    // Drops an earlier injection for the same table and operation, so a second call replaces its
    // condition instead of failing on the existing name.
    stopInjecting(conn, table, op);
    const SqlDialect& d = conn.dialect();
    // Adapted here because the exec below sends its text as it stands.
    const QString cond = when.isEmpty() ? QString() : d.adaptSql(when);
    auto exec = [&conn](const QString& sql) {
        QSqlQuery query(conn.database());
        if (!query.exec(sql))
            throw VlmError(sql + QStringLiteral(": ") + query.lastError().text());
    };
    const QString quoted = d.quoteIdentifier(table);
    if (conn.target().kind == DbKind::PostgreSQL) {
        const bool lose = what == Injected::LostConnection;
        const QString function =
            lose ? QStringLiteral("vlm_lost_connection") : QStringLiteral("vlm_injected_failure");
        // A session may end itself: the server drops it as soon as the
        // statement looks for interrupts, its transaction rolled back.
        const QString body =
            lose ? QStringLiteral("PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW;")
                 : QStringLiteral("RAISE EXCEPTION 'injected failure';");
        // The function is shared by the triggers of its kind in this database, hence OR REPLACE;
        // dropping a trigger leaves it behind.
        exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN %2 END $$")
                 .arg(function, body));
        // PostgreSQL wants parentheses around the WHEN condition. The arguments go in with a
        // single arg() call, so a percent sign with a digit inside the condition, as in LIKE '%1',
        // is not taken for a placeholder.
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION %5()")
                 .arg(name, op, quoted, cond.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(cond),
                      function));
    } else {
        // ABORT undoes the statement but leaves the transaction open, whereas the exception on
        // PostgreSQL makes its transaction unusable until a rollback.
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 BEGIN SELECT RAISE(ABORT, "
                            "'injected failure'); END")
                 .arg(name, op, quoted, cond.isEmpty() ? QString() : QStringLiteral("WHEN %1").arg(cond)));
    }
}

void TestDb::stopFailing(const QString& table, const QString& operation) {
    stopInjecting(conn, table, operation);
}

// Does nothing when no such trigger exists, which lets injectOn() call it first. It needs a live
// session: after a lost connection, pass one that has been opened anew.
void TestDb::stopInjecting(const DbConnection& conn, const QString& table, const QString& operation) {
    const QString name = triggerName(table, operation);
    QSqlQuery query(conn.database());
    // On PostgreSQL a trigger name belongs to its table, so the table must be named; in SQLite the
    // name alone is enough.
    const QString sql = conn.target().kind == DbKind::PostgreSQL
                            ? QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2")
                                  .arg(name, conn.dialect().quoteIdentifier(table))
                            : QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name);
    if (!query.exec(sql))
        throw VlmError(sql + QStringLiteral(": ") + query.lastError().text());
}
