/*
 * Reads the numbered rights of a login in two steps: its `Access` row gives status and role, then
 * the role's links give the numbers. Each missing piece on the way ends in an empty set, so a
 * caller need only test whether a right is contained.
 */
#include "data/AccessRights.h"

#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"

#include <QSqlQuery>

namespace AccessRights {

QSet<int> ReadLoginRights(DbConnection& connection, const QString& login) {
    QSet<int> rights;
    const SqlDialect& d = connection.dialect();
    auto q = [&](const char* name) { return d.quoteIdentifier(QString::fromLatin1(name)); };
    // Ordered by ID_Access, so the same row wins each time if several logins differ only in case.
    const QVariantList access = SqlRun::firstRow(
        connection,
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %5")
            .arg(q("ID_Status"), q("ID_Role"), q("Access"), d.likeCondition(q("Login")), q("ID_Access")),
        {SqlDialect::likePattern(login, SqlDialect::Match::Exact)}, SqlText::Ready);
    if (access.isEmpty())
        return rights;
    // A passive login, or one whose status was never set, is treated as one
    // without a row.
    const QVariant status = access.value(0);
    if (status.isNull() || status.toInt() == 0)
        return rights;
    const QVariant role = access.value(1);
    if (role.isNull())
        return rights;
    // The join with `Role` drops links whose role row is gone.
    QSqlQuery query =
        SqlRun::exec(connection,
                     QStringLiteral("SELECT L.%1 FROM %2 R, %3 L WHERE R.%4 = ? AND L.%4 = R.%4")
                         .arg(q("ID_TypeRole"), q("Role"), q("RoleLnk"), q("ID_Role")),
                     {role.toInt()}, SqlText::Ready);
    while (query.next())
        rights.insert(query.value(0).toInt());
    return rights;
}

} // namespace AccessRights
