/*
 * Turns the server text a user enters into a target, either a SQLite file or a PostgreSQL
 * database, and opens a Qt connection to it. A DbConnection keeps just the target and a unique
 * name; the QSqlDatabase itself lives in Qt's registry and is looked up by that name on each use.
 * ConnectionTarget::fromServer comes first, then open, which also replaces an earlier connection
 * of the same object. The connectionLost functions tell a broken PostgreSQL session from other
 * failures, and the ConnectionLost texts word it for the user.
 */
#include "platform/sql/DbConnection.h"

#include "platform/VlmError.h"
#include "platform/sql/ConnectionLost.h"
#include "platform/sql/PgDriver.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QVariant>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {
// Not owned: the connection set here clears it in its destructor.
DbConnection* g_main = nullptr;

// Every date read from a register becomes a local time, and with TZ unset
// the C library checks the system's zone file again on each such
// conversion (a file status call per value). Naming that same file once,
// before anything else runs, keeps the zone read at start.
[[maybe_unused]] const bool g_zoneNamed = [] {
    // A zone chosen through TZ is left as it is.
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return false;
    // The leading colon makes the C library take the rest as the path of a zone file.
    qputenv("TZ", ":/etc/localtime");
    return true;
}();

// Either a URL or key=value text with at least one of the listed keys. A key has to start the text
// or follow a space, so "myhost=a" does not count. Text with only a port or a user is not enough
// and is taken for a SQLite file name.
bool looksLikePostgres(const QString& s) {
    if (s.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        s.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return true;
    static const QRegularExpression kw(QStringLiteral("(^|\\s)(host|dbname|hostaddr|service)\\s*="),
                                       QRegularExpression::CaseInsensitiveOption);
    return kw.match(s).hasMatch();
}
} // namespace

DbKind ConnectionTarget::kindOf(const QString& server) {
    return looksLikePostgres(server.trimmed()) ? DbKind::PostgreSQL : DbKind::SQLite;
}

// Throws if the text carries a password, in any of the forms PostgreSQL takes: the user part of a
// URL, its query, or a password key. A SQLite file name is not examined.
void ConnectionTarget::refusePassword(const QString& serverText) {
    const QString server = serverText.trimmed();
    if (!looksLikePostgres(server))
        return;
    bool carries = false;
    if (server.contains(QLatin1String("://"))) {
        const QUrl url(server);
        carries = !url.password().isEmpty();
        // Keys are compared decoded and without case. The key alone is enough, even with an empty
        // value.
        for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            carries = carries || key.trimmed().compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
    } else {
        static const QRegularExpression kw(QStringLiteral("(^|\\s)password\\s*="),
                                           QRegularExpression::CaseInsensitiveOption);
        carries = kw.match(server).hasMatch();
    }
    if (carries)
        throw VlmError(QString::fromUtf8(kPasswordInServerText));
}

// Does not touch the file system or the network. Relative SQLite files are placed under the work
// folder.
ConnectionTarget ConnectionTarget::fromServer(const QString& serverText, const QString& workFolder) {
    ConnectionTarget t;
    const QString server = serverText.trimmed();
    refusePassword(server);
    if (!looksLikePostgres(server)) {
        t.kind = DbKind::SQLite;
        QString file = server;
        if (file.isEmpty() || file.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
            file = QStringLiteral("vlm.sqlite");
        file.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // With the work folder /data, the text "db\a.sqlite" first becomes "db/a.sqlite" and then
        // /data/db/a.sqlite.
        t.sqliteFile = QFileInfo(file).isAbsolute() ? file : QDir(workFolder).absoluteFilePath(file);
        return t;
    }
    t.kind = DbKind::PostgreSQL;
    QStringList extra;
    if (server.contains(QLatin1String("://"))) {
        const QUrl url(server);
        t.host = url.host();
        // 0 stands for a port that was not given; open, openAhead and describe all test for it.
        t.port = url.port(0);
        // The path starts with a slash, which is not part of the database name: "/stock" gives
        // "stock".
        t.database = url.path().mid(1);
        t.user = url.userName();
        const QStringList pairs = url.query().split(QLatin1Char('&'), Qt::SkipEmptyParts);
        for (const QString& p : pairs)
            extra << p;
    } else {
        const QStringList parts =
            server.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& p : parts) {
            const int eq = p.indexOf(QLatin1Char('='));
            // Skips words without an equals sign and those with nothing before it.
            if (eq <= 0)
                continue;
            const QString k = p.left(eq).toLower();
            const QString v = p.mid(eq + 1);
            // Both keys fill the same field, so the later one in the text wins.
            if (k == QLatin1String("host") || k == QLatin1String("hostaddr"))
                t.host = v;
            else if (k == QLatin1String("port"))
                t.port = v.toInt();
            else if (k == QLatin1String("dbname"))
                t.database = v;
            else if (k == QLatin1String("user"))
                t.user = v;
            else
                extra << p;
        }
    }
    if (t.database.isEmpty())
        t.database = QStringLiteral("vlm");
    // Keys without a field of their own, such as sslmode, are passed on as Qt connect options,
    // which are separated by semicolons.
    t.options = extra.join(QLatin1Char(';'));
    return t;
}

// For messages: leaves out the user and the options, and shows localhost when no host was given.
QString ConnectionTarget::describe() const {
    if (kind == DbKind::SQLite)
        return sqliteFile;
    QString r = QStringLiteral("postgresql://") + (host.isEmpty() ? QStringLiteral("localhost") : host);
    if (port)
        r += QLatin1Char(':') + QString::number(port);
    return r + QLatin1Char('/') + database;
}

// The unique name lets several connections exist side by side in Qt's registry.
DbConnection::DbConnection() : m_name(QStringLiteral("vlm-") + QUuid::createUuid().toString(QUuid::Id128)) {}

DbConnection::~DbConnection() {
    close();
    // Another connection may have become the main one meanwhile; that one is left in place.
    if (g_main == this)
        g_main = nullptr;
}

namespace {
// The user passed by the caller wins; the one from the server text fills in only when none is
// passed.
QString postgresUser(const ConnectionTarget& target, const QString& user) {
    return !target.user.isEmpty() && user.isEmpty() ? target.user : user;
}

// A silent server is probed after 30 seconds and then 3 times, 10 seconds apart: 30 + 3 * 10 = 60
// seconds. Data sent but not acknowledged is given the same limit, 60000 milliseconds.
QString postgresOptions(const ConnectionTarget& target) {
    // A server whose machine or network is gone is known within about a
    // minute, also while a statement waits for its answer (TCP only).
    QString opts =
        QStringLiteral("connect_timeout=10;application_name=velmora;keepalives=1;keepalives_idle=30;"
                       "keepalives_interval=10;keepalives_count=3;tcp_user_timeout=60000");
    if (!target.options.isEmpty())
        opts += QLatin1Char(';') + target.options;
    return opts;
}
} // namespace

// The user, host, port and options are made the same way as in open, so both describe the same
// session; a change to one has to be made in the other. Does nothing for SQLite.
void DbConnection::openAhead(const ConnectionTarget& target, const QString& user) {
    // Only the program's own driver takes a session opened ahead.
    if (target.kind == DbKind::PostgreSQL &&
        SqlDialect::forKind(DbKind::PostgreSQL).driverName() == PgDriver::registeredName())
        PgDriver::openAhead(target.database, postgresUser(target, user), QString(), target.host,
                            target.port ? target.port : -1, postgresOptions(target));
}

void DbConnection::closeAhead(const QString& database) {
    PgDriver::closeAhead(database);
}

// Throws VlmError on failure and leaves no connection registered under the name. The target is
// kept even then.
void DbConnection::open(const ConnectionTarget& target, const QString& user, const QString& password) {
    // The name is reused, so the earlier connection has to be out of the registry first.
    close();
    m_target = target;
    const SqlDialect& d = SqlDialect::forKind(target.kind);
    if (!QSqlDatabase::isDriverAvailable(d.driverName()))
        throw VlmError(QStringLiteral("Драйвер базы данных %1 не установлен").arg(d.driverName()));
    QSqlDatabase db = QSqlDatabase::addDatabase(d.driverName(), m_name);
    if (target.kind == DbKind::SQLite) {
        // SQLite creates a missing file but not the folders above it.
        QDir().mkpath(QFileInfo(target.sqliteFile).absolutePath());
        db.setDatabaseName(target.sqliteFile);
    } else {
        db.setHostName(target.host);
        // Without a port the driver uses its default.
        if (target.port)
            db.setPort(target.port);
        db.setDatabaseName(target.database);
        db.setUserName(postgresUser(target, user));
        db.setPassword(password);
        db.setConnectOptions(postgresOptions(target));
    }
    if (!db.open()) {
        // Has to be read before the handle is dropped on the next line.
        const QString reason = db.lastError().text();
        // Qt expects no handle to be in use when a connection is removed, so the local one is
        // emptied first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw VlmError(
            QStringLiteral("Не удалось соединиться с базой данных %1:\n%2").arg(target.describe(), reason));
    }
    // SQLite: among others, the log that lets reads go on beside another
    // program's write, and the busy timeout that makes this connection wait
    // for its write lock.
    d.prepareConnection(db);
}

// Can be called repeatedly, or on a connection that was not opened.
void DbConnection::close() {
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The handle lives in its own block so that it is gone before removeDatabase. Passing
        // false keeps the lookup from opening the connection.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// Stays true when the server has ended the session but close has not been called; connectionLost
// tells that case.
bool DbConnection::isOpen() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

bool connectionLost(const DbConnection& connection) {
    // A connection that was closed or not opened does not count as lost.
    if (connection.target().kind != DbKind::PostgreSQL || !connection.isOpen())
        return false;
    return connectionLost(connection.database().driver());
}

bool connectionLost(const QSqlDriver* driver) {
    if (!driver || !driver->isOpen())
        return false;
    // The type name is checked first because the raw pointer is read out of the variant below
    // without any conversion.
    const QVariant handle = driver->handle();
    // The program's driver names libpq's struct, Qt's its typedef.
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return false;
    // The variant stores the pointer itself, so its data is a pointer to that pointer.
    PGconn* conn = *static_cast<PGconn* const*>(handle.constData());
    // PQstatus reports what libpq already knows and asks the server nothing, so a break shows only
    // after some traffic has failed.
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

bool connectionLost(const QSqlError& error) {
    // Qt's SQLite driver calls its statements' failures connection errors.
    return error.type() == QSqlError::ConnectionError &&
           error.driverText().startsWith(QLatin1String("QPSQL"));
}

namespace ConnectionLost {

QString Text() {
    return QStringLiteral(
               "Потеряна связь с сервером базы данных: продолжить работу с базой данных нельзя. ") +
           Advice();
}

QString ShortText() {
    return QStringLiteral("Нет связи с сервером базы данных. ") + Advice();
}

QString Advice() {
    return QStringLiteral("Закройте программу и запустите её снова.");
}

// Looks for the opening words of Text and ShortText, so rewording either of them means changing
// the phrase here. The advice alone does not count.
bool Tells(const QString& message) {
    return message.contains(QStringLiteral("потеряна связь с сервером базы данных"), Qt::CaseInsensitive) ||
           message.contains(QStringLiteral("нет связи с сервером базы данных"), Qt::CaseInsensitive);
}

} // namespace ConnectionLost

// Returns the handle without opening it. Callers should not keep a copy past close, which removes
// the connection from the registry.
QSqlDatabase DbConnection::database() const {
    return QSqlDatabase::database(m_name, false);
}

const SqlDialect& DbConnection::dialect() const {
    return SqlDialect::forKind(m_target.kind);
}

// Empty when the connection is closed or the query fails.
QString DbConnection::serverVersion() const {
    if (!isOpen())
        return {};
    QSqlQuery q(database());
    if (m_target.kind == DbKind::SQLite)
        return q.exec(QStringLiteral("SELECT sqlite_version()")) && q.next()
                   ? QStringLiteral("SQLite ") + q.value(0).toString()
                   : QString();
    return q.exec(QStringLiteral("SHOW server_version")) && q.next()
               ? QStringLiteral("PostgreSQL ") + q.value(0).toString()
               : QString();
}

// Turns a pointer that may be null into a reference to an open connection, or throws.
DbConnection& DbConnection::required(DbConnection* connection) {
    if (!connection || !connection->isOpen())
        throw VlmError(QStringLiteral("Нет соединения с базой данных"));
    return *connection;
}

DbConnection* DbConnection::main() {
    return g_main;
}
// Does not take ownership; null means there is no main connection.
void DbConnection::setMain(DbConnection* connection) {
    g_main = connection;
}

// The version of the client library the program runs with, so no connection is needed;
// serverVersion asks the server instead.
QString DbConnection::driverVersion(DbKind kind) {
    const SqlDialect& d = SqlDialect::forKind(kind);
    if (!QSqlDatabase::isDriverAvailable(d.driverName()))
        throw VlmError(QStringLiteral("Драйвер базы данных %1 не установлен").arg(d.driverName()));
    if (kind == DbKind::SQLite)
        return QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion());
    // The number holds the major version times 10000 plus the minor one: 150004 gives 15 and 4,
    // shown as 15.4.
    const int v = PQlibVersion();
    return QStringLiteral("PostgreSQL %1.%2").arg(v / 10000).arg(v % 10000);
}
