#pragma once
#include <QSet>
#include <QString>

class DbConnection;

// The login's rights. A login's row in `Access` names its role (`Role`),
// whose `RoleLnk` rows grant numbered rights (the directory `TypeRole`).
namespace AccessRights {

enum Right : int {
    Orders = 1,
    Certificates = 2,
    Parcels = 3,
    Buildings = 4,
    TechDocs = 5,
    StateActs = 6,
    Leases = 7,
    RegistrationBooks = 8,
    RegistrationCards = 9,
    Map = 10,
    DeleteAndBulkEdit = 21,
    EditGeometry = 22,
    ExportMenu = 40,
    ImportMenu = 41,
    DuplicateCadastralNumbers = 42,
    QueryPanel = 50,
    AllParcelStates = 51,
    Administration = 60,
};

// The rights of the login's role. The login is compared with `Access.Login`
// without regard to case; the first such row counts. No rights at all
// without that row, when the row is passive (`ID_Status` 0 or Null) or when
// its role does not exist. Throws VlmError when the tables cannot be read.
QSet<int> ReadLoginRights(DbConnection& connection, const QString& login);

} // namespace AccessRights
