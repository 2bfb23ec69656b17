/*
 * Passes statements to SqlRun on the caller's connection and empties a detail dataset row by row,
 * with its filter lifted meanwhile and put back on success and failure alike.
 */
#include "data/Data1Handlers.h"

#include "platform/sql/SqlRun.h"

namespace Data1Handlers {

QVariantList firstRow(DbConnection& c, const QString& sql, const QVariantList& binds) {
    return SqlRun::firstRow(c, sql, binds);
}

int exec(DbConnection& c, const QString& sql, const QVariantList& binds) {
    return SqlRun::exec(c, sql, binds).numRowsAffected();
}

void deleteAll(Dataset* detail) {
    const bool filtered = detail->filtered();
    if (filtered)
        detail->setFiltered(false);
    try {
        // A dataset opened here stays open afterwards.
        if (!detail->isActive())
            detail->open();
        while (!detail->isEmpty()) {
            detail->last();
            detail->deleteRecord();
        }
    } catch (...) {
        if (filtered)
            detail->setFiltered(true);
        throw;
    }
    if (filtered)
        detail->setFiltered(true);
}

} // namespace Data1Handlers
