#include "documents/registration/RegistrationPickers.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "register/finding/ParcelMarks.h"

namespace RegistrationPickers {

namespace {
QVariant value(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).Value();
}
void put(Dataset& ds, const char* field, const QVariant& v) {
    if (!Forms::editing(ds))
        ds.edit();
    ds.fieldByName(QString::fromLatin1(field)).setValue(v);
}
} // namespace

void PickCode(Dataset& row, const char* column) {
    const QString code = DM2->PickKoatuu(row.fieldByName(QString::fromLatin1(column)).AsString(), 0);
    put(row, column, code);
}

void TakeStatus(Dataset& row) {
    put(row, "ID_TypeStatus", value(*DM2->TbTypeStatus, "ID_TypeStatus"));
}

void TakeReplication(Dataset& card) {
    put(card, "ID_Replication", value(*DM1->QbReplication, "ID_RepCard"));
}

void TakeFirm(Dataset& card, const char* column) {
    put(card, column, value(*DM1->QbFirm, "ID_Firm"));
}

bool LocateFirm(const Dataset& card) {
    const QVariant firm = value(card, "ID_Firm");
    if (firm.isNull() || firm.toLongLong() <= 0)
        return false;
    Dataset& firms = *DM1->QbFirm;
    if (!firms.isActive())
        firms.open();
    return firms.locate(QStringLiteral("ID_Firm"), firm);
}

void TakeWorking(Dataset& card) {
    put(card, "ID_People", value(*DM1->TbWorking, "ID_People"));
}

bool MarkLand(Dataset& parcel) {
    if (ParcelMarks::IsMarked(value(parcel, "Ok")))
        return false;
    put(parcel, "Ok", ParcelMarks::Mark());
    return true;
}

bool UnMarkLand(Dataset& parcel) {
    if (!ParcelMarks::IsMarked(value(parcel, "Ok")))
        return false;
    put(parcel, "Ok", QVariant());
    return true;
}

} // namespace RegistrationPickers
