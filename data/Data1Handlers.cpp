#include "data/Data1Handlers.h"

#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Data1Handlers {

namespace {
void run(QSqlQuery& q, DbConnection& c, const QString& sql, const QVariantList& binds) {
    q.setForwardOnly(true);
    if (!q.prepare(c.dialect().adaptSql(sql)))
        throw VlmError(TDM2::SqlFailureText(sql) + QLatin1Char('\n') + q.lastError().text());
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw VlmError(TDM2::SqlFailureText(sql) + QLatin1Char('\n') + q.lastError().text());
}
} // namespace

QVariantList firstRow(DbConnection& c, const QString& sql, const QVariantList& binds) {
    QSqlQuery q(c.database());
    run(q, c, sql, binds);
    QVariantList row;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
    return row;
}

int exec(DbConnection& c, const QString& sql, const QVariantList& binds) {
    QSqlQuery q(c.database());
    run(q, c, sql, binds);
    return q.numRowsAffected();
}

void deleteAll(Dataset* detail) {
    const bool filtered = detail->filtered();
    if (filtered)
        detail->setFiltered(false);
    try {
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
