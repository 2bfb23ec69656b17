// The parcel's state act with its council, land-resources office and their
// heads; the decisions the holders' rights rest on.
#include "exchange/prevversion/PrevVersionImportRun.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "exchange/prevversion/PrevVersionCodes.h"
#include "exchange/prevversion/UkrainianEndings.h"
#include "platform/VlmError.h"
#include "platform/sql/SqlStatement.h"

using namespace Qt::StringLiterals;

namespace PrevVersion {
namespace {

// A number the lenient reading finds in the text, 0 when none.
long double lenient(const QVariant& v) {
    try {
        return VlmFunctions::StrToFloatLenient(text(v), 0);
    } catch (const VlmError&) {
        // Unreadable text counts as 0 here, so the "<= 0" test in ImportStateAct treats it like a
        // missing act number instead of ending the parcel with an error.
        return 0;
    }
}

// The three texts fill the result by position, so their order has to follow the member order of
// CouncilText. Rows of both "TbCity" and "TsCity" pass through here.
UkrainianEndings::CouncilText councilText(const Row& c) {
    return {text(c["AccepDecision"]), text(c["Region"]), text(c["Area"])};
}

// The council's head: "WriteBN", else "Boss"; Null for none.
QVariant headName(const Row& c) {
    return !c.null("WriteBN") ? c["WriteBN"] : c["Boss"];
}

// No match gives row -1, and the callers test the Row for truth before they read a column. The Row
// keeps a pointer to the table, so the table has to outlive it.
Row firstOf(const Data5Table& table, const QVariant& master) {
    const QList<int> rows = table.RowsOf(master);
    return {&table, rows.isEmpty() ? -1 : rows.first()};
}

} // namespace

// The nominative name is the whole identity of a firm: a match is returned as it stands, and the
// genitive form is written just for a new row. Land offices go through here too, so parcels under
// the same council or office share one firm.
QVariant Run::FindOrAddCouncil(const UkrainianEndings::Names& names) {
    const QVariant found = m_target.findNamed(QStringLiteral("Firm"), QStringLiteral("Name_Who"),
                                              names.Nominative, QStringLiteral("ID_Firm"));
    if (!isNull(found))
        return found;
    // The search compares the full name, while "Name_Small" takes its first 100 characters: a name
    // of 130 characters is stored whole in "Name_Who" and cut by 30 in "Name_Small".
    return insert(QStringLiteral("Firm"),
                  {{QStringLiteral("Citizenship"), 804},
                   {QStringLiteral("ID_TypeFirm"), 1},
                   {QStringLiteral("ID_TypeDoc"), 19},
                   {QStringLiteral("Name_Who"), names.Nominative},
                   {QStringLiteral("Name_Small"), names.Nominative.left(100)},
                   {QStringLiteral("Name_Whom"), names.Genitive}},
                  QStringLiteral("ID_Firm"));
}

// Finds or adds the person, then the position, then the employment that ties both to the firm, and
// returns the person's key. The whole name is kept in "Family" and is the sole search key, so
// heads with the same name become one person.
QVariant Run::FindOrAddHead(const QString& name, const QString& position, const QVariant& firm) {
    QVariant person = m_target.findNamed(QStringLiteral("People"), QStringLiteral("Family"), name,
                                         QStringLiteral("ID_People"));
    if (isNull(person))
        person = insert(QStringLiteral("People"),
                        {{QStringLiteral("ID_Country"), 804},
                         {QStringLiteral("Citizenship"), 804},
                         {QStringLiteral("ID_TypeDoc"), 1},
                         {QStringLiteral("Family"), name}},
                        QStringLiteral("ID_People"));
    QVariant kind = m_target.findNamed(QStringLiteral("TypeWorking"), QStringLiteral("Name"), position,
                                       QStringLiteral("ID_TypeWorking"));
    // The position's key is drawn before the insert and written as an ordinary column, because the
    // employment row below needs it as well.
    if (isNull(kind)) {
        QSqlDatabase d = db();
        kind = m_dialect.nextKey(d, QStringLiteral("TypeWorking"), QStringLiteral("ID_TypeWorking"));
        insert(QStringLiteral("TypeWorking"),
               {{QStringLiteral("ID_TypeWorking"), kind}, {QStringLiteral("Name"), position}}, QString());
    }
    // One employment per firm and person.
    if (isNull(value(
            QStringLiteral("SELECT {ID_Working} FROM {Working} WHERE {ID_Firm} = ? AND {ID_People} = ?"),
            {firm, person})))
        insert(QStringLiteral("Working"),
               {{QStringLiteral("ID_Firm"), firm},
                {QStringLiteral("ID_People"), person},
                {QStringLiteral("ID_TypeWorking"), kind}},
               QStringLiteral("ID_Working"));
    return person;
}

// Works from the parcel's first holder row and leaves the act's key in m_stateAct, whether found
// or new. ImportRegCard puts that key on a new card, so this has to run first for the card to be
// linked. An early return leaves m_stateAct as it was.
void Run::ImportStateAct(const QString& ikn) {
    const Data5Table& holders = m_dm5.Table(QStringLiteral("TbVlm"));
    const Row h = firstOf(holders, m_parcel["Code"]);
    if (!h || h.null("Act_Number") || lenient(h["Act_Number"]) <= 0)
        return;
    // The same rewritten number serves the search and the new row, so an act stored by an earlier
    // import is found again. The step of 0 asks for no advance to a following number.
    const QString blank = VlmFunctions::IncRegistryNumber(text(h["Act_Number"]), 0);
    const QVariant found =
        value(QStringLiteral("SELECT {ID_Gosakt} FROM {GosAkt} WHERE {Blank_Num} = ? ORDER BY {ID_Gosakt}"),
              {blank});
    // An act already in the register is taken as it is: its dates, council and office are not
    // touched. Of several with the same number the lowest key wins.
    if (!isNull(found)) {
        m_stateAct = found.toInt();
        return;
    }
    const Row reg = firstOf(m_dm5.Table(QStringLiteral("TbRegistr")), h["Code"]);
    // Gives Null when there is no registration row, so a missing row and an empty column take the
    // same path below.
    auto regValue = [&](const char* column) { return reg ? reg[column] : QVariant(); };
    QVariantHash v{{QStringLiteral("Blank_Num"), blank}, {QStringLiteral("ID_Kuatu"), ikn}};
    const std::pair<const char*, QVariant> dates[] = {{"G_Date", repairedDate(h["R_Date"])},
                                                      {"Date_Reg", repairedDate(regValue("AktRegDate"))},
                                                      {"Date_Take", repairedDate(regValue("AktPassDate"))}};
    // A date that could not be repaired is left out of the values rather than written as Null.
    for (const auto& [column, x] : dates)
        if (!isNull(x))
            v.insert(QString::fromLatin1(column), x);
    if (!isNull(regValue("AktRegBNum")))
        v.insert(QStringLiteral("Reg_Number"), text(regValue("AktRegBNum")));
    // The two parts are joined without a separator: "12" and "34" give "1234". With one part
    // missing the other stands alone, and with both missing the column is not set.
    QVariant sub = h.null("Naznach") ? QVariant() : QVariant(text(h["Naznach"]));
    if (!isNull(regValue("AktRegRNum")))
        sub = text(sub) + text(regValue("AktRegRNum"));
    if (!isNull(sub))
        v.insert(QStringLiteral("Reg_SubNum"), sub);
    if (!h.null("ACT_PRAVO"))
        if (const std::optional<int> legal = PrevVersionCodes::TypeLegalOfActRight(text(h["ACT_PRAVO"])))
            v.insert(QStringLiteral("ID_TypeLegal"), *legal);
    const Row city = firstOf(m_dm5.Table(QStringLiteral("TbCity")), h["Adr_Sity"]);
    // The council has to exist before its head, since the head's employment row needs the firm's
    // key.
    if (city && !city.null("AccepDecision")) {
        const QVariant firm = FindOrAddCouncil(UkrainianEndings::BuildCouncilName(
            councilText(city), UkrainianEndings::CouncilVariant::StateAct, truth(h["Flag2"])));
        v.insert(QStringLiteral("Dec_Firm"), firm);
        const QVariant head = headName(city);
        if (!isNull(head))
            v.insert(QStringLiteral("Dec_People"), FindOrAddHead(text(head), u"голова"_s, firm));
    }
    // The land office does not depend on the council above: it needs both of its own name parts,
    // and its head is employed under another position.
    if (city && !city.null("WithGrounds") && !city.null("Uprav")) {
        const QVariant office = FindOrAddCouncil(
            UkrainianEndings::BuildLandOfficeName(text(city["WithGrounds"]), text(city["Uprav"])));
        v.insert(QStringLiteral("Lnd_Firm"), office);
        if (!city.null("LandBoss"))
            v.insert(QStringLiteral("Lnd_People"),
                     FindOrAddHead(text(city["LandBoss"]), u"начальник"_s, office));
    }
    m_stateAct = postNew(m_dm1.QbGosAkt, v, QStringLiteral("ID_Gosakt")).toInt();
}

// Shared by the holder's own decision and the allocation decision. It finds or adds the decision
// and hands the result back through user, as "ID_Decision" and, where known, "DateFirst". If a
// required value is missing, user stays unchanged.
void Run::ImportDecision(const Row& ministry, const QVariant& date, const QVariant& number, const Row& city,
                         UkrainianEndings::CouncilVariant variant, bool flag2, std::optional<int> codeTake,
                         const Row& holder, const QString& ikn, QVariantHash& user) {
    if (ikn.size() < 10 || !ministry || ministry.null("Name") || isNull(date) || isNull(number))
        return;
    const QString kuatu = ikn.left(10), name = text(ministry["Name"]), num = text(number);
    // A date can be present and still be beyond repair. Then day is Null, just undated decisions
    // can match, and a new one is stored without a date.
    const QVariant day = repairedDate(date);
    // Its own bound search, through the number's index: the decision list is
    // never filtered for it.
    QVariant found;
    // The number alone is not enough: the first 10 characters of ikn, the name regardless of case
    // and the calendar day must agree too. Time of day is ignored, and a dated decision never
    // matches an undated one. The first match wins.
    for (const QVariantList& d :
         m_target.rowsNamed(QStringLiteral("Decision"), QStringLiteral("Dec_Num"), num,
                            {QStringLiteral("ID_Decision"), QStringLiteral("Name"),
                             QStringLiteral("ID_Kuatu"), QStringLiteral("Dec_Date")}))
        if (d[2].toString() == kuatu && d[1].toString().compare(name, Qt::CaseInsensitive) == 0 &&
            isNull(d[3]) == isNull(day) &&
            (isNull(day) || SqlDialect::dateFromDb(d[3]).date() == day.toDateTime().date())) {
            found = d[0];
            break;
        }
    if (isNull(found)) {
        QVariantHash v{{QStringLiteral("Name"), name},
                       {QStringLiteral("ID_Kuatu"), kuatu},
                       {QStringLiteral("Dec_Num"), num}};
        if (!isNull(day))
            v.insert(QStringLiteral("Dec_Date"), day);
        // The registration row is found by the holder's code, also when the decision itself comes
        // from an allocation row.
        const Row reg = firstOf(m_dm5.Table(QStringLiteral("TbRegistr")), holder["Code"]);
        if (reg && !reg.null("DocCertified"))
            v.insert(QStringLiteral("Blank_Num"), text(reg["DocCertified"]));
        if (reg && !reg.null("Code_Take"))
            v.insert(QStringLiteral("ID_Typeorgan"), reg["Code_Take"]);
        if (city && !city.null("AccepDecision")) {
            const QVariant firm = FindOrAddCouncil(
                UkrainianEndings::BuildCouncilName(councilText(city), variant, flag2, codeTake));
            v.insert(QStringLiteral("ID_Firm"), firm);
            const QVariant head = headName(city);
            if (!isNull(head))
                v.insert(QStringLiteral("ID_People"), FindOrAddHead(text(head), u"голова"_s, firm));
        }
        found = insert(QStringLiteral("Decision"), v, QStringLiteral("ID_Decision"));
    }
    // The holder's first date follows the decision's date even when the decision was already in
    // the register.
    if (!isNull(day))
        user.insert(QStringLiteral("DateFirst"), day);
    user.insert(QStringLiteral("ID_Decision"), found);
}

void Run::ImportHolderDecision(const Row& h, const QString& ikn, QVariantHash& user) {
    ImportDecision(firstOf(m_dm5.Table(QStringLiteral("TbMinistry")), h["R_Name"]), h["Act_Date"],
                   h["Act_NumberR"], firstOf(m_dm5.Table(QStringLiteral("TbCity")), h["Adr_Sity"]),
                   UkrainianEndings::CouncilVariant::StateAct, truth(h["Flag2"]), std::nullopt, h, ikn, user);
}

// Reads the "Ts" tables and the allocation's own city, where ImportHolderDecision reads the "Tb"
// tables and the holder's city. The holder row is still passed on for its registration data.
void Run::ImportAllocationDecision(const Row& a, const Row& h, const QString& ikn, QVariantHash& user) {
    std::optional<int> codeTake;
    // An empty code stays without a value instead of becoming 0, so the council name builder can
    // tell "not given" from a code of 0.
    if (!a.null("Code_Take"))
        codeTake = int(number(a["Code_Take"]));
    ImportDecision(firstOf(m_dm5.Table(QStringLiteral("TsMinistry")), a["R_Name"]), a["Decision_Date"],
                   a["Decision_Num"], firstOf(m_dm5.Table(QStringLiteral("TsCity")), a["Decision_City"]),
                   UkrainianEndings::CouncilVariant::Allocation, false, codeTake, h, ikn, user);
}

} // namespace PrevVersion
