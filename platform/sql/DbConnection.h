#pragma once
#include "platform/sql/SqlDialect.h"

#include <QSqlDatabase>
#include <QString>

// Where the register lives. The registry value `Server` names it: empty,
// "(local)" or a file path is the embedded SQLite database; a
// "postgresql://host:port/dbname" address or a "host=... dbname=..." text is
// a PostgreSQL server. A password never comes from this text: one written
// in it is refused (the login dialog, ~/.pgpass or a peer login give it).
inline constexpr const char* kPasswordInServerText =
    "В строке сервера указан пароль. Удалите пароль из строки сервера в настройках: "
    "пароль вводится в окне входа в программу или берётся из ~/.pgpass";

struct ConnectionTarget {
    DbKind kind = DbKind::SQLite;
    QString sqliteFile; // absolute path
    QString host;       // PostgreSQL
    int port = 0;       // 0: libpq's default
    QString database;   // PostgreSQL database name
    QString user;       // user named in the server text, if any
    QString options;    // further libpq keywords, "k=v;k=v"

    // Throws VlmError (kPasswordInServerText) when the text carries a password.
    static ConnectionTarget fromServer(const QString& server, const QString& workFolder);
    // The back end the text names, whatever else it holds.
    static DbKind kindOf(const QString& server);
    // Throws VlmError (kPasswordInServerText) when the text carries a
    // password: "user:secret@" or "?password=" in the address form,
    // "password=" in the keyword form.
    static void refusePassword(const QString& server);
    // For messages and logs; never holds a password.
    QString describe() const;
};

// One open connection with its dialect. The program keeps one, DbConnection::main().
class DbConnection {
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens the connection; throws VlmError with the server's reason.
    void open(const ConnectionTarget& target, const QString& user, const QString& password);
    void close();
    bool isOpen() const;

    // PostgreSQL: opens, on the calling thread, the session that the next
    // open() of this target and user (without a password) takes instead of
    // connecting; nothing on SQLite. closeAhead() closes those nobody took
    // for a database (all: a null name).
    static void openAhead(const ConnectionTarget& target, const QString& user);
    static void closeAhead(const QString& database);

    QSqlDatabase database() const;
    const SqlDialect& dialect() const;
    const ConnectionTarget& target() const { return m_target; }
    QString connectionName() const { return m_name; }
    // The server's own version text ("SQLite 3.40.1", "PostgreSQL 15.18").
    QString serverVersion() const;

    static DbConnection* main();
    static void setMain(DbConnection* connection);
    // The connection when it is open; throws VlmError ("Нет соединения с
    // базой данных") when it is missing or closed.
    static DbConnection& required(DbConnection* connection);
    // The program's connection, required().
    static DbConnection& current() { return required(main()); }

    // Whether the Qt driver of the back end is installed, and the client
    // library's version; throws VlmError when the driver is missing.
    static QString driverVersion(DbKind kind);

private:
    QString m_name;
    ConnectionTarget m_target;
};
