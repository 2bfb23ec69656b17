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
#include <functional>
#include <memory>

struct pg_conn;
struct pg_result;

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

    // How long a statement waits for the server's answer before the wait
    // shows on the thread's wait face (LockWait::face(), the main thread's):
    // 3 s unless set. Without a face a statement waits for as long as the
    // server takes.
    static void setAnswerPatience(int milliseconds);
    // The patience set now, in milliseconds.
    static int answerPatienceMs();

    // Sends a statement (`send` calls PQsendQuery or PQsendQueryParams) and
    // returns its last result, as PQexec does; null when it could not be
    // sent (PQerrorMessage tells why). A server that does not answer is
    // waited for visibly, and the user may end the wait: then the result is
    // null and `stopped` holds why (LockWait::UnansweredStop), a cancel
    // request goes to the server, and the session stays open. Until the
    // transaction the statement ran in is rolled back, every statement of
    // it fails the same way at once; the next statement after that first
    // waits for the server's late answer and rolls back what is left of the
    // transaction. A statement asked for while another one waits (by a
    // window's timer during the shown wait) is not sent: `stopped` holds
    // LockWait::BusyText(), an ordinary failure, and the wait goes on.
    pg_result* exchange(const QByteArray& sql, const std::function<int(pg_conn*)>& send,
                        QSqlError* stopped) const;

private:
    struct CancelRequest;
    bool runCommand(const char* sql, const QString& failure, QSqlError::ErrorType type);
    // The late answer of a stopped statement read, and the transaction it
    // left open rolled back; false when it has not come (`wait` false) or
    // the wait for it was ended again (`stopped` set).
    bool settle(bool wait, QSqlError* stopped) const;
    void cancelRunning() const;

    pg_conn* m_conn = nullptr;
    mutable QHash<QString, std::shared_ptr<const CatalogRows>> m_catalog;
    mutable quint64 m_catalogGeneration = 0;
    // A definition may have changed inside the open transaction.
    mutable bool m_changedInTransaction = false;
    // A statement is waiting for the server's answer.
    mutable bool m_awaiting = false;
    // A stopped statement's answer has yet to come.
    mutable bool m_pending = false;
    // The transaction a stopped statement ran in awaits its rollback; its
    // commit may have reached the server (`m_doomedUnsure`).
    mutable bool m_doomed = false;
    mutable bool m_doomedUnsure = false;
    mutable std::shared_ptr<CancelRequest> m_cancel;
};
