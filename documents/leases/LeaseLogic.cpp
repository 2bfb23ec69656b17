/*
 * Works through the datasets of DM1 for both the lease register and the contract card. Register
 * operations confirm deletions, change a dataset or its tables, then re-read what shows the
 * result, with QiLease reopened after a contract or contour changes. On the card, the Take
 * functions copy the current directory row into the lease and leave the post to the caller;
 * CanSave belongs before that post and AfterSave after it. ShowNames goes the other way, from
 * stored keys to text. Both parties share the same functions, because PartyColumn builds the
 * column name.
 */
#include "documents/leases/LeaseLogic.h"

#include "data/Data1.h"
#include "forms/FormProtocol.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"

using namespace Qt::StringLiterals;

namespace Leases {

namespace {
QVariant value(const Dataset& ds, const QString& field) {
    return ds.fieldByName(field).Value();
}
QVariant value(const Dataset& ds, const char* field) {
    return value(ds, QString::fromLatin1(field));
}
QString text(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).AsString();
}
void set(Dataset& ds, const QString& field, const QVariant& v) {
    ds.fieldByName(field).setValue(v);
}
// A key column's value that names a row: above 0.
bool named(const QVariant& v) {
    // Null, 0 and negative keys all count as no reference, so the lookups below return at once
    // without a query.
    return !v.isNull() && v.toInt() > 0;
}
QVariantList row(const QString& sql, const QVariantList& binds) {
    return SqlRun::firstRow(sql, binds);
}
QString family(const QVariant& people) {
    if (!named(people))
        return QString();
    // When the person's row is gone, value(0) of the empty list is an invalid variant and the name
    // comes out as empty text.
    return row(QStringLiteral("Select Family From People Where ID_People = ?"), {people}).value(0).toString();
}
QString firmName(const QVariant& firm) {
    if (!named(firm))
        return QString();
    return row(QStringLiteral("Select Name_Who From Firm Where ID_Firm = ?"), {firm}).value(0).toString();
}
// Tells a missing firm from one whose name is blank, which firmName alone cannot do; certifier
// relies on the difference.
bool firmExists(const QVariant& firm) {
    return named(firm) &&
           !row(QStringLiteral("Select ID_Firm From Firm Where ID_Firm = ?"), {firm}).isEmpty();
}
// An edit already under way is continued, so several Take calls gather in one unposted change.
void editing(Dataset& ds) {
    if (!Forms::editing(ds))
        ds.edit();
}
// A closed dataset stays closed here, whereas refresh below opens it.
void reopen(Dataset* ds) {
    if (ds && ds->isActive()) {
        ds->close();
        ds->open();
    }
}
// A detail read again on the same key.
void refresh(Dataset* ds, const QString& key) {
    if (!ds)
        return;
    if (!ds->isActive()) {
        ds->open();
        return;
    }
    Documents::Reread(*ds, key);
}
} // namespace

const QList<Documents::SortOrder>& Sorts() {
    // Each entry holds the button's name, its caption and the Order By clause. The list is built
    // once and lives until the program ends, so the returned reference stays valid.
    static const QList<Documents::SortOrder> sorts = {
        {u"sbSortCode"_s, u"Сортировка по порядку сохдания"_s, u"Order By ID_Lease"_s},
        {u"sbSortBarCode"_s, u"Сортировка по кадастровому номеру"_s, u"Order By ID_KUATU"_s},
        {u"sbSortDate"_s, u"Сортировка по дате"_s, u"Order By DateFirst"_s},
        {u"sbSortNumber"_s, u"Сортировка по номеру"_s, u"Order By Reg_Number"_s},
        {u"sbSortName1"_s, u"Сортировка по наименованию документации"_s, u"Order By LeaserName"_s},
        {u"sbSortName2"_s, u"Сортировка по наименованию документации"_s, u"Order By LessorName"_s},
    };
    return sorts;
}

QString InitialOrder() {
    // Must stay equal to the clause of sbSortBarCode in Sorts, or the button pressed at start
    // would not match the order shown.
    return QStringLiteral("Order By ID_KUATU");
}

void SortBy(const QString& button) {
    Documents::SortBy(*DM1->QbLease, Sorts(), button, QStringLiteral("ID_Lease"));
}

QString QuickFindCaption(QChar typed) {
    return typed.isDigit() ? u"Найти кад.номер/штрих-код"_s : u"Найти арендатора"_s;
}

QString FindNumber(Dataset& leases, const QString& answer) {
    // The colon alone picks the column: "12:34" is looked up in ID_Kuatu, "1234" in Barcode.
    if (answer.contains(QLatin1Char(':'))) {
        if (Documents::LocatePrefix(leases, QStringLiteral("ID_Kuatu"), {answer}))
            return QString();
        return u"Кадастровый номер "_s + answer + u" не найден в базе !"_s;
    }
    if (Documents::LocatePrefix(leases, QStringLiteral("Barcode"), Documents::BarcodeForms(answer)))
        return QString();
    return u"Штрих-код "_s + answer + u" не найден в базе !"_s;
}

bool DeleteContract() {
    if (!Prompt::confirm(DeleteContractQuestion()))
        return false;
    DM1->QbLease->deleteRecord();
    // Reached only if the deletion did not throw, so QiLease is re-read for a contract that is
    // really gone.
    reopen(DM1->QiLease);
    return true;
}

bool DeleteContour() {
    Dataset& contours = *DM1->TbLeasePoly;
    // The address is read only from an existing row; with no contours the question is still asked,
    // with a blank in its place.
    const QString address =
        contours.isActive() && !contours.isEmpty() ? text(contours, "Address") : QString();
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить связь с земельным участком "_s + address + u" ?"_s))
        return false;
    contours.deleteRecord();
    reopen(DM1->QiLease);
    return true;
}

bool DeletePoints(const std::vector<int>& selected) {
    Dataset& points = *DM1->TbLeasePoint;
    if (selected.empty()) {
        const bool any = points.isActive() && !points.isEmpty();
        // Uses the display text, so the question shows the coordinates as the fields format them;
        // without a current point the values are blank.
        const auto shown = [&](const char* f) {
            return any ? points.fieldByName(QString::fromLatin1(f)).displayText() : QString();
        };
        if (!Prompt::confirm(u"Вы уверены, что хотите удалить координату № "_s + shown("Number") +
                             u"; X = "_s + shown("X") + u"; Y = "_s + shown("Y") + u"; H = "_s + shown("Z") +
                             u" ?"_s))
            return false;
        points.deleteRecord();
        return true;
    }
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить выбранные координаты участка ?"_s))
        return false;
    // Settles an edit still pending in the dataset before SQL deletes rows behind it.
    points.checkBrowseMode();
    {
        DbConnection& c = DbConnection::current();
        Transaction tx(c);
        for (int key : selected) {
            // Neighbours go before their point, so that no LeaseVector row refers to a deleted
            // one. Keys 5 and 8 make four statements under a single commit.
            SqlRun::exec(c, QStringLiteral("Delete From LeaseVector Where ID_LeasePoint = ?"), {key});
            SqlRun::exec(c, QStringLiteral("Delete From LeasePoint Where ID_LeasePoint = ?"), {key});
        }
        tx.commit();
    }
    // The SQL bypassed the dataset, which still holds the deleted rows until this read; it comes
    // after the commit, outside the transaction's scope.
    refresh(&points, QStringLiteral("ID_LeasePoint"));
    return true;
}

bool DeleteNeighbour() {
    Dataset& vectors = *DM1->TbLeaseVector;
    if (!Forms::hasRows(vectors))
        return false;
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить смежество "_s + text(vectors, "Litera") + u" "_s +
                         text(vectors, "OpisMej") + u" "_s + text(vectors, "OpisDel") + u" "_s +
                         text(vectors, "OpisAdr") + u" ?"_s))
        return false;
    vectors.deleteRecord();
    return true;
}

bool CanLinkParcel() {
    // DM1 is tested first, so the answer is false, not a null dereference, while there is no data
    // module.
    return DM1 && Forms::hasRows(*DM1->QbLease);
}

bool CanChangeContour() {
    return CanLinkParcel() && Forms::hasRows(*DM1->TbLeasePoly);
}

QVariant ParcelArea(int object) {
    return row(QStringLiteral("Select Area From Object Where ID_Object = ?"), {object}).value(0);
}

// With append false the current contour is overwritten, so CanChangeContour should hold before the
// call.
void StoreContour(bool append, const ParcelPick& pick) {
    Dataset& contours = *DM1->TbLeasePoly;
    if (!contours.isActive())
        contours.open();
    if (append)
        contours.append();
    else
        contours.edit();
    set(contours, QStringLiteral("ID_Object"), pick.object);
    set(contours, QStringLiteral("Address"), pick.address);
    set(contours, QStringLiteral("Area"), pick.area);
    // The post has to precede the reopening of QiLease, which would otherwise read the links
    // without this change.
    contours.post();
    reopen(DM1->QiLease);
}

void Reread() {
    // The contracts go first and the rest follow from owner to detail: contours, their points, the
    // points' neighbours.
    Documents::Reread(*DM1->QbLease, QStringLiteral("ID_Lease"));
    refresh(DM1->TbLeasePoly, QStringLiteral("ID_LeasePoly"));
    refresh(DM1->TbLeasePoint, QStringLiteral("ID_LeasePoint"));
    refresh(DM1->TbLeaseVector, QStringLiteral("ID_LeaseVector"));
}

QString PartyColumn(Party party, const char* what) {
    const QString p = party == Party::Lessor ? QStringLiteral("Lessor") : QStringLiteral("Leaser");
    const QString w = QString::fromLatin1(what);
    // The name column is the one without the ID_ prefix: "Name" gives LessorName, while "Type"
    // gives ID_LessorType.
    if (w == QLatin1String("Name"))
        return p + w;
    return QStringLiteral("ID_") + p + w;
}

bool IsFirm(const Dataset& lease, Party party) {
    // A null kind converts to 0 and so counts as a person; 2 is still a person, 3 is a firm.
    return value(lease, PartyColumn(party, "Type")).toInt() > 2;
}

bool CanSave(const Dataset& lease) {
    for (Party p : {Party::Lessor, Party::Leaser}) {
        // The kind decides which key is required. For a firm only the Firm column is checked,
        // since People then holds its representative, who may be absent.
        const QVariant who = value(lease, PartyColumn(p, IsFirm(lease, p) ? "Firm" : "People"));
        if (who.isNull() || who.toInt() == 0)
            return false;
    }
    // Surrounding spaces do not count: nine characters are refused, ten pass.
    return lease.fieldByName(QStringLiteral("ID_Kuatu")).displayText().trimmed().size() > 9;
}

void AfterSave(Dataset& lease) {
    Documents::Reread(lease, QStringLiteral("ID_Lease"));
    reopen(DM1->QiLease);
}

namespace {
PartyNames partyNames(const Dataset& lease, Party p) {
    PartyNames n;
    // For a person, People is the party itself, so the representative and the account stay empty.
    if (!IsFirm(lease, p)) {
        n.name = family(value(lease, PartyColumn(p, "People")));
        return n;
    }
    const QVariant firm = value(lease, PartyColumn(p, "Firm"));
    n.name = firmName(firm);
    n.represent = family(value(lease, PartyColumn(p, "People")));
    const QVariant bank = value(lease, PartyColumn(p, "Bank"));
    // The account must match both its own key and the firm, so a key belonging to another firm's
    // account shows as blank.
    if (named(bank))
        n.account =
            row(QStringLiteral("Select CountNumber From BankScore Where ID_BankScore = ? And ID_Firm = ?"),
                {bank, firm})
                .value(0)
                .toString();
    return n;
}
std::pair<QString, QString> certifier(const Dataset& lease, const char* firmColumn,
                                      const char* peopleColumn) {
    const QVariant firm = value(lease, firmColumn);
    // Without an existing firm both names stay empty, even if the people column still holds a key.
    if (!firmExists(firm))
        return {};
    return {firmName(firm), family(value(lease, peopleColumn))};
}
} // namespace

QString DecisionText(const QVariant& decision) {
    if (!named(decision))
        return QString();
    const QVariantList d =
        row(QStringLiteral("Select Name, Dec_Num, Dec_Date From Decision Where ID_Decision = ?"), {decision});
    if (d.isEmpty())
        return QString();
    // A decision named "Name", number 12, of 5 March 2020 reads "Name № 12 від 05.03.2020";
    // without a valid date the text ends after "від ".
    const QDate date = d.value(2).toDateTime().date();
    return d.value(0).toString() + u" № "_s + d.value(1).toString() + u" від "_s +
           (date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
}

Names ShowNames(const Dataset& lease) {
    Names n;
    n.territory = Documents::TerritoryOf(lease.fieldByName(QStringLiteral("ID_Kuatu")).AsString());
    n.lessor = partyNames(lease, Party::Lessor);
    n.leaser = partyNames(lease, Party::Leaser);
    n.decision = DecisionText(value(lease, "ID_Decision"));
    std::tie(n.notary, n.notaryPeople) = certifier(lease, "ID_RegNotary", "ID_RegNPeople");
    std::tie(n.regFirm, n.regFirmPeople) = certifier(lease, "ID_RegFirm", "ID_RegFPeople");
    return n;
}

// Stores the family name beside the key, because the register sorts by the name columns. The kind
// is not written, and IsFirm goes on reading it from the Type column.
void TakePerson(Dataset& lease, Party party) {
    editing(lease);
    const Dataset& people = *DM1->QbPeople;
    set(lease, PartyColumn(party, "People"), value(people, "ID_People"));
    set(lease, PartyColumn(party, "Name"), value(people, "Family"));
}

void TakeFirm(Dataset& lease, Party party) {
    editing(lease);
    const Dataset& firm = *DM1->QbFirm;
    set(lease, PartyColumn(party, "Firm"), value(firm, "ID_Firm"));
    set(lease, PartyColumn(party, "Name"), value(firm, "Name_Who"));
    // The current employee and account serve as first choices; TakeRepresentative and TakeAccount
    // can replace them later.
    if (Forms::hasRows(*DM1->TbWorking))
        set(lease, PartyColumn(party, "People"), value(*DM1->TbWorking, "ID_People"));
    if (Forms::hasRows(*DM1->TbBankScore))
        set(lease, PartyColumn(party, "Bank"), value(*DM1->TbBankScore, "ID_BankScore"));
}

namespace {
bool locateFirm(const QVariant& firm) {
    // A party without a firm is answered before QbFirm is opened or moved.
    if (!named(firm))
        return false;
    if (!DM1->QbFirm->isActive())
        DM1->QbFirm->open();
    return DM1->QbFirm->locate(QStringLiteral("ID_Firm"), firm);
}
} // namespace

bool LocatePartyFirm(const Dataset& lease, Party party) {
    return locateFirm(value(lease, PartyColumn(party, "Firm")));
}

// Does not test for rows, unlike TakeFirm, so the caller must make sure TbWorking has a current
// employee. TakeAccount expects the same of TbBankScore.
void TakeRepresentative(Dataset& lease, Party party) {
    editing(lease);
    set(lease, PartyColumn(party, "People"), value(*DM1->TbWorking, "ID_People"));
}

void TakeAccount(Dataset& lease, Party party) {
    editing(lease);
    set(lease, PartyColumn(party, "Bank"), value(*DM1->TbBankScore, "ID_BankScore"));
}

void TakeCertifier(Dataset& lease, bool notary) {
    editing(lease);
    set(lease, notary ? QStringLiteral("ID_RegNotary") : QStringLiteral("ID_RegFirm"),
        value(*DM1->QbFirm, "ID_Firm"));
    // Tested here because TakeCertifierPeople reads the current employee without checking that
    // there is one.
    if (Forms::hasRows(*DM1->TbWorking))
        TakeCertifierPeople(lease, notary);
}

bool LocateCertifier(const Dataset& lease, bool notary) {
    return locateFirm(value(lease, notary ? "ID_RegNotary" : "ID_RegFirm"));
}

void TakeCertifierPeople(Dataset& lease, bool notary) {
    editing(lease);
    set(lease, notary ? QStringLiteral("ID_RegNPeople") : QStringLiteral("ID_RegFPeople"),
        value(*DM1->TbWorking, "ID_People"));
}

void TakeDecision(Dataset& lease) {
    editing(lease);
    const Dataset& decisions = *DM1->QbDecision;
    set(lease, QStringLiteral("ID_Decision"), value(decisions, "ID_Decision"));
    DatasetField& first = lease.fieldByName(QStringLiteral("DateFirst"));
    // A start date already entered is kept; a null value or a blank display text counts as empty.
    if (first.Value().isNull() || first.displayText().trimmed().isEmpty())
        first.setValue(value(decisions, "Dec_Date"));
}

} // namespace Leases
