// The parcel's registration card; each holder's land-share certificates,
// privileges and documents.
#include "exchange/prevversion/PrevVersionImportRun.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "exchange/prevversion/PrevVersionCodes.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlStatement.h"

#include <QDateTime>

namespace PrevVersion {
namespace {

// A positive number the lenient reading finds in the text.
bool positive(const QVariant& v) {
    // Unreadable text, like 0 or a negative number, means there is no certificate to store, and
    // the holder's import goes on.
    try {
        return VlmFunctions::StrToFloatLenient(text(v), 0) > 0;
    } catch (const VlmError&) {
        return false;
    }
}

// Card and certificate numbers pass through here before they are searched or stored. Both uses
// need the same form, or a repeated import would not recognise its own rows.
QString normalNumber(const QString& number) {
    return VlmFunctions::IncRegistryNumber(number, 0);
}

// Only the calendar day counts, so a time part cannot make two equal dates differ.
QString dayOf(const QVariant& v) {
    return isNull(v) ? QStringLiteral("-") : SqlDialect::dateFromDb(v).date().toString(Qt::ISODate);
}

// A Null number is stored as an empty text.
QString numberOf(const QVariant& v) {
    // The "=" keeps a number that is itself "-" apart from a missing one: the first gives "=-",
    // the second "-".
    return text(v).isEmpty() ? QStringLiteral("-") : QStringLiteral("=") + v.toString();
}

} // namespace

// Returns one key per stored row of the holder, such as "2001-05-03=12", or "-=12" without a date.
// Equal rows give equal keys and are not merged, because the callers strike off one key for each
// source row they recognise.
QStringList Run::HeldRows(const QString& table, const QString& date, const QString& number,
                          const QVariant& user) {
    QStringList keys;
    SqlStatements st(m_conn);
    SqlStatement& s = st.run(
        QStringLiteral("SELECT {%1}, {%2} FROM {%3} WHERE {ID_User} = ?").arg(date, number, table), {user});
    while (s.next())
        keys.append(dayOf(s.value(0)) + numberOf(s.value(1)));
    return keys;
}

// Starts from the same first holder row as ImportStateAct and needs a registration row with both
// card series and card number. Otherwise it returns with m_regCard unchanged.
void Run::ImportRegCard(const QString& ikn) {
    const Data5Table& holders = m_dm5.Table(QStringLiteral("TbVlm"));
    const QList<int> first = holders.RowsOf(m_parcel["Code"]);
    if (first.isEmpty())
        return;
    const Row h{&holders, first.first()};
    const Data5Table& registrations = m_dm5.Table(QStringLiteral("TbRegistr"));
    const QList<int> regs = registrations.RowsOf(h["Code"]);
    if (regs.isEmpty())
        return;
    const Row reg{&registrations, regs.first()};
    if (reg.null("SerRegCard") || reg.null("NumRegCard"))
        return;
    // Series and number are joined without a separator before the rewriting, so "AB" and "123" go
    // in as "AB123".
    const QString cardNumber = normalNumber(text(reg["SerRegCard"]) + text(reg["NumRegCard"]));
    const QVariant found =
        value(QStringLiteral("SELECT {ID_RegCard} FROM {RegCard} WHERE {C_Number} = ? ORDER BY {ID_RegCard}"),
              {cardNumber});
    // A card already in the register is reused as it is; neither its columns nor its link to the
    // state act change.
    if (!isNull(found)) {
        m_regCard = found.toInt();
        return;
    }
    QVariantHash v{{QStringLiteral("C_Number"), cardNumber}, {QStringLiteral("IKN"), ikn}};
    if (!reg.null("Reg_NumTech"))
        v.insert(QStringLiteral("Reg_Number"), text(reg["Reg_NumTech"]));
    // A code without a counterpart in the register leaves the column out, here and for
    // "ID_TypeRight" below.
    if (!reg.null("ID_TypeRight"))
        if (const auto legal = PrevVersionCodes::TypeLegalOfTypeRight(int(number(reg["ID_TypeRight"]))))
            v.insert(QStringLiteral("ID_TypeLegal"), *legal);
    if (!h.null("Personal"))
        if (const auto right = PrevVersionCodes::TypeRightOfPersonal(int(number(h["Personal"]))))
            v.insert(QStringLiteral("ID_TypeRight"), *right);
    if (!h.null("Citizenship"))
        v.insert(QStringLiteral("ID_TypeUser"),
                 PrevVersionCodes::TypeUserOf(truth(h["Flag3"]), int(number(h["Citizenship"]))));
    // The performer of this card only, not the one a new card carries over
    // from the card posted before it.
    v.insert(QStringLiteral("ID_Firm"), 0);
    v.insert(QStringLiteral("ID_People"), 0);
    // Firm and person are replaced separately, so a performer with just one of them known keeps 0
    // for the other.
    if (!reg.null("ID_Doing")) {
        const Performer performer = ImportPerformer(m_target, m_dm5, reg["ID_Doing"]);
        if (!isNull(performer.Firm))
            v.insert(QStringLiteral("ID_Firm"), performer.Firm);
        if (!isNull(performer.People))
            v.insert(QStringLiteral("ID_People"), performer.People);
    }
    // A value below 1 means that no act was found or stored, and the card then gets no link.
    if (m_stateAct >= 1)
        v.insert(QStringLiteral("ID_Gosakt"), m_stateAct);
    // A date the repair cannot make leaves the card's default or Null.
    const std::pair<const char*, QVariant> dates[] = {{"Date_Fill", repairedDate(h["Date_Infill"])},
                                                      {"Date_Edit", repairedDate(h["DateBirthes3"])},
                                                      {"Date_Input", repairedDate(reg["DateIn"])},
                                                      {"Reg_Date", repairedDate(h["Date_Reg"])}};
    for (const auto& [column, x] : dates)
        if (!isNull(x))
            v.insert(QString::fromLatin1(column), x);
    if (!reg.null("RegNote"))
        v.insert(QStringLiteral("Card_Note"), text(reg["RegNote"]));
    if (!reg.null("ChangesName"))
        v.insert(QStringLiteral("Card_Edit"), text(reg["ChangesName"]));
    // The card's own date is the day of the import at midnight, not a date from the source.
    v.insert(QStringLiteral("C_Date"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    m_regCard = postNew(m_dm1.QbRegCard, v, QStringLiteral("ID_RegCard")).toInt();
}

// Certificates come from two places: the number on the holder row itself and the holder's rows in
// "TbCertific". Both go through the same lambda. The holder has to be stored in "UserRec"
// beforehand, because the person is read back from there.
void Run::ImportLandShareCertificates(const Row& h, const QVariant& user, int idObject) {
    const QVariant people =
        value(QStringLiteral("SELECT {ID_People} FROM {UserRec} WHERE {ID_User} = ?"), {user});
    // The farm is taken from the dataset's current record, so QbObject has to stand on the parcel
    // being imported.
    const QVariant farm = m_dm1.QbObject->fieldByName(QStringLiteral("ID_KSP")).Value();
    auto certificate = [&](const QString& certNumber, const QVariant& date) {
        // A number already in the register ends the step: neither a certificate nor a "CertUser"
        // row is written. So a number given both on the holder row and in "TbCertific" is stored
        // once.
        if (!isNull(value(QStringLiteral("SELECT {ID_Certificat} FROM {Certificat} WHERE {Cert_Num} = ?"),
                          {certNumber})))
            return;
        QVariantHash v{{QStringLiteral("Cert_Num"), certNumber}, {QStringLiteral("ID_Ksp"), farm}};
        const QVariant day = repairedDate(date);
        if (!isNull(day))
            v.insert(QStringLiteral("Cert_Date"), day);
        const QVariant id = postNew(m_dm1.QbCertificat, v, QStringLiteral("ID_Certificat"));
        // A legal entity's holder row has no person: 0.
        insert(QStringLiteral("CertUser"),
               {{QStringLiteral("ID_Certificat"), id},
                {QStringLiteral("ID_People"), isNull(people) ? QVariant(0) : people},
                {QStringLiteral("ID_Object"), idObject},
                {QStringLiteral("ID_Type"), 0}},
               QStringLiteral("ID_CertUser"));
    };
    if (!h.null("IdentificationsCode") && positive(h["IdentificationsCode"]))
        certificate(normalNumber(text(h["IdentificationsCode"])), h["DateBirthes2"]);
    const Data5Table& certificates = m_dm5.Table(QStringLiteral("TbCertific"));
    for (int r : certificates.RowsOf(h["Code"])) {
        const Row c{&certificates, r};
        // The number is built from both parts, so a row with just one of them is passed over.
        if (c.null("Serial") || c.null("Number"))
            continue;
        certificate(normalNumber(text(c["Serial"]) + text(c["Number"])), c["Date"]);
    }
}

// Recognises rows stored earlier in two ways: complete rows by a query, rows lacking a date or
// number by the keys from HeldRows. The keys are read before the loop, so rows added by the loop
// itself are not among them.
void Run::ImportPrivileges(const Row& h, const QVariant& user) {
    const Data5Table& privileges = m_dm5.Table(QStringLiteral("TbPrivilege"));
    const QStringList columns = targetColumns(QStringLiteral("Privilege"));
    QStringList held =
        HeldRows(QStringLiteral("Privilege"), QStringLiteral("Reg_Date"), QStringLiteral("Reg_Number"), user);
    for (int r : privileges.RowsOf(h["Code"])) {
        const Row p{&privileges, r};
        // A row without date or number: one the holder row had before this import.
        if ((p.null("Reg_Date") || p.null("Reg_Number")) &&
            held.removeOne(dayOf(repairedDate(p["Reg_Date"])) + numberOf(p["Reg_Number"])))
            continue;
        // This query also sees rows inserted earlier in the loop, so complete rows that repeat in
        // the source are stored once.
        if (!p.null("Reg_Date") && !p.null("Reg_Number") &&
            !isNull(value(QStringLiteral(
                              "SELECT {ID_Privilege} FROM {Privilege} WHERE {ID_User} = ? AND {Reg_Date} = ? "
                              "AND {Reg_Number} = ?"),
                          {user, repairedDate(p["Reg_Date"]), text(p["Reg_Number"])})))
            continue;
        // The order of the inserts matters, as a later one replaces the value under the same key:
        // first the defaults, then the same-named source columns, last the columns mapped by hand.
        QVariantHash v{{QStringLiteral("ID_User"), user},
                       {QStringLiteral("ID_TypeDec"), 0},
                       {QStringLiteral("ID_TypePriv"), 0},
                       {QStringLiteral("Date_First"), QDateTime(QDate::currentDate(), QTime(0, 0))}};
        copySameNamed(p, QStringLiteral("Privilege"), columns,
                      [&v](const QString& c, const QVariant& x) { v.insert(c, x); });
        v.insert(QStringLiteral("Part"), text(p["Priv_Cut"]));
        if (!p.null("Reg_Type"))
            v.insert(QStringLiteral("ID_TypeDec"), p["Reg_Type"]);
        if (!p.null("Priv_Type"))
            v.insert(QStringLiteral("ID_TypePriv"), p["Priv_Type"]);
        insert(QStringLiteral("Privilege"), v, QStringLiteral("ID_Privilege"));
    }
}

// Follows the scheme of ImportPrivileges: keys of the held rows for documents without date or
// number, a query for complete ones.
void Run::ImportHolderDocuments(const Row& h, const QVariant& user) {
    const Data5Table& documents = m_dm5.Table(QStringLiteral("TbCut"));
    const QStringList columns = targetColumns(QStringLiteral("UserDoc"));
    QStringList held =
        HeldRows(QStringLiteral("UserDoc"), QStringLiteral("DocDate"), QStringLiteral("DocNumber"), user);
    for (int r : documents.RowsOf(h["Code"])) {
        const Row d{&documents, r};
        // The repaired date is used for the key, the query and the stored column alike, so all
        // three compare the same value.
        const QVariant docDate = repairedDate(d["Date"]);
        if ((d.null("Date") || d.null("Number")) && held.removeOne(dayOf(docDate) + numberOf(d["Number"])))
            continue;
        if (!d.null("Date") && !d.null("Number") &&
            !isNull(value(
                QStringLiteral("SELECT {ID_UserDoc} FROM {UserDoc} WHERE {ID_User} = ? AND {DocDate} = ? AND "
                               "{DocNumber} = ?"),
                {user, docDate, text(d["Number"])})))
            continue;
        QVariantHash v{{QStringLiteral("ID_User"), user}};
        copySameNamed(d, QStringLiteral("UserDoc"), columns,
                      [&v](const QString& c, const QVariant& x) { v.insert(c, x); });
        if (!isNull(docDate))
            v.insert(QStringLiteral("DocDate"), docDate);
        v.insert(QStringLiteral("DocNumber"), text(d["Number"]));
        // "Rigth" is the column's name in the source table and has to stay spelled this way.
        v.insert(QStringLiteral("Right"), text(d["Rigth"]));
        v.insert(QStringLiteral("Part"), text(d["Cut"]));
        const QVariant regDate = repairedDate(d["DateReg"]);
        if (!isNull(regDate))
            v.insert(QStringLiteral("RegDate"), regDate);
        // The first date: its own, else the document's date, else the holder
        // row's (the register requires one).
        QVariant firstDate = repairedDate(d["DateCreate"]);
        // Reads the value set above, so it must come after "DocDate" is filled. With "DateCreate"
        // empty and a document date of 2001-05-03, "DateFirst" becomes 2001-05-03.
        if (isNull(firstDate))
            firstDate = v.value(QStringLiteral("DocDate"));
        if (isNull(firstDate))
            firstDate =
                value(QStringLiteral("SELECT {DateFirst} FROM {UserRec} WHERE {ID_User} = ?"), {user});
        v.insert(QStringLiteral("DateFirst"), firstDate);
        const QVariant lastDate = repairedDate(d["DateDestroy"]);
        // A document without a usable end date is stored without "DateLast" being set here.
        if (!isNull(lastDate))
            v.insert(QStringLiteral("DateLast"), lastDate);
        insert(QStringLiteral("UserDoc"), v, QStringLiteral("ID_UserDoc"));
    }
}

} // namespace PrevVersion
