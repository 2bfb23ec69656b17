#include "geometry/GeometryDbSql.h"

#include "platform/DbConnection.h"
#include "platform/SqlDialect.h"
#include "platform/VlmError.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace Geometry::Db::Sql {
namespace {
QString failure(const QString& sql, const QSqlError& error) {
    return error.text() + QStringLiteral("\n") + sql;
}
} // namespace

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

Statement::Statement(const QSqlDatabase& db, const SqlDialect& dialect, const QString& sql)
    : m_query(db), m_sql(quoteNames(dialect, sql)) {
    m_query.setForwardOnly(true);
    if (!m_query.prepare(m_sql))
        throw VlmError(failure(m_sql, m_query.lastError()));
}

Statement& Statement::bind(int position, const QVariant& value) {
    m_query.bindValue(position, value);
    return *this;
}

void Statement::exec() {
    if (!m_query.exec())
        throw VlmError(failure(m_sql, m_query.lastError()));
}

double Statement::number(int column) const {
    return m_query.value(column).toDouble();
}

std::optional<double> Statement::optionalNumber(int column) const {
    const QVariant v = m_query.value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

QVariant number(double value, const char* table, const char* column) {
    if (!std::isfinite(value))
        throw VlmError(
            QStringLiteral("Расчёт дал недопустимое значение %1 для поля %2 таблицы %3; "
                           "данные не изменены")
                .arg(QString::number(value), QString::fromLatin1(column), QString::fromLatin1(table)));
    return QVariant(value);
}

QVariant optionalNumber(const std::optional<double>& value, const char* table, const char* column) {
    return value ? number(*value, table, column) : nullNumber();
}

QVariant nullNumber() {
    return QVariant(QMetaType::fromType<double>());
}
QVariant nullText() {
    return QVariant(QMetaType::fromType<QString>());
}
QVariant nullBlob() {
    return QVariant(QMetaType::fromType<QByteArray>());
}

bool sameText(const QVariant& stored, const QString& value) {
    return stored.toString() == value;
}

bool inTransaction(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    const char* type = handle.typeName();
    if (!type)
        return false;
    if (std::strcmp(type, "sqlite3*") == 0) {
        sqlite3* h = *static_cast<sqlite3* const*>(handle.data());
        return h && sqlite3_get_autocommit(h) == 0;
    }
    // libpq's connection struct is named pg_conn; the driver declares the pointer by that name.
    if (std::strcmp(type, "pg_conn*") == 0 || std::strcmp(type, "PGconn*") == 0) {
        PGconn* h = *static_cast<PGconn* const*>(handle.data());
        return h && PQtransactionStatus(h) != PQTRANS_IDLE;
    }
    return false;
}

Transaction::Transaction(DbConnection& connection) : m_db(connection.database()) {
    if (!m_db.isOpen())
        throw VlmError(QStringLiteral("Нет соединения с базой данных"));
    m_savepoint = inTransaction(m_db);
    if (m_savepoint) {
        run(QStringLiteral("SAVEPOINT vlm_recalc"));
    } else if (!m_db.transaction()) {
        throw VlmError(m_db.lastError().text());
    }
    m_open = true;
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    // Nothing may escape a destructor; the server drops the work of a lost
    // connection by itself.
    if (m_savepoint) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT vlm_recalc"));
        q.exec(QStringLiteral("RELEASE SAVEPOINT vlm_recalc"));
    } else {
        m_db.rollback();
    }
}

void Transaction::run(const QString& sql) {
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throw VlmError(failure(sql, q.lastError()));
}

void Transaction::commit() {
    if (m_savepoint) {
        run(QStringLiteral("RELEASE SAVEPOINT vlm_recalc"));
    } else if (!m_db.commit()) {
        const QString reason = m_db.lastError().text();
        throw VlmError(reason); // the destructor rolls back
    }
    m_open = false;
}
} // namespace Geometry::Db::Sql
