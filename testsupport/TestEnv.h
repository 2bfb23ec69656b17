#pragma once
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class DbConnection;

// Makes a schema on an empty database that it is given open; the same
// routine always makes the same schema, so its result is made once and
// copied for every test that wants it.
using SchemaBuilder = std::function<void(DbConnection&)>;

// A private working folder and registry file for one test; restores the
// previous ones when it goes away.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    QString workFolder() const { return m_dir.path(); }
    QString path(const QString& relative) const;
    QString registryFile() const;
    // Every file under the working folder and the registry file.
    QStringList allFiles() const;

private:
    QTemporaryDir m_dir;
    QString m_prevRegistry;
    QString m_prevWork;
};

// PostgreSQL for the Pg* tests: VLM_TEST_PG holds libpq keywords of a server
// where we may create databases. Each PgTestDatabase is a fresh database,
// dropped at the end.
class PgTestDatabase {
public:
    PgTestDatabase();
    // A copy of a template database (see schemaTemplate).
    explicit PgTestDatabase(const QString& templateName);
    ~PgTestDatabase();
    static bool available();
    // A server text for ConnectionTarget::fromServer ("host=... dbname=...").
    QString serverText() const;
    QString user() const;
    QString name() const { return m_name; }

    // The name of a template database holding what `build` makes under the
    // name `recipe`, made on first use. Its name carries the hash of the
    // sources that make the schema, so a template of other sources is never
    // taken; test programs running at the same time make it once, under an
    // advisory lock, and a half-made one never gets the name.
    static QString schemaTemplate(const QString& recipe, const SchemaBuilder& build);

private:
    QString m_name;
};

// Skips the current test when no PostgreSQL server was given.
#define VLM_REQUIRE_PG()                                                                                     \
    do {                                                                                                     \
        if (!PgTestDatabase::available())                                                                    \
            GTEST_SKIP() << "no PostgreSQL server given (VLM_TEST_PG is not set)";                           \
    } while (0)

// SQLite: copies into `file` a database holding what `build` makes under
// the name `recipe`; the first call of a build folder makes it once.
void copySchemaFile(const QString& recipe, const SchemaBuilder& build, const QString& file);
