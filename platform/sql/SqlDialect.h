#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

enum class DbKind { SQLite, PostgreSQL };

// The column types of the register. Their names as the catalogue answers give
// them ("int", "float", "varchar", "datetime", "bit", "text", "image") are the
// ones the schema probes compare.
enum class SqlType { Int, Float, VarChar, DateTime, Bit, Text, Image };

// One column as the connected database describes it.
struct CatalogColumn {
    QString name;      // PostgreSQL answers in lower case
    QString dataType;  // a register type name, or the server's own name for anything else
    int maxLength = 0; // characters of a varchar (or the declared length of an SQLite type); else 0
    bool nullable = true;
    bool identity = false; // the database assigns it
};

// One index; a primary key is reported under its constraint's name.
struct CatalogIndex {
    QString name;
    QStringList columns;
    bool unique = false;
    bool primary = false;
};

// What differs between the two back ends. Everything that builds SQL text
// asks the dialect of its connection; values always travel as bound
// parameters, prepared by the value helpers below.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    virtual DbKind kind() const = 0;
    virtual QString driverName() const = 0;
    static const SqlDialect& forKind(DbKind kind);

    // Names. A table or column name quoted as the back end stores it
    // (PostgreSQL objects are lower case, except names of its system columns
    // such as XMin and XMax, which keep that spelling); "dbo." and old quotes
    // are dropped.
    virtual QString quoteIdentifier(const QString& name) const = 0;
    // Words that cannot stand as a name unquoted on either back end ("Order", "Right", ...).
    static bool isReservedWord(const QString& word);

    // Catalogue: the answers the schema probes need. Names match case-insensitively.
    // Columns, indexes and whether a table exists are read once per
    // connection and kept. SQLite reads them again after this connection
    // changes a table, view or index (never keeping answers inside the
    // transaction that did) and when the file's schema cookie moves (a
    // change committed by another connection or program). PostgreSQL reads
    // them again after any statement of this program that may change a
    // definition (PgDriver::keptCatalog); another program's change is seen
    // after that or on a new session.
    virtual bool tableExists(const QSqlDatabase& db, const QString& table) const = 0;
    virtual QStringList tableNames(const QSqlDatabase& db) const = 0;
    // Columns in stored order; empty when the table does not exist.
    virtual QList<CatalogColumn> columns(const QSqlDatabase& db, const QString& table) const = 0;
    virtual QList<CatalogIndex> indexes(const QSqlDatabase& db, const QString& table) const = 0;
    std::optional<CatalogColumn> column(const QSqlDatabase& db, const QString& table,
                                        const QString& column) const;
    bool indexExists(const QSqlDatabase& db, const QString& table, const QString& index) const;

    // Types. The register's name of a type and back; the column type text of
    // this back end for DDL.
    static QString typeName(SqlType type);
    static std::optional<SqlType> typeFromName(const QString& name);
    virtual QString columnType(SqlType type, int width) const = 0;
    // The name of the collation that orders text the Ukrainian way and that
    // text columns are created with ("vlm_uk").
    static QString collationName();

    // Values for bound parameters and literals for SQL text.
    virtual QString boolLiteral(bool value) const = 0;
    static QVariant boolValue(bool value) { return QVariant(value); }
    // Dates always travel as parameters made here (never as literals).
    virtual QVariant dateValue(const QDateTime& value) const = 0;
    QVariant dateValue(const QDate& value) const;
    // Reads a date column's value as either back end returns it. A stored
    // wall time the local zone skips (clocks put forward) reads as the
    // moment it names with the offset before the change: 03:30 in an hour
    // skipped from 03:00 to 04:00 reads as 04:30.
    static QDateTime dateFromDb(const QVariant& value);
    static QVariant blobValue(const QByteArray& value) { return QVariant(value); }

    // Case-insensitive matching of Cyrillic and Latin text on both back ends:
    // "<expr> LIKE ? ESCAPE '\'" (ILIKE on PostgreSQL). Bind a pattern made by
    // likePattern(), which escapes "%", "_" and "\" in the user's text.
    virtual QString likeOperator() const = 0;
    QString likeCondition(const QString& expression) const;
    enum class Match { Exact, Prefix, Contains };
    static QString likePattern(const QString& text, Match match);
    // Text beginning with the user's text, matched as likeCondition() does.
    // On SQLite the LIKE goes with a range of the expression's collation
    // that an index on it answers; the bounds hold every match, the LIKE
    // keeps the result exact. Bind prefixValues(text) in their order.
    virtual QString prefixCondition(const QString& expression) const;
    virtual QVariantList prefixValues(const QString& text) const;

    // Keys. The statement "INSERT INTO t (c, ...) VALUES (?, ...) RETURNING key"
    // (both back ends return the key the database assigned).
    QString insertSql(const QString& table, const QStringList& columns,
                      const QString& returningKey = {}) const;
    // Runs it with the values bound in order and returns the new key (an
    // invalid variant when no key column was named). Throws VlmError.
    QVariant insertRow(QSqlDatabase& db, const QString& table, const QStringList& columns,
                       const QVariantList& values, const QString& returningKey) const;
    // The largest value of a program-assigned key plus one (1 for an empty
    // table). Call it inside the transaction that posts the row: the table is
    // locked against other writers until that transaction ends, so two
    // workstations never get the same key.
    virtual int nextKey(QSqlDatabase& db, const QString& table, const QString& column) const = 0;

    // SQL text written in the SQL Server dialect, made fit for this back end:
    // [name] and "NAME" become this back end's quoted names, the "dbo." owner
    // goes, a reserved table name after FROM/INTO/UPDATE/JOIN/TABLE is quoted,
    // so are the column Right and (PostgreSQL) XMin and XMax,
    // "= ANY (" becomes "IN (" where the back end lacks it, LIKE is
    // case-insensitive for Cyrillic text, and "COLLATE vlm_uk" is left to the
    // columns on PostgreSQL (their own collation there). Literals and
    // comments stay as written.
    virtual QString adaptSql(const QString& sql) const = 0;

    // Called once on a freshly opened connection: registers the collation and
    // the LIKE function on SQLite, sets the session's time zone on PostgreSQL.
    virtual void prepareConnection(QSqlDatabase& db) const;

    // Moves whenever an SQLite connection of this process prepares a
    // statement that adds, changes or drops a table or view: statements kept
    // prepared from an earlier generation are to be prepared again.
    static quint64 sqliteSchemaGeneration();
};
