#pragma once
// The commit of a benchmark's generated data: a fill that does not reach the
// database would be measured as an empty register, so the run ends with the
// database's complaint and exit code 2.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>

namespace Bench {
// The key an insert returned (its RETURNING row). The statement is finished,
// so that none is left running when the transaction commits.
inline int returnedKey(QSqlQuery& q) {
    q.next();
    const int key = q.value(0).toInt();
    q.finish();
    return key;
}

inline void commitOrExit(QSqlDatabase db) {
    if (db.commit())
        return;
    std::fprintf(stderr, "COMMIT: %s\n", qPrintable(db.lastError().text()));
    std::exit(2);
}
} // namespace Bench
