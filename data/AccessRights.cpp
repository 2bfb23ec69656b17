#include "data/AccessRights.h"

#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace AccessRights {

QSet<int> ReadLoginRights(DbConnection& connection, const QString& login) {
    QSet<int> rights;
    const SqlDialect& d = connection.dialect();
    auto q = [&](const char* name) { return d.quoteIdentifier(QString::fromLatin1(name)); };
    QSqlQuery query(connection.database());
    auto run = [&](const QString& sql, const QVariantList& values) {
        if (!query.prepare(sql))
            throw VlmError(QStringLiteral("Не можливо виконати SQL запрос:\n") + sql + QLatin1Char('\n') +
                           query.lastError().text());
        for (const QVariant& v : values)
            query.addBindValue(v);
        if (!query.exec())
            throw VlmError(QStringLiteral("Не можливо виконати SQL запрос:\n") + sql + QLatin1Char('\n') +
                           query.lastError().text());
    };
    run(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %5")
            .arg(q("ID_Status"), q("ID_Role"), q("Access"), d.likeCondition(q("Login")), q("ID_Access")),
        {SqlDialect::likePattern(login, SqlDialect::Match::Exact)});
    if (!query.next())
        return rights;
    // A passive login, or one whose status was never set, is treated as one
    // without a row.
    const QVariant status = query.value(0);
    if (status.isNull() || status.toInt() == 0)
        return rights;
    const QVariant role = query.value(1);
    query.finish();
    if (role.isNull())
        return rights;
    run(QStringLiteral("SELECT L.%1 FROM %2 R, %3 L WHERE R.%4 = ? AND L.%4 = R.%4")
            .arg(q("ID_TypeRole"), q("Role"), q("RoleLnk"), q("ID_Role")),
        {role.toInt()});
    while (query.next())
        rights.insert(query.value(0).toInt());
    return rights;
}

} // namespace AccessRights
