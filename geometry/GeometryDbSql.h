#pragma once
#include "platform/sql/SqlStatement.h"

#include <QString>
#include <QVariant>

#include <optional>

class DbConnection;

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

// A write to a parcel's row or to its contours and soil groups waits for
// another workstation's import of parcels here, at the start of its
// transaction, where the wait is shown and may be ended (nothing is then
// written), not silently inside one of its statements.
void HoldParcels(DbConnection& connection);

} // namespace Geometry::Db::Sql
