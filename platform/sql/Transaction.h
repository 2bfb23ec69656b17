#pragma once
#include <QSqlDatabase>
#include <QString>

class DbConnection;

// All or nothing around a unit of work that writes several rows. Outside a
// transaction it begins one (on SQLite with a write lock taken at once, so two
// writers queue instead of failing half-way); inside one it is a savepoint of
// that transaction. It is rolled back when it goes away uncommitted, so an
// exception anywhere in the work leaves the database as it was.
class Transaction {
public:
    explicit Transaction(DbConnection& connection);
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Makes the work permanent (or releases the savepoint); throws VlmError
    // with the server's reason, and the destructor then rolls back.
    void commit();
    // Undoes the work now; nothing happens on destruction afterwards.
    void rollback();
    bool isSavepoint() const { return !m_savepoint.isEmpty(); }

    // Whether the connection is inside a transaction, asked of the client
    // library itself (a transaction begun by any code counts).
    static bool active(const QSqlDatabase& db);

private:
    void run(const QString& sql);
    QSqlDatabase m_db;
    QString m_savepoint; // empty: this object owns the whole transaction
    bool m_open = false;
};
