#pragma once
#include "platform/sql/SqlStatement.h"

#include <QString>
#include <QVariant>

#include <optional>

// The plumbing of the row-level recalculations: values checked before they
// are written.
namespace Geometry::Db::Sql {

// Values to bind. A number that is not finite is never written: it throws
// VlmError naming the table and column, and the transaction rolls back.
QVariant number(double value, const char* table, const char* column);
QVariant optionalNumber(const std::optional<double>& value, const char* table, const char* column);
QVariant nullNumber();
QVariant nullText();
QVariant nullBlob();

// Text columns: Null and the empty text count as the same value.
bool sameText(const QVariant& stored, const QString& value);

} // namespace Geometry::Db::Sql
