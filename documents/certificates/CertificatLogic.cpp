/*
 * Keeps the rules of the certificate register and its cards, working on the datasets of DM1 and
 * DM2. The register functions rebuild, sort, mark and delete in DM1.QbCertificat, and g_farm
 * remembers which farm its query was last built for. The Take functions copy the row current in a
 * directory dataset into the record being edited, so the caller must first put that dataset on the
 * chosen row. Links work the same way: StoreLink reads the row current in TsCertUser, which
 * OfferEntries binds to the certificate.
 */
#include "documents/certificates/CertificatLogic.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/Seek.h"
#include "documents/leases/LeaseLogic.h"
#include "documents/regcards/RegCardLogic.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/SqlRun.h"

using namespace Qt::StringLiterals;

namespace Certificats {

namespace {
QVariant value(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).Value();
}
QString text(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).AsString();
}
void set(Dataset& ds, const char* field, const QVariant& v) {
    ds.fieldByName(QString::fromLatin1(field)).setValue(v);
}
// Leaves a record that is already being edited as it is, so the Take functions can be called on a
// card's open record as well as on a row only being viewed.
void editing(Dataset& ds) {
    if (!Forms::editing(ds))
        ds.edit();
}
// Null, 0 and negative keys name nothing; the lookups below then return an empty text without
// running a query.
bool named(const QVariant& v) {
    return !v.isNull() && v.toInt() > 0;
}
QVariantList row(const QString& sql, const QVariantList& binds) {
    return SqlRun::firstRow(sql, binds);
}
const QString kKey = QStringLiteral("ID_Certificat");
// Written only by ShowFarm, so it agrees with the condition in the query text; 0 stands for every
// farm.
int g_farm = 0;
} // namespace

const QList<Documents::SortOrder>& Sorts() {
    static const QList<Documents::SortOrder> sorts = {
        {u"sbSortNumber"_s, u"Сортировка по серии и номеру"_s, u"Order By Cert_Num"_s},
        {u"sbSortCode"_s, u"Сортировка по порядку создания"_s, u"Order By ID_Certificat"_s},
    };
    return sorts;
}

QString InitialOrder() {
    return QStringLiteral("Order By Cert_Num");
}

void SortBy(const QString& button) {
    Documents::SortBy(*DM1->QbCertificat, Sorts(), button, kKey);
}

void ShowFarm(int ksp) {
    Dataset& c = *DM1->QbCertificat;
    // The order is read before setSql replaces the text that holds it, so a change of farm keeps
    // the user's sort. A query without an order line falls back to Cert_Num.
    QString order = Documents::OrderLine(c);
    if (order.isEmpty())
        order = InitialOrder();
    c.close();
    c.setSql(ksp > 0 ? QStringLiteral("Select *\nFrom Certificat\nWhere ID_Ksp = :ID_Ksp")
                     : QStringLiteral("Select *\nFrom Certificat"));
    // The parameter exists only in the text with the condition: farm 12 gives Where ID_Ksp =
    // :ID_Ksp with 12 bound, while 0 or a negative key gives neither.
    if (ksp > 0)
        c.setParam(QStringLiteral("ID_Ksp"), ksp);
    g_farm = ksp > 0 ? ksp : 0;
    Documents::Requery(c, order, kKey, false);
}

int ShownFarm() {
    return g_farm;
}

int ChooseFarm(int current) {
    const int ksp = DM2->PickKsp(RegCards::OblastCode(), current);
    // A cancelled picker needs no branch of its own, since its 0 makes ShowFarm drop the
    // condition.
    ShowFarm(ksp);
    return ksp;
}

bool StartsFind(QChar typed) {
    return Seek::StartsTypedFind(typed);
}

QString FindNumber(Dataset& certificates, const QString& answer) {
    if (Documents::LocatePrefix(certificates, QStringLiteral("Cert_Num"), {answer}))
        return QString();
    return u"Сертификат серия/номер "_s + answer + u" не найден в базе !"_s;
}

bool DeleteCertificat() {
    Dataset& c = *DM1->QbCertificat;
    // The question quotes the current row's Cert_Num, so an empty list has to be turned away
    // first.
    if (!Forms::hasRows(c))
        return false;
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить сертификат "_s + text(c, "Cert_Num") + u" ?"_s))
        return false;
    c.deleteRecord();
    return true;
}

void ToggleMark(const QString& column, const QString& mark) {
    Dataset& c = *DM1->QbCertificat;
    if (!Forms::hasRows(c))
        return;
    editing(c);
    DatasetField& f = c.fieldByName(column);
    // With mark "ю", a field holding "ю" is cleared, and an empty field or one with another value
    // becomes "ю". The post comes before next() so that the change is stored while its row is
    // still current.
    if (f.AsString() == mark)
        f.Clear();
    else
        f.setAsString(mark);
    c.post();
    c.next();
}

bool DeleteEntry() {
    Dataset& e = *DM1->TbCertUser;
    if (!Forms::hasRows(e))
        return false;
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить субъект права "_s + text(e, "NameUser") + u" "_s +
                         text(e, "NameDec") + u" ?"_s))
        return false;
    e.deleteRecord();
    return true;
}

QString FarmName(const QVariant& ksp) {
    if (!named(ksp))
        return QString();
    // A farm that is not found gives an empty row, and value(0) of that turns into an empty
    // string.
    return row(QStringLiteral("Select Name From Ksp Where ID_Ksp = ?"), {ksp}).value(0).toString();
}

void TakeFarm(Dataset& certificate) {
    editing(certificate);
    set(certificate, "ID_Ksp", value(*DM2->TbKsp, "ID_Ksp"));
}

// The date is judged by its displayed text, so one shown as blanks counts as missing. The holder
// key must be neither null nor 0.
bool CanSaveEntry(const Dataset& entry) {
    const QVariant people = value(entry, "ID_People");
    return !entry.fieldByName(QStringLiteral("DateFirst")).displayText().trimmed().isEmpty() &&
           !people.isNull() && people.toInt() != 0;
}

bool ShowsLinks(const Dataset& entry) {
    // A null type converts to 0, the value the card offers for a right arising, so such an entry
    // shows no links.
    const int type = value(entry, "ID_Type").toInt();
    return type == 1 || type == 2;
}

QString ParcelAddress(const QVariant& object) {
    if (!named(object))
        return QString();
    return row(QStringLiteral("Select Address From Object Where ID_Object = ?"), {object})
        .value(0)
        .toString();
}

// The name is stored in the entry beside the key, and the card shows that stored copy; both must
// be set together or they would disagree.
void TakePerson(Dataset& entry) {
    editing(entry);
    set(entry, "ID_People", value(*DM1->QbPeople, "ID_People"));
    set(entry, "NameUser", value(*DM1->QbPeople, "Family"));
}

void TakeDecision(Dataset& entry) {
    editing(entry);
    const QVariant decision = value(*DM1->QbDecision, "ID_Decision");
    set(entry, "ID_Decision", decision);
    set(entry, "NameDec", Leases::DecisionText(decision));
    DatasetField& first = entry.fieldByName(QStringLiteral("DateFirst"));
    // A start date already entered is kept: with 01.02 in the field and a decision of 05.03, the
    // entry stays at 01.02.
    if (first.Value().isNull() || first.displayText().trimmed().isEmpty())
        first.setValue(value(*DM1->QbDecision, "Dec_Date"));
}

void TakeParcel(Dataset& entry, int object, int user) {
    editing(entry);
    set(entry, "ID_Object", object);
    Dataset& holders = *DM1->TiUser;
    // locate moves TiUser to the chosen holder, and the two values are then read from that row.
    // With no holder (user 0), a closed dataset or no match, the entry keeps the person it had.
    if (holders.isActive() && user > 0 && holders.locate(QStringLiteral("ID_User"), user)) {
        set(entry, "ID_People", value(holders, "ID_People"));
        set(entry, "NameUser", value(holders, "NameUser"));
    }
}

void OfferEntries() {
    Dataset& ts = *DM1->TsCertUser;
    // Already bound and open, the dataset is left alone, which also keeps its current row.
    // Otherwise it is closed before the master is changed, and ID_Certificat joins both sides.
    if (ts.master() == DM1->QbCertificat && ts.isActive())
        return;
    ts.close();
    ts.setMaster(DM1->QbCertificat, kKey, kKey);
    ts.open();
}

// TsCertUser must stand on the entry to be linked before this is called. With append false the
// current link is overwritten, so the caller makes sure there is one.
void StoreLink(bool append) {
    Dataset& links = *DM1->TbCertLnk;
    if (!links.isActive())
        links.open();
    if (append)
        links.append();
    else
        links.edit();
    set(links, "ID_CertUser", value(*DM1->TsCertUser, "ID_CertUser"));
    set(links, "NameUser", value(*DM1->TsCertUser, "NameUser"));
    links.post();
}

bool DeleteLink() {
    Dataset& links = *DM1->TbCertLnk;
    if (!Forms::hasRows(links))
        return false;
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить запись - "_s + text(links, "NameUser") + u" ?"_s))
        return false;
    links.deleteRecord();
    return true;
}

} // namespace Certificats
