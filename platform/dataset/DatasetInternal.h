#pragma once
// Helpers shared by the dataset's source files (statement building, the
// page cache, states and events); not for use outside platform/dataset.
#include "platform/dataset/DatasetField.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QSqlField;
class QSqlQuery;
class SqlDialect;

namespace DatasetInternal {

// The first page is small so that a list opens at once; later pages grow so
// that walking a long list needs few statements.
constexpr int kFirstChunk = 200;
constexpr int kMaxChunk = 20000;
constexpr int kMaxOverlap = 2000;
// Values held at most (rows times fields) before far rows let theirs go,
// and rows read back at once by key.
constexpr int kLoadedValues = 2000000;
constexpr int kReloadBlock = 500;

QString msgNotFound(const QString& name);
QString sqlErrorText(const QSqlQuery& q, const QString& sql);
inline bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}
QStringList splitNames(const QString& names);
// The names of ":Name" placeholders, outside quotes and comments; "::" casts are not placeholders.
QStringList placeholders(const QString& sql);
// Whether "LIMIT n OFFSET m" may be appended: a SELECT without its own limit.
bool pageable(const QString& sql);
// The table of a query over one table ("Select * From Object Where ..."),
// empty for joins, groups and unions.
QString singleTable(const QString& sql);
FieldType typeFromDecl(const QString& declared, int& size);
FieldType typeFromMeta(const QSqlField& f, int& size);
// Declared types of the result columns on SQLite, where the driver reports
// most of them as text.
std::vector<QString> sqliteDeclTypes(const QSqlQuery& q);
inline bool isDateType(FieldType t) {
    return t == FieldType::Date || t == FieldType::DateTime || t == FieldType::Time;
}
// A field's value as the dialect binds it.
QVariant toDb(const SqlDialect& d, const DatasetField& f, const QVariant& v);

} // namespace DatasetInternal
