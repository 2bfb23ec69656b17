// A program that ends through exit() with its register connection still
// open. Qt's connection registry then closes the connection among the
// destructors of statics, after those made later than it are gone, and
// SQLite's unmapping of the register file still goes through the table of
// mappings. Built with AddressSanitizer, a use of that table after its
// destruction fails the run.
#include "platform/sql/DbConnection.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    static QTemporaryDir folder;
    if (!folder.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    // Never closed nor destroyed.
    auto* connection = new DbConnection;
    connection->open(ConnectionTarget::fromServer(QString(), folder.path()), QStringLiteral("sa"), QString());
    QSqlQuery q(connection->database());
    bool ok = q.exec(QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)"));
    connection->database().transaction();
    q.prepare(QStringLiteral("INSERT INTO t (b) VALUES (?)"));
    for (int i = 0; ok && i < 2000; ++i) {
        q.addBindValue(QString(100, QLatin1Char('x')));
        ok = q.exec();
    }
    connection->database().commit();
    // Read through the file's mapping.
    ok = ok && q.exec(QStringLiteral("SELECT Count(*) FROM t")) && q.next() && q.value(0).toInt() == 2000;
    q.finish();
    if (!ok) {
        std::fputs("the register was not written\n", stderr);
        return 1;
    }
    // Ended by exit() with the application and the connection alive: the
    // registry closes the connection among the statics' destructors.
    std::exit(0);
}
