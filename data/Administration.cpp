/*
 * Decides whether a typed login may open the administration. Status and right are checked before
 * the password, so a login without the right gets no message and no password attempt. The password
 * is then tested against the stored hash or by a trial connection, depending on the database kind.
 */
#include "data/Administration.h"

#include "data/AccessRights.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/PasswordHash.h"
#include "platform/sql/SqlRun.h"

#include <QSqlQuery>

namespace Administration {

namespace {
const char* const kRefused = "Неверное имя пользователя или пароль !";
}

LoginCheck CheckLogin(DbConnection& connection, const QString& login, const QString& password) {
    const SqlDialect& d = connection.dialect();
    auto q = [&](const char* name) { return d.quoteIdentifier(QString::fromLatin1(name)); };
    // The hash is kept on SQLite only; PostgreSQL's server checks its own logins.
    const bool embedded = d.kind() == DbKind::SQLite;
    // PasswordHash is selected on SQLite only, so column 2 may be read only when embedded is true.
    const QString sql =
        QStringLiteral("SELECT %1, %2%3 FROM %4 WHERE %5 ORDER BY %6")
            .arg(q("ID_Status"), q("Login"), embedded ? QStringLiteral(", ") + q("PasswordHash") : QString(),
                 q("Access"), d.likeCondition(q("Login")), q("ID_Access"));
    QSqlQuery query = SqlRun::exec(
        connection, sql, {SqlDialect::likePattern(login, SqlDialect::Match::Exact)}, SqlText::Ready);
    // Stricter than ReadLoginRights, which refuses only 0 and Null: here a status of 2 is refused
    // as well.
    if (!query.next() || query.value(0).isNull() || query.value(0).toInt() != 1)
        return LoginCheck::NotAllowed;
    // The server's role as the register spells it (roles are case-sensitive there).
    const QString role = query.value(1).toString();
    const QString hash = embedded ? query.value(2).toString() : QString();
    // The values are copied out before this, because finish() ends the result set.
    query.finish();
    if (!AccessRights::ReadLoginRights(connection, login).contains(AccessRights::Administration))
        return LoginCheck::NotAllowed;

    if (embedded) {
        if (PasswordHash::verify(password, hash))
            return LoginCheck::Accepted;
        Prompt::error(QString::fromUtf8(kRefused));
        return LoginCheck::WrongPassword;
    }
    // The server decides: a connection of its own, closed at once.
    try {
        // Uses the role as spelled in the register, not as typed; a refusal arrives as VlmError.
        DbConnection probe;
        probe.open(connection.target(), role, password);
        probe.close();
    } catch (const VlmError& e) {
        Prompt::error(QString::fromUtf8(kRefused) + QLatin1Char('\n') + e.message());
        return LoginCheck::WrongPassword;
    }
    return LoginCheck::Accepted;
}

} // namespace Administration
