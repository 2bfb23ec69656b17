#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>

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
    ~PgTestDatabase();
    static bool available();
    // A server text for ConnectionTarget::fromServer ("host=... dbname=...").
    QString serverText() const;
    QString user() const;
    QString name() const { return m_name; }

private:
    QString m_name;
};

// Skips the current test when no PostgreSQL server was given.
#define VLM_REQUIRE_PG()                                                                                     \
    do {                                                                                                     \
        if (!PgTestDatabase::available())                                                                    \
            GTEST_SKIP() << "no PostgreSQL server given (VLM_TEST_PG is not set)";                           \
    } while (0)
