#include "geometry/GeometryDbSql.h"

#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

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

} // namespace Geometry::Db::Sql
