#pragma once
// The program's own PostgreSQL driver for Qt's SQL classes, straight on
// libpq. A statement with bound values goes to the server with its values
// in one round trip (text values, their types inferred by the server from
// the statement); a statement without values is sent as it stands, and may
// hold several commands. Every result is read whole, so a connection never
// stays busy between statements, and forward-only and scrollable results
// both work. Values come back as the Qt types of the column types: int2,
// int4 as int, int8 as qlonglong, float4, float8 and numeric as double, bool,
// date, time, timestamp and timestamptz as QDate, QTime, QDateTime, bytea as
// QByteArray, anything else as text; a null keeps its column's type. A
// failure's text is the server's message with its SQLSTATE in brackets, and
// QSqlError::nativeErrorCode() is the SQLSTATE. The server's notices are
// not shown.
#include <QHash>
#include <QList>
#include <QSqlDriver>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <memory>

struct pg_conn;

class PgDriver : public QSqlDriver {
public:
    explicit PgDriver(QObject* parent = nullptr);
    ~PgDriver() override;

    // The name the driver is known by to QSqlDatabase, registered on first
    // use (a copy made by QSqlDatabase::cloneDatabase finds it by this name).
    static QString registeredName();

    // Opens, on the calling thread, a session that the next open() with the
    // same parameters in this program takes instead of connecting (test
    // programs open the session of their next database while a test runs).
    // A session that cannot be opened is not kept: open() then reports why.
    static void openAhead(const QString& db, const QString& user, const QString& password,
                          const QString& host, int port, const QString& connectOptions);
    // Closes the sessions opened ahead to that database (all: a null name)
    // that nobody took.
    static void closeAhead(const QString& db);

    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& connectOptions) override;
    void close() override;
    bool hasFeature(DriverFeature feature) const override;
    QSqlResult* createResult() const override;
    // The connection as "PGconn*".
    QVariant handle() const override;
    pg_conn* connection() const { return m_conn; }

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

    QString formatValue(const QSqlField& field, bool trimStrings = false) const override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;

    // Catalog rows read once for the whole session (every table's columns,
    // every table's indexes), by table name. They are kept until the session
    // closes or a statement of this program that may change a definition
    // runs on any session (CREATE, ALTER, DROP, the end of a transaction
    // that ran one, by rollback or by a commit the server may turn into
    // one): then none is kept, and the next read fills the memo again. A
    // definition changed by another program is seen only after that, or on
    // a new session (the register's schema is changed by the program's own
    // upgrade, which every workstation runs as it connects).
    using CatalogRows = QHash<QString, QList<QVariantList>>;
    std::shared_ptr<const CatalogRows> keptCatalog(const QString& key) const;
    // Keeps rows read when definitionsGeneration() was `generation`.
    void keepCatalog(const QString& key, CatalogRows rows, quint64 generation) const;
    // Counts the statements of this program that may have changed a
    // definition; `noteStatement` counts the text if it may. The end of a
    // transaction counts only when a definition may have changed inside it,
    // so read-only snapshots ended by a rollback keep the memo.
    static quint64 definitionsGeneration();
    void noteStatement(const char* utf8Sql) const;

    // The statement with its "?" placeholders numbered "$1", "$2", ... in
    // order; question marks in quoted texts, quoted names and comments stay.
    static QString numberedPlaceholders(const QString& sql);

private:
    bool runCommand(const char* sql, const QString& failure, QSqlError::ErrorType type);

    pg_conn* m_conn = nullptr;
    mutable QHash<QString, std::shared_ptr<const CatalogRows>> m_catalog;
    mutable quint64 m_catalogGeneration = 0;
    // A definition may have changed inside the open transaction.
    mutable bool m_changedInTransaction = false;
};
