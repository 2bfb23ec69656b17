#pragma once
// The commit of a benchmark's generated data: a fill that does not reach the
// database would be measured as an empty register, so the run ends with the
// database's complaint and exit code 2.
#include <QSqlDatabase>
#include <QSqlError>
#include <cstdio>
#include <cstdlib>

namespace Bench {
inline void commitOrExit(QSqlDatabase db) {
    if (db.commit())
        return;
    std::fprintf(stderr, "COMMIT: %s\n", qPrintable(db.lastError().text()));
    std::exit(2);
}
} // namespace Bench
