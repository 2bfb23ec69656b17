#pragma once
#include <QList>
#include <QString>

class TDM2;

// What the administration window does to logins, roles and rights beyond
// the datasets' own steps.
namespace Admin {

// Adds the rights to the current role of TbRole, each one the role does not
// hold yet; the number added.
int AddRights(TDM2& dm2, const QList<int>& rights);
// Deletes the current role's rows of those rights.
void DeleteRights(TDM2& dm2, const QList<int>& rights);

// Before the current login of TbAccess (in edit or insert) is written: on
// SQLite a typed password becomes its salted hash, an empty box keeps the
// one it has, and a new login without a password is refused (VlmError). On
// PostgreSQL the server keeps the passwords: nothing is written. The
// password column of the table is never written.
void ApplyPassword(TDM2& dm2, const QString& typed);

} // namespace Admin
