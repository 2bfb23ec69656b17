#include "testsupport/TestEnv.h"

#include "platform/system/AppPaths.h"
#include "platform/system/Registry.h"

#include <QCoreApplication>
#include <QDirIterator>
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
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(keyword(conn, QStringLiteral("host")));
    const QString port = keyword(conn, QStringLiteral("port"));
    if (!port.isEmpty())
        db.setPort(port.toInt());
    db.setUserName(keyword(conn, QStringLiteral("user")));
    const QString dbname = keyword(conn, QStringLiteral("dbname"));
    db.setDatabaseName(dbname.isEmpty() ? QStringLiteral("postgres") : dbname);
    return db;
}

void runAdmin(const QString& sql) {
    const QString name = QStringLiteral("pgadmin-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = adminConnection(name);
        if (!db.open())
            throw std::runtime_error(
                ("cannot reach the test PostgreSQL server: " + db.lastError().text()).toStdString());
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw std::runtime_error((sql + ": " + q.lastError().text()).toStdString());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

bool PgTestDatabase::available() {
    return !pgEnv().isEmpty();
}

PgTestDatabase::PgTestDatabase() {
    m_name = QStringLiteral("vlm_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    runAdmin(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(m_name));
}

PgTestDatabase::~PgTestDatabase() {
    try {
        runAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (...) {
    }
}

QString PgTestDatabase::user() const {
    return keyword(pgEnv(), QStringLiteral("user"));
}

QString PgTestDatabase::serverText() const {
    const QString conn = pgEnv();
    QString r = QStringLiteral("host=") + keyword(conn, QStringLiteral("host"));
    const QString port = keyword(conn, QStringLiteral("port"));
    if (!port.isEmpty())
        r += QStringLiteral(" port=") + port;
    return r + QStringLiteral(" dbname=") + m_name;
}
