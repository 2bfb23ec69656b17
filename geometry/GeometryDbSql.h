#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class DbConnection;
class SqlDialect;

// The plumbing of the row-level recalculations: statements that throw on
// failure, values checked before they are written, and the transaction
// that makes a recalculation all or nothing.
namespace Geometry::Db::Sql {

// One prepared statement, run as often as needed with new values.
class Statement {
public:
    // sql names tables and columns as {Name}; they are quoted for the back end.
    Statement(const QSqlDatabase& db, const SqlDialect& dialect, const QString& sql);
    Statement& bind(int position, const QVariant& value);
    // Runs the statement with the values bound; throws VlmError with the
    // server's message.
    void exec();
    bool next() { return m_query.next(); }
    QVariant value(int column) const { return m_query.value(column); }
    double number(int column) const; // Null reads as 0
    std::optional<double> optionalNumber(int column) const;
    int rowsAffected() const { return m_query.numRowsAffected(); }

private:
    QSqlQuery m_query;
    QString m_sql;
};

// SQL text with every {Name} replaced by the dialect's quoted name.
QString quoteNames(const SqlDialect& dialect, const QString& sql);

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
