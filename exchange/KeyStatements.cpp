/*
 * Reads database rows for chunks of integer keys, reusing prepared statements. KeyStatements
 * caches one KeyRows for each SQL text and key count; Run and RunSpan bind the keys, start it and
 * return a reference to the cached object, so its rows must be read before the same statement runs
 * again. KeyRows steps SQLite directly when the connection yields its handle and otherwise
 * forwards to an SqlStatement. ChunkReadLock can hold one transaction over several reads.
 */
#include "exchange/KeyStatements.h"

#include "platform/VlmError.h"
#include "platform/sql/DriverHandles.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/SqlStatement.h"

#include <QSqlError>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Exchange {
namespace {
QString marks(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Keys close enough together that reading the stretch between the least and
// the greatest costs less than looking each up: at most twice as many keys
// in the stretch as in the chunk.
bool closeTogether(const QList<int>& chunk, int& least, int& greatest) {
    if (chunk.isEmpty())
        return false;
    const auto [lo, hi] = std::minmax_element(chunk.cbegin(), chunk.cend());
    least = *lo;
    greatest = *hi;
    // For 10, 12, 15 the distance 5 is below 6, so they are close; for 10, 12, 16 it is 6 and they
    // are not. The 64-bit subtraction cannot overflow for keys far apart.
    return qint64(greatest) - least < 2 * qint64(chunk.size());
}

QString sqliteMessage(sqlite3* db) {
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(db)));
}
} // namespace

// A null m_lite is what sends the other methods to m_statement, so exactly one of the two is in
// use after construction.
KeyRows::KeyRows(const QSqlDatabase& db, const SqlDialect& dialect, const QString& sql) : m_sql(sql) {
    sqlite3* lite = DriverHandles::sqliteOf(db);
    if (!lite) {
        m_statement = std::make_unique<SqlStatement>(db, dialect, sql);
        return;
    }
    const QString text = SqlRun::fitted(dialect, sql, SqlText::Braced);
    // The length is in bytes, two for each UTF-16 unit, and includes the closing zero.
    if (sqlite3_prepare16_v3(lite, text.utf16(), int((text.size() + 1) * 2), SQLITE_PREPARE_PERSISTENT,
                             &m_lite, nullptr) != SQLITE_OK) {
        // The message is fetched before the finalize, since it belongs to the connection and later
        // calls may replace it.
        const QString message = sqliteMessage(lite);
        sqlite3_finalize(m_lite);
        throw VlmError(SqlRun::failureMessage(m_sql, QSqlError(QStringLiteral("Unable to execute statement"),
                                                               message, QSqlError::StatementError)));
    }
}

KeyRows::~KeyRows() {
    sqlite3_finalize(m_lite);
}

void KeyRows::fail() const {
    sqlite3* db = sqlite3_db_handle(m_lite);
    sqlite3_reset(m_lite); // sets the statement's own message
    throw VlmError(SqlRun::failureMessage(m_sql, QSqlError(QStringLiteral("Unable to fetch row"),
                                                           sqliteMessage(db), QSqlError::StatementError)));
}

// SQLite refuses to bind to a statement in the middle of its rows, hence the reset. Positions
// count from 0 here and from 1 in SQLite. Until exec is called, next reports no rows.
void KeyRows::bind(int position, int value) {
    if (!m_lite) {
        m_statement->bind(position, value);
        return;
    }
    sqlite3_reset(m_lite);
    m_ended = true;
    if (sqlite3_bind_int(m_lite, position + 1, value) != SQLITE_OK)
        fail();
}

void KeyRows::exec() {
    if (!m_lite) {
        m_statement->exec();
        return;
    }
    // A reset keeps the bound values, so the same keys can be read again. The query itself starts
    // with the first next.
    sqlite3_reset(m_lite);
    m_ended = false;
}

bool KeyRows::next() {
    if (!m_lite)
        return m_statement->next();
    // Without this flag another step on the reset statement would start the query over from its
    // first row.
    if (m_ended)
        return false;
    switch (sqlite3_step(m_lite)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        sqlite3_reset(m_lite); // ends the read at once
        m_ended = true;
        return false;
    default:
        fail();
    }
}

// The values as the SQLite driver gives them: whole numbers as qlonglong,
// others as double, text as QString, a Null as a null QString.
QVariant KeyRows::value(int column) const {
    if (!m_lite)
        return m_statement->value(column);
    switch (sqlite3_column_type(m_lite, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_lite, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_lite, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        // The bytes are copied, because SQLite's pointer does not outlive the next step.
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_lite, column)),
                                   sqlite3_column_bytes(m_lite, column)));
    default:
        return QVariant(text(column));
    }
}

// The typed reads take the column's value once and read its type and number
// from it: one call into the library per column instead of two.
bool KeyRows::isNull(int column) const {
    if (!m_lite)
        return m_statement->value(column).isNull();
    return sqlite3_value_type(sqlite3_column_value(m_lite, column)) == SQLITE_NULL;
}

int KeyRows::integer(int column) const {
    if (m_lite) {
        sqlite3_value* v = sqlite3_column_value(m_lite, column);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return int(sqlite3_value_int64(v));
        case SQLITE_FLOAT: {
            // A whole number in a number column (a point's number) is that
            // number however a fraction would be rounded.
            const double d = sqlite3_value_double(v);
            // The range is tested before the cast, which is undefined for a double outside int. So
            // 7.0 gives 7 here, while 7.5 or a huge value goes through QVariant.
            if (d >= INT_MIN && d <= INT_MAX && d == std::trunc(d))
                return int(d);
            return QVariant(d).toInt();
        }
        case SQLITE_NULL:
            // A Null reads as 0, as it does in number; isNull tells the two apart.
            return 0;
        default:
            break;
        }
    }
    return value(column).toInt();
}

double KeyRows::number(int column) const {
    if (m_lite) {
        sqlite3_value* v = sqlite3_column_value(m_lite, column);
        switch (sqlite3_value_type(v)) {
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        case SQLITE_INTEGER:
            return double(sqlite3_value_int64(v));
        case SQLITE_NULL:
            return 0;
        default:
            break;
        }
    }
    return value(column).toDouble();
}

std::optional<double> KeyRows::optionalNumber(int column) const {
    if (isNull(column))
        return std::nullopt;
    return number(column);
}

QString KeyRows::text(int column) const {
    if (!m_lite)
        return m_statement->value(column).toString();
    sqlite3_value* v = sqlite3_column_value(m_lite, column);
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT: {
        // The register's files keep text in UTF-8: decoded here at once,
        // with no copy in UTF-16 made by the library first.
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(v));
        // The length is asked for after the text, so that it counts the UTF-8 bytes just obtained.
        return QString::fromUtf8(data, sqlite3_value_bytes(v));
    }
    case SQLITE_NULL:
        return QString();
    default:
        // This cannot loop with value, which calls text only for text columns.
        return value(column).toString();
    }
}

ChunkReadLock::ChunkReadLock(const QSqlDatabase& db) {
    sqlite3* lite = DriverHandles::sqliteOf(db);
    // Autocommit being on means that no transaction is open. Inside an existing one m_lite is not
    // set here, and the destructor leaves that transaction to its owner.
    if (lite && sqlite3_get_autocommit(lite) &&
        sqlite3_exec(lite, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
        m_lite = lite;
}

ChunkReadLock::~ChunkReadLock() {
    // Nothing was written: a commit refused leaves only a rollback to do.
    if (m_lite && sqlite3_exec(m_lite, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_lite, "ROLLBACK", nullptr, nullptr, nullptr);
}

KeyStatements::KeyStatements(const QSqlDatabase& db, const SqlDialect& dialect)
    : m_db(db), m_dialect(dialect) {}

KeyStatements::~KeyStatements() = default;

KeyRows& KeyStatements::prepared(const QString& sql, int count) {
    // The count is part of the key because the number of marks is part of the SQL; -1 stands for
    // the Between form. If preparing throws, the entry stays null and the next call tries again.
    auto& s = m_prepared[{sql, count}];
    if (!s)
        s = std::make_unique<KeyRows>(m_db, m_dialect,
                                      sql.arg(count >= 0 ? marks(count) : QStringLiteral("Between ? And ?")));
    return *s;
}

KeyRows& KeyStatements::Run(const QString& sql, const QList<int>& chunk) {
    KeyRows& s = prepared(sql, int(chunk.size()));
    const int uses = int(sql.count(QStringLiteral("%1")));
    // The whole chunk is bound once for each %1: with keys 5, 7, 9 and two uses, positions 0 to 2
    // and then 3 to 5 take them.
    for (int u = 0; u < uses; ++u)
        for (int i = 0; i < chunk.size(); ++i)
            s.bind(u * int(chunk.size()) + i, chunk[i]);
    s.exec();
    return s;
}

// Here %1 stands for the whole condition, not just the list. The Between form also returns rows
// for keys inside the stretch that were not asked for: 10, 12, 15 brings in 11, 13 and 14 if they
// exist.
KeyRows& KeyStatements::RunSpan(const QString& sql, const QList<int>& chunk) {
    int least = 0, greatest = 0;
    // The inserted text brings its own %1, which Run then replaces with the marks.
    if (!closeTogether(chunk, least, greatest))
        return Run(sql.arg(QStringLiteral("In (%1)")), chunk);
    KeyRows& s = prepared(sql, -1);
    const int uses = int(sql.count(QStringLiteral("%1")));
    for (int u = 0; u < uses; ++u) {
        s.bind(2 * u, least);
        s.bind(2 * u + 1, greatest);
    }
    s.exec();
    return s;
}

// Lets a caller learn beforehand which form RunSpan will choose for the chunk.
bool KeyStatements::CloseTogether(const QList<int>& chunk) {
    int least = 0, greatest = 0;
    return closeTogether(chunk, least, greatest);
}

// Uses a statement of its own outside the cache, released on return or when the callback throws.
// The callback gets the live row, so it must take its values before returning.
void KeyStatements::All(const char* sql, const std::function<void(const KeyRows&)>& row) {
    KeyRows s(m_db, m_dialect, QString::fromLatin1(sql));
    s.exec();
    while (s.next())
        row(s);
}

} // namespace Exchange
