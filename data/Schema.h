#pragma once
#include "platform/sql/SqlDialect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The register's tables as the program knows them: every table, column,
// width, key and named index. Both back ends' DDL, the table scripts and the
// schema probes are made from this one list.
namespace Schema {

enum class KeyKind {
    None,
    Identity, // one integer column that the database assigns
    Assigned  // written by the program or typed by the user (directory codes, largest plus one, link pairs)
};

struct Column {
    QString name;
    SqlType type = SqlType::Int;
    int width = 0;         // characters of a varchar
    bool required = false; // must not be empty when a row is saved
    bool added = false;    // ours: a surrogate key, or a column the program keeps for itself
    // A type outside the register's, as a database declares it (read from a catalogue only).
    QString otherType;
};

struct Index {
    QString name;
    QStringList columns;
    bool unique = false;
};

struct Table {
    QString name;
    QList<Column> columns;
    KeyKind keyKind = KeyKind::None;
    QStringList key;
    // Secondary indexes: the named "SE_" ones and one "IX_<table>_<columns>"
    // on each column that links a child row to its parent.
    QList<Index> indexes;
    // A table named only by the SQL that reads it; it has the columns its readers use.
    bool implied = false;
    // The primary key's constraint name when it is not "PR_" + table.
    QString primaryKeyName;

    const Column* column(const QString& name) const; // case-insensitive
    bool isKeyColumn(const QString& name) const;
    // Required columns and key columns are NOT NULL in the database.
    bool notNull(const Column& c) const { return c.required || isKeyColumn(c.name); }
    // The primary key's constraint name, "PR_" + table unless told otherwise
    // (empty without a key).
    QString keyName() const;
    // The identity column, or an empty text.
    QString identityColumn() const;
};

// A substring index of one text column, kept on SQLite only: a full-text
// table of the column's trigrams that reads its texts from the table itself
// (name), and three triggers that keep it in step with every insert, update
// and delete (name + "_Insert", "_Update", "_Delete"). A search uses it to
// narrow the rows its own condition then reads.
struct TextIndex {
    QString name;
    QString table;
    QString key; // the table's integer key, the full-text table's row id
    QString column;
    QStringList triggers() const {
        return {name + QStringLiteral("_Insert"), name + QStringLiteral("_Update"),
                name + QStringLiteral("_Delete")};
    }
};

const QList<Table>& tables();
// The substring indexes of the searched names.
const QList<TextIndex>& textIndexes();
// The table column's substring index, or null; matched case-insensitively.
const TextIndex* textIndex(const QString& table, const QString& column);
// "Polygon", "dbo.Polygon", "[Order]", "\"ORDER\"" and "order" all find their table.
const Table* table(const QString& name);
// An index by name, the primary key ("PR_...") included; matched case-insensitively.
std::optional<Index> index(const QString& table, const QString& indexName);
// The register's spelling of a table or column name, for names a back end
// returns in another case; unknown names come back unchanged.
QString tableName(const QString& name);
QString columnName(const QString& table, const QString& column);

// The connection module's general tables, in the order it opens them.
const QStringList& generalTables();

// Parses table definitions in the block form used by the built-in list (for
// tests and tools); throws VlmError naming the line at fault.
QList<Table> parseDefinitions(const QString& text);
} // namespace Schema
