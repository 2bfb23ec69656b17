/*
 * Moves a register window's dataset to the record that belongs to the current parcel. The caller
 * passes an item name; Move picks the matching list and register, and follow compares their keys
 * and locates only when they differ. Buildings have no parcel list and are matched on the parcel's
 * own key.
 */
#include "register/WindowMoves.h"

#include "data/Data1.h"
#include "data/Data4.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

namespace WindowMoves {

namespace {
bool hasRows(const Dataset* ds) {
    return ds && ds->isActive() && !ds->isEmpty();
}

// The register follows the parcel's list to the same document, when it is
// not on it already.
bool follow(Dataset* list, Dataset* documents, const QString& key) {
    if (!hasRows(list) || !documents)
        return false;
    const QVariant id = list->fieldByName(key).Value();
    if (!documents->isActive())
        documents->open();
    // Staying put spares a locate and leaves the row undisturbed. Keys are compared as 64-bit
    // numbers because the two queries may return different types.
    if (hasRows(documents) && documents->fieldByName(key).Value().toLongLong() == id.toLongLong())
        return true;
    return documents->locate(key, id);
}
} // namespace

// These names are the ones Move tests for; a new item needs a branch there as well, or Move
// returns false for it.
QStringList Items() {
    return {QStringLiteral("wCertificate"), QStringLiteral("wBuilding"), QStringLiteral("wTechDoc"),
            QStringLiteral("wGosAkt"),      QStringLiteral("wLease"),    QStringLiteral("wRegCard")};
}

// True means the register now stands on the right record; false covers missing data, a record not
// found and an unknown name.
bool Move(const QString& item) {
    if (!DM1)
        return false;
    if (item == QLatin1String("wCertificate"))
        return follow(DM1->QiCertificat, DM1->QbCertificat, QStringLiteral("ID_Certificat"));
    if (item == QLatin1String("wTechDoc"))
        return follow(DM1->QiTechDoc, DM1->QbTechDoc, QStringLiteral("ID_TechDoc"));
    if (item == QLatin1String("wGosAkt"))
        return follow(DM1->QiGosAkt, DM1->QbGosAkt, QStringLiteral("ID_Gosakt"));
    if (item == QLatin1String("wLease"))
        return follow(DM1->QiLease, DM1->QbLease, QStringLiteral("ID_Lease"));
    if (item == QLatin1String("wRegCard"))
        return follow(DM1->QiRegCard, DM1->QbRegCard, QStringLiteral("ID_RegCard"));
    if (item == QLatin1String("wBuilding")) {
        // DM4 may not exist yet, in which case there is nothing to move.
        Dataset* buildings = DM4 ? DM4->QbBuilding : nullptr;
        if (!buildings || !hasRows(DM1->QbObject))
            return false;
        const QVariant parcel = DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).Value();
        if (!buildings->isActive())
            buildings->open();
        // Several buildings can share a parcel: with parcel 15 current, a register already on any
        // building of 15 stays on that one.
        if (hasRows(buildings) &&
            buildings->fieldByName(QStringLiteral("ID_Object")).Value().toLongLong() == parcel.toLongLong())
            return true;
        return buildings->locate(QStringLiteral("ID_Object"), parcel);
    }
    return false;
}

} // namespace WindowMoves
