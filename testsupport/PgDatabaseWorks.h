#pragma once
// The test databases of one test program, made and dropped beside its tests,
// each kind of work on a server session of its own: while a test runs, the
// database of the next one is copied from the same template, and the
// database of a finished test is dropped behind it. A test never waits for a
// drop, and waits for a copy only when none was made ahead. What is left
// (the last test's database, a copy made ahead for nobody, drops still
// queued) is handed to the server as the program ends, on the sessions it
// already has: every session costs the server a process of its own.
#include <QCoreApplication>
#include <QString>
#include <memory>

namespace PgDatabaseWorks {

// The program's one object of the type: made on first use, gone with the
// application, while its sessions can still close.
template <typename T> T& programWide() {
    static std::unique_ptr<T> instance;
    static bool cleanup = false;
    if (!instance) {
        instance = std::make_unique<T>();
        if (!cleanup) {
            cleanup = true;
            qAddPostRoutine([] { instance.reset(); });
        }
    }
    return *instance;
}

// libpq keywords of the server's maintenance database, from VLM_TEST_PG.
QString maintenanceConnection();

// The test login, and the server text of one of its databases, from VLM_TEST_PG.
QString user();
QString serverText(const QString& database);

// A new database copied from the template, with a session to it opened
// ahead (DbConnection::openAhead); its name. Throws
// std::runtime_error with the statement and the server's reason.
QString take(const QString& templateName);

// Drops the database once its last session has gone (a session opened
// ahead and not taken is closed now); returns at once.
void drop(const QString& name);

// Whether a database of that name exists; throws as take() does.
bool exists(const QString& name);

} // namespace PgDatabaseWorks
