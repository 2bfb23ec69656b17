/*
 * Prepares calculated values for binding, stopping those that are not finite before they reach a
 * statement, and takes the lock on the parcels' table.
 */
#include "geometry/GeometryDbSql.h"

#include "platform/VlmError.h"
#include "platform/sql/LockWait.h"

#include <cmath>

namespace Geometry::Db::Sql {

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

// Each of these Nulls carries its type, double, text or bytes, where a default QVariant has none.
QVariant nullNumber() {
    return QVariant(QMetaType::fromType<double>());
}
QVariant nullText() {
    return QVariant(QMetaType::fromType<QString>());
}
QVariant nullBlob() {
    return QVariant(QMetaType::fromType<QByteArray>());
}

// A Null turns into an empty string in toString(), which makes it equal to an empty value.
bool sameText(const QVariant& stored, const QString& value) {
    return stored.toString() == value;
}

void HoldParcels(DbConnection& connection) {
    LockWait::LockTable(connection, QStringLiteral("Object"), LockWait::LockMode::Writing);
}

} // namespace Geometry::Db::Sql
