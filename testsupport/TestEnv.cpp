#include "testsupport/TestEnv.h"

#include "SchemaSourcesHash.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Registry.h"
#include "testsupport/PgDatabaseWorks.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <stdexcept>

TestEnv::TestEnv() {
    m_prevRegistry = Registry::filePath();
    m_prevWork = AppPaths::workFolder();
    Registry::setFilePath(m_dir.path() + QStringLiteral("/config/velmora/registry.ini"));
    AppPaths::setWorkFolder(m_dir.path());
}

TestEnv::~TestEnv() {
    Registry::setFilePath(m_prevRegistry);
    AppPaths::setWorkFolder(m_prevWork);
}

QString TestEnv::path(const QString& relative) const {
    return AppPaths::join(m_dir.path(), relative);
}
QString TestEnv::registryFile() const {
    return Registry::filePath();
}

QStringList TestEnv::allFiles() const {
    QStringList r;
    QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        r << it.next();
    return r;
}

namespace {
QString pgEnv() {
    return qEnvironmentVariable("VLM_TEST_PG");
}

QString keyword(const QString& conn, const QString& key) {
    const auto m = QRegularExpression(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(key)).match(conn);
    return m.hasMatch() ? m.captured(1) : QString();
}

QSqlDatabase adminConnection(const QString& name) {
    const QString conn = pgEnv();
    QSqlDatabase db = QSqlDatabase::addDatabase(SqlDialect::forKind(DbKind::PostgreSQL).driverName(), name);
    db.setHostName(keyword(conn, QStringLiteral("host")));
    const QString port = keyword(conn, QStringLiteral("port"));
    if (!port.isEmpty())
        db.setPort(port.toInt());
    db.setUserName(keyword(conn, QStringLiteral("user")));
    const QString dbname = keyword(conn, QStringLiteral("dbname"));
    db.setDatabaseName(dbname.isEmpty() ? QStringLiteral("postgres") : dbname);
    return db;
}

// An administrative session on the server's maintenance database.
class AdminSession {
public:
    AdminSession() : m_name(QStringLiteral("pgadmin-") + QUuid::createUuid().toString(QUuid::Id128)) {
        QSqlDatabase db = adminConnection(m_name);
        if (!db.open())
            throw std::runtime_error(
                ("cannot reach the test PostgreSQL server: " + db.lastError().text()).toStdString());
    }
    ~AdminSession() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    AdminSession(const AdminSession&) = delete;
    AdminSession& operator=(const AdminSession&) = delete;

    QVariant exec(const QString& sql, const QVariantList& binds = {}) const {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        // Statements without values run unprepared: the server prepares no
        // CREATE or ALTER DATABASE.
        bool ok = binds.isEmpty() ? q.exec(sql) : q.prepare(sql);
        for (const QVariant& b : binds)
            q.addBindValue(b);
        ok = ok && (binds.isEmpty() || q.exec());
        if (!ok)
            throw std::runtime_error((sql + ": " + q.lastError().text()).toStdString());
        return q.next() ? q.value(0) : QVariant();
    }

private:
    QString m_name;
};

// The administrative session that makes the schema templates: opened on
// first use and closed with the application.
AdminSession& admin() {
    return PgDatabaseWorks::programWide<AdminSession>();
}

QString uniqueSuffix() {
    return QUuid::createUuid().toString(QUuid::Id128).left(16);
}

// Opens a connection to a new empty database, lets `build` fill it and
// closes it again.
void buildSchema(const QString& serverText, const QString& user, const SchemaBuilder& build) {
    QTemporaryDir work;
    DbConnection conn;
    conn.open(ConnectionTarget::fromServer(serverText, work.path()), user, QString());
    try {
        build(conn);
        // An SQLite template is copied as one file: its log goes back into it.
        if (conn.dialect().kind() == DbKind::SQLite) {
            QSqlQuery q(conn.database());
            if (!q.exec(QStringLiteral("PRAGMA journal_mode = DELETE")) || !q.next() ||
                q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                throw std::runtime_error("cannot leave the write-ahead log of " + serverText.toStdString());
        }
    } catch (...) {
        conn.close();
        throw;
    }
    conn.close();
}

QString recipeName(const QString& recipe) {
    return recipe.toLower() + QLatin1Char('_') + QStringLiteral(VLM_SCHEMA_SOURCES_HASH);
}
} // namespace

bool PgTestDatabase::available() {
    return !pgEnv().isEmpty();
}

PgTestDatabase::PgTestDatabase() : PgTestDatabase(QStringLiteral("template0")) {}

PgTestDatabase::PgTestDatabase(const QString& templateName) : m_name(PgDatabaseWorks::take(templateName)) {}

QString PgTestDatabase::schemaTemplate(const QString& recipe, const SchemaBuilder& build) {
    const QString name = QStringLiteral("vlm_tpl_") + recipeName(recipe);
    static QStringList known;
    if (known.contains(name))
        return name;
    if (PgDatabaseWorks::exists(name)) {
        known << name;
        return name;
    }
    const QString exists = QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?");
    AdminSession& admin = ::admin();
    // Session lock: released by the unlock below or when the session ends,
    // also when this program dies while it waits or builds.
    admin.exec(QStringLiteral("SELECT pg_advisory_lock(hashtext(?))"), {name});
    try {
        if (!admin.exec(exists, {name}).isValid()) {
            // Made under another name and renamed once whole: a run that
            // stops half-way leaves only a database that nobody takes.
            const QString making = name + QStringLiteral("_") + uniqueSuffix().left(8);
            admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(making));
            try {
                buildSchema(PgDatabaseWorks::serverText(making), PgDatabaseWorks::user(), build);
                admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(making, name));
            } catch (...) {
                admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(making));
                throw;
            }
        }
    } catch (...) {
        admin.exec(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))"), {name});
        throw;
    }
    admin.exec(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))"), {name});
    known << name;
    return name;
}

void copySchemaFile(const QString& recipe, const SchemaBuilder& build, const QString& file) {
    const QDir cache(QStringLiteral(VLM_TEST_CACHE_DIR));
    const QString made = cache.absoluteFilePath(recipeName(recipe) + QStringLiteral(".sqlite"));
    if (!QFileInfo::exists(made)) {
        // Made under another name and renamed once whole; programs starting
        // at the same time may each make one, the first rename wins.
        if (!cache.mkpath(QStringLiteral(".")))
            throw std::runtime_error(("cannot create " + cache.path()).toStdString());
        const QString making = made + QLatin1Char('.') + uniqueSuffix();
        try {
            buildSchema(making, QStringLiteral("sa"), build);
        } catch (...) {
            QFile::remove(making);
            throw;
        }
        if (!QFile::rename(making, made))
            QFile::remove(making);
    }
    // A log left by an earlier file of that name would be read into the copy.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !QFile::copy(made, file) ||
        !QFile::setPermissions(file,
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        throw std::runtime_error(("cannot copy " + made + " to " + file).toStdString());
}

PgTestDatabase::~PgTestDatabase() {
    PgDatabaseWorks::drop(m_name);
}

QString PgTestDatabase::user() const {
    return PgDatabaseWorks::user();
}

QString PgTestDatabase::serverText() const {
    return PgDatabaseWorks::serverText(m_name);
}
