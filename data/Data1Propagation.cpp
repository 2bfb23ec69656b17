// A parcel's changed cadastral number carried into its documents, and the
// holder whose right is in force.
#include "data/Data1.h"
#include "data/Data1Handlers.h"
#include "data/Data4.h"

#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"

#include <QDate>

using namespace Data1Handlers;

// All seven tables or none; the datasets that show them are read again
// whether the change was made or undone.
void TDM1::PropagateIkn(int parcel, const QString& ikn) {
    static const char* const statements[] = {
        "Update \"Order\" Set ID_IKN = ? Where ID_Order In (Select ID_Order From OrderLnk Where ID_Code = ?)",
        "Update Building Set ID_IKN = ? Where ID_Object = ?",
        "Update TechDoc Set ID_Kuatu = ? Where ID_TechDoc In (Select ID_TechDoc From TechDocLnk Where "
        "ID_Object = ?)",
        "Update Lease Set ID_Kuatu = ? Where ID_Lease In (Select ID_Lease From LeasePoly Where ID_Object = "
        "?)",
        "Update GosAkt Set ID_Kuatu = ? Where ID_Gosakt In (Select ID_Gosakt From GosaktLnk Where ID_Object "
        "= ?)",
        "Update RegCard Set IKN = ? Where ID_RegCard In (Select ID_RegCard From RegCardLnk Where ID_Object = "
        "?)",
        "Update BookRec Set ID_Kuatu = ? Where ID_BookRec In (Select ID_BookRec From BookLnk Where ID_Object "
        "= ?)",
    };
    DbConnection& c = connection();
    try {
        Transaction tx(c);
        for (const char* sql : statements)
            exec(c, QString::fromLatin1(sql), {ikn, parcel});
        tx.commit();
    } catch (...) {
        RereadPropagated();
        throw;
    }
    RereadPropagated();
}

void TDM1::RereadPropagated() {
    // Re-opened queries stand on their first record; a record being edited is left alone.
    for (Dataset* ds : {QbOrder, DM4 ? DM4->QbBuilding : nullptr, QbTechDoc, QbLease, QbGosAkt, QbRegCard}) {
        if (!ds || !ds->isActive() || editing(ds))
            continue;
        ds->close();
        ds->open();
    }
    if (TbBookRec->isActive() && !editing(TbBookRec))
        TbBookRec->refresh();
}

void TDM1::LocateCurrentUser() {
    Dataset& holders = *TbUser;
    if (!holders.isActive())
        return;
    const QDate today = QDate::currentDate();
    holders.first();
    while (!holders.eof()) {
        const DatasetField& last = holders.fieldByName(QStringLiteral("DateLast"));
        // A termination is never current; a right without an end is in force.
        if (holders.fieldByName(QStringLiteral("ID_Type")).AsInteger() != 1 &&
            (last.IsNull() || last.AsDateTime().date() >= today))
            return;
        holders.next();
    }
}
