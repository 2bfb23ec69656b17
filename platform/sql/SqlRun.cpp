/*
 * Fits a caller's SQL to the connected back end, runs it, and either returns a query ready for
 * reading or throws. The exec and execNamed overloads all end in the run template, to which they
 * pass a small function that binds the values by position or by name. Two texts travel side by
 * side: fitted() makes the one that is sent, while error messages quote the caller's own. The
 * overloads without a connection pass on DbConnection::current().
 */
#include "platform/sql/SqlRun.h"

#include "platform/VlmError.h"
#include "platform/sql/ConnectionLost.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/LockWait.h"
#include "platform/sql/SqlDialect.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace SqlRun {

QString failureText(const QString& sql) {
    return QStringLiteral("Не можливо виконати SQL запрос:\n") + sql;
}

QString failureMessage(const QString& sql, const QSqlError& error) {
    // A lost session is no fault of the statement: it is not shown; nor is
    // a wait for a silent server that the user ended.
    if (connectionLost(error))
        return ConnectionLost::Text();
    if (LockWait::UnansweredStop(error))
        return error.databaseText();
    return failureText(sql) + QLatin1Char('\n') + error.text();
}

// Copies the text between matches unchanged and puts the quoted name in place of each match: "FROM
// {Act} a" becomes "FROM ", the quoted Act, then " a". The pattern takes ASCII letters, digits and
// underscores only, so braces around anything else stay as written.
QString quoteNames(const SqlDialect& dialect, const QString& sql) {
    static const QRegularExpression name(QStringLiteral("\\{(\\w+)\\}"));
    QString out;
    out.reserve(sql.size() + 32);
    qsizetype from = 0;
    for (auto it = name.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(sql).mid(from, m.capturedStart() - from);
        out += dialect.quoteIdentifier(m.captured(1));
        from = m.capturedEnd();
    }
    out += QStringView(sql).mid(from);
    return out;
}

QString fitted(const SqlDialect& dialect, const QString& sql, SqlText form) {
    switch (form) {
    case SqlText::ServerDialect:
        return dialect.adaptSql(sql);
    case SqlText::Braced:
        return quoteNames(dialect, sql);
    case SqlText::Ready:
        break;
    }
    return sql;
}

namespace {
template <typename Bind>
QSqlQuery run(DbConnection& c, const QString& sql, bool anyBinds, SqlText form, Bind bind) {
    QSqlQuery q(c.database());
    // Has to be set before the statement is prepared or executed; callers can then only step
    // forward through the rows.
    q.setForwardOnly(true);
    const QString text = fitted(c.dialect(), sql, form);
    bool ok = false;
    // Without values the prepare step is skipped. A failed prepare leaves ok false and binds
    // nothing, so it ends in the same checks as a failed exec.
    if (!anyBinds) {
        ok = q.exec(text);
    } else if (q.prepare(text)) {
        bind(q);
        ok = q.exec();
    }
    // Must come before the general throw below, which would otherwise report such a stop as an
    // ordinary VlmError.
    if (!ok)
        LockWait::ThrowIfUnansweredStop(q.lastError());
    // The driver is asked about the connection first; failureMessage() then examines the error
    // itself.
    if (!ok)
        throw VlmError(connectionLost(q.driver()) ? ConnectionLost::Text()
                                                  : failureMessage(sql, q.lastError()));
    return q;
}
} // namespace

QSqlQuery exec(DbConnection& connection, const QString& sql, const QVariantList& binds, SqlText form) {
    return run(connection, sql, !binds.isEmpty(), form, [&](QSqlQuery& q) {
        for (const QVariant& v : binds)
            q.addBindValue(v);
    });
}

QSqlQuery exec(const QString& sql, const QVariantList& binds, SqlText form) {
    return exec(DbConnection::current(), sql, binds, form);
}

QSqlQuery execNamed(DbConnection& connection, const QString& sql, const QVariantMap& binds, SqlText form) {
    return run(connection, sql, !binds.isEmpty(), form, [&](QSqlQuery& q) {
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            q.bindValue(it.key(), it.value());
    });
}

// A row of NULLs still gives one null variant per column, so an empty list means that no row came.
QVariantList firstRow(DbConnection& connection, const QString& sql, const QVariantList& binds, SqlText form) {
    QSqlQuery q = exec(connection, sql, binds, form);
    QVariantList row;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
    return row;
}

QVariantList firstRow(const QString& sql, const QVariantList& binds, SqlText form) {
    return firstRow(DbConnection::current(), sql, binds, form);
}

} // namespace SqlRun
