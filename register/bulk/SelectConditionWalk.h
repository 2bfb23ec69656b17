#pragma once
#include "register/bulk/SelectCondition.h"

#include "platform/sql/SqlDialect.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class Dataset;
class DbConnection;
class MainRoutines;

// The walk over the rows of the parcels' tables, read in bulk per chunk of
// parcels, shared by the condition marking and the replacement.
namespace SelectCondition::Walk {

// A column of one of the eleven tables, its name checked against the
// database's list of the table's columns.
struct Column {
    QString table;
    QString name;
    QString rowKey; // the table's key column
    SqlType type = SqlType::VarChar;
    int width = 0;
    Kind kind = Kind::Text;
};
// Throws VlmError for a table outside the list or a column it does not have.
Column ColumnOf(DbConnection& connection, const QString& table, const QString& column);

// A text brought to the column's type as the data layer brings it; throws
// VlmError naming the column when the type cannot take it.
QVariant ValueOf(const Column& column, const QString& text);

// Every row of the column's table that belongs to one of the parcels, as
// (parcel, row key, the value as text, the value), parcels in no order,
// rows of a parcel in the order of the register (contours, then vertices).
using RowVisitor =
    std::function<void(int parcel, const QVariant& rowKey, const QString& text, const QVariant& value)>;
void Rows(DbConnection& connection, const Column& column, const QList<int>& parcels,
          const std::function<void(int, const QString&, const QVariant&)>& visit);
void RowsWithKeys(DbConnection& connection, const Column& column, const QList<int>& parcels,
                  const RowVisitor& visit);

QString Placeholders(int n);

// The register's parcel list around a run: its current parcel and holder,
// filter and panels are remembered, and put back after the run.
class Register {
public:
    explicit Register(MainRoutines& main);
    // The keys of the parcels the list shows, in its order.
    QList<int> keys() const;
    // The same in ascending key order (ParcelMarks::ShownKeysByKey).
    QList<int> keysByKey() const;
    Dataset& query() const { return *m_query; }
    void putBack();

private:
    MainRoutines& m_main;
    Dataset* m_query;
    int m_parcel = 0, m_holder = 0;
    QString m_filter;
    bool m_filtered = false;
    bool m_panels = false;
};

} // namespace SelectCondition::Walk
