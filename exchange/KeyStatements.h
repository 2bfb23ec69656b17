#pragma once
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class SqlDialect;
class SqlStatement;
struct sqlite3;
struct sqlite3_stmt;

namespace Exchange {

// The rows of a prepared read, taken column by column. On SQLite they come
// straight from the library's statement, a column converted only when it
// is asked for; on other servers through SqlStatement. value() is what the
// driver gives for the column, and the typed reads convert as QVariant
// does (Null reads as 0 or an empty text).
class KeyRows {
public:
    KeyRows(const QSqlDatabase& db, const SqlDialect& dialect, const QString& sql);
    ~KeyRows();
    KeyRows(const KeyRows&) = delete;
    KeyRows& operator=(const KeyRows&) = delete;

    void bind(int position, int value);
    // Runs the statement with the values bound; throws VlmError.
    void exec();
    bool next();
    QVariant value(int column) const;
    bool isNull(int column) const;
    int integer(int column) const;
    double number(int column) const;
    std::optional<double> optionalNumber(int column) const;
    QString text(int column) const;

private:
    [[noreturn]] void fail() const;

    sqlite3_stmt* m_lite = nullptr;
    bool m_ended = true;                       // till the next exec
    std::unique_ptr<SqlStatement> m_statement; // when not on SQLite
    QString m_sql;                             // as the caller wrote it
};

// The statements of a batch read by chunks of keys: every "%1" of a text
// takes the chunk's keys as bound values, and a text is prepared once per
// number of keys, so the statements grow with the chunks, not the rows.
class KeyStatements {
public:
    KeyStatements(const QSqlDatabase& db, const SqlDialect& dialect);
    ~KeyStatements();
    KeyStatements(const KeyStatements&) = delete;
    KeyStatements& operator=(const KeyStatements&) = delete;

    // Runs the text over the chunk; its rows are read from the result.
    KeyRows& Run(const QString& sql, const QList<int>& chunk);
    // Runs the text over the chunk, every "%1" standing for the condition
    // on the key column written before it ("Where G.{ID_Object} %1"):
    // "Between ? And ?" over the least and the greatest key when the keys
    // lie close together, read as one stretch of the column's index, else
    // "In (?, ...)". Rows of keys between them that are not in the chunk
    // come too: the caller passes over them.
    KeyRows& RunSpan(const QString& sql, const QList<int>& chunk);
    // Whether RunSpan reads the chunk as one stretch.
    static bool CloseTogether(const QList<int>& chunk);
    // Runs a text without values and hands every row to row.
    void All(const char* sql, const std::function<void(const KeyRows&)>& row);

private:
    // The text prepared with "%1" as count question marks, or as the
    // stretch for a count of -1.
    KeyRows& prepared(const QString& sql, int count);

    QSqlDatabase m_db;
    const SqlDialect& m_dialect;
    std::map<std::pair<QString, int>, std::unique_ptr<KeyRows>> m_prepared;
};

// The statements of one chunk read under one lock of the file on SQLite:
// one read transaction from here to the end of the scope instead of a lock
// taken and dropped (and the journal looked for) by every statement.
// Inside the caller's transaction, and on other servers, nothing is begun.
class ChunkReadLock {
public:
    explicit ChunkReadLock(const QSqlDatabase& db);
    ~ChunkReadLock();
    ChunkReadLock(const ChunkReadLock&) = delete;
    ChunkReadLock& operator=(const ChunkReadLock&) = delete;

private:
    sqlite3* m_lite = nullptr; // when this lock began the transaction
};

// A directory by key: the first row of each key wins, as a locate finds it.
template <typename T> void KeepFirst(QHash<int, T>& hash, const QVariant& key, const T& value) {
    if (!key.isNull() && !hash.contains(key.toInt()))
        hash.insert(key.toInt(), value);
}

// The records read from the next chunk of keys that still yields any (keys
// no longer in the register yield none); empty after the last key.
template <typename Records, typename Read>
Records NextRecords(const QList<int>& keys, int& next, int chunkSize, Read read) {
    Records out;
    while (out.isEmpty() && next < keys.size()) {
        const QList<int> chunk = keys.mid(next, chunkSize);
        next += int(chunk.size());
        out = read(chunk);
    }
    return out;
}

} // namespace Exchange
