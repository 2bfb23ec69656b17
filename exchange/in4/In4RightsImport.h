#pragma once
#include "exchange/in4/In4Rights.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class TDM1;
class TDM2;

// Storing the rights of a parcel group inside the file's transaction:
// decisions with their issuing authorities, holders, technical
// documentation, the land resources department, the state act, privileges,
// servitudes, restrictions, leases, mortgages and the encumbered parts of
// the parcel. A repeated import finds the rows it made and updates them;
// nothing is deleted but the vertices of an encumbered part it replaces.
namespace In4 {

class RightsImport {
public:
    RightsImport(TDM1& dm1, TDM2& dm2);
    ~RightsImport();

    // The zone rule's two-digit oblast code; empty: the rule is off.
    QString ZoneOblast;
    // What the import noticed without refusing the file.
    QList<Finding> Findings;

    // A file begins; after a failure its documents are forgotten again.
    void BeginFile();
    void FileFailed();

    // Decisions, holders, technical documentation, department and state act
    // of the parcel whose row was just posted (the current row of QbObject).
    void AfterParcelRow(const RightsValues& r, int parcel, int line);
    void Privileges(const RightsValues& r);
    void Encumbrances(const RightsValues& r);
    // An encumbered part of the current parcel with its ring.
    void EncumberedPart(const PartValues& p, const PointGroup& group);

    // Legal entity and person of a leaser: found by code, by territory and
    // name, by name; else added. Only non-empty values are written.
    int LocateOrAppendFirm(const QString& kuatu, const QString& code, const QString& name);
    int LocateOrAppendPeople(const QString& kuatu, const QString& taxCode, const QString& family);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The zone rule's oblast code from the settings ("" when not set).
QString ZoneOblastFromSettings();

} // namespace In4
