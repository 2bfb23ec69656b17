#pragma once
// The working module on a fresh register for the import tests: the login
// holds the rights an import needs, and a table's rows as sorted texts show
// that a failed import changed nothing.
#include "data/tests/ModulesFixture.h"
#include "platform/dataset/Dataset.h"

#include <QSqlQuery>
#include <QSqlRecord>

inline QStringList tableSnapshot(const DbConnection& c, const char* table) {
    QStringList rows;
    QSqlQuery q = TestDb::runOn(c, QStringLiteral("Select * From %1").arg(QString::fromLatin1(table)));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

inline QStringList tableSnapshot(Modules& m, const char* table) {
    return tableSnapshot(m.conn(), table);
}

inline void startRegister(Modules& m) {
    // The server's login of the test gets the rights the seeded administrator has.
    if (m.isPg())
        m.grant(m.login(), 1, {3, 22, 40, 41, 51});
    m.startWorking();
    DM1->SeeAllParcels = true;
    DM1->QbObject->close();
    DM1->QbObject->open();
}
