#pragma once
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

class SqlDialect;
class SqlStatement;

namespace Exchange {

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
    SqlStatement& Run(const QString& sql, const QList<int>& chunk);
    // Runs the text over the chunk, every "%1" standing for the condition
    // on the key column written before it ("Where G.{ID_Object} %1"):
    // "Between ? And ?" over the least and the greatest key when the keys
    // lie close together, read as one stretch of the column's index, else
    // "In (?, ...)". Rows of keys between them that are not in the chunk
    // come too: the caller passes over them.
    SqlStatement& RunSpan(const QString& sql, const QList<int>& chunk);
    // Whether RunSpan reads the chunk as one stretch.
    static bool CloseTogether(const QList<int>& chunk);
    // Runs a text without values and hands every row to row.
    void All(const char* sql, const std::function<void(const SqlStatement&)>& row);

private:
    // The text prepared with "%1" as count question marks, or as the
    // stretch for a count of -1.
    SqlStatement& prepared(const QString& sql, int count);

    QSqlDatabase m_db;
    const SqlDialect& m_dialect;
    std::map<std::pair<QString, int>, std::unique_ptr<SqlStatement>> m_prepared;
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
