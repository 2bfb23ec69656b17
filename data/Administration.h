#pragma once
#include <QString>

class DbConnection;

// The check before the administration of logins, roles and rights opens.
namespace Administration {

enum class LoginCheck {
    // An unknown or passive login, no role or no administration right:
    // nothing is shown.
    NotAllowed,
    // The password was refused ("Неверное имя пользователя или пароль !"
    // has been shown).
    WrongPassword,
    Accepted,
};

// The typed login's active `Access` row (found without regard to case), its
// role and the administration right 60, then the password: on PostgreSQL by
// a short-lived connection of the typed login to the running connection's
// server, on SQLite by the login's salted hash.
LoginCheck CheckLogin(DbConnection& connection, const QString& login, const QString& password);

} // namespace Administration
