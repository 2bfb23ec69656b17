// The parcel's encumbrances and its technical document: servitudes,
// restrictions and leased areas of "SERVITUT.DB" with their points, leases
// of "ORENDA.DB", mortgages, and the document of the parcel's performer.
#include "exchange/prevversion/PrevVersionImportRun.h"

#include "data/Data1.h"
#include "exchange/in4/In4Util.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlStatement.h"

#include <QDateTime>

namespace PrevVersion {
namespace {

// "IdentCode", "ManName" and "Note" joined by blanks.
QString encumbranceNote(const Row& s) {
    // The two blanks are fixed, so an empty part still leaves its blank: three empty parts give a
    // note of two blanks, not an empty one.
    return text(s["IdentCode"]) + QLatin1Char(' ') + text(s["ManName"]) + QLatin1Char(' ') + text(s["Note"]);
}

// The key under which a registration date is compared: the day, or "" for none.
QString dayKey(const QVariant& v) {
    // Rows without a date all get the same empty key, so two undated rows can match each other.
    // For the rest the time of day falls away: 2010-05-03 14:20 gives "2010-05-03".
    if (isNull(v))
        return QString();
    return SqlDialect::dateFromDb(v).date().toString(Qt::ISODate);
}

} // namespace

// Appends one row through a dataset instead of a plain insert, and opens the dataset first through
// In4::Util::opened. The key is read only after the post, from the row just written, and the
// callers use it to link the rows below.
QVariant Run::postNew(Dataset* ds, const QVariantHash& values, const QString& key) {
    Dataset& d = In4::Util::opened(ds);
    d.append();
    // The hash has no defined order, so nothing may rely on one field being set before another. A
    // name the dataset does not have is passed over without an error.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (DatasetField* f = d.findField(it.key()))
            f->setValue(it.value());
    d.post();
    return d.fieldByName(key).Value();
}

// Builds one text "kind|type|day|number" for each row in the three tables. ImportServitutRows puts
// its source rows into the same form, so the order of the parts and the separator must stay equal
// in both. Equal rows give equal entries, which are all kept, because the caller counts them off
// one by one.
QStringList Run::EncumbranceKeys(int idObject, const QString& ikn) {
    // Kind, type, registration date and number of what the parcel holds.
    QStringList keys;
    // The columns are read by position, so each query must select type, date and number in this
    // order. A servitude of type 3 registered on 2010-05-03 under number 12 becomes
    // "0|3|2010-05-03|12".
    auto collect = [&](const QString& kind, const QString& sql, const QVariant& bind) {
        SqlStatements st(m_conn);
        SqlStatement& s = st.run(sql, {bind});
        while (s.next())
            keys.append(kind + QLatin1Char('|') + s.value(0).toString() + QLatin1Char('|') +
                        dayKey(s.value(1)) + QLatin1Char('|') + s.value(2).toString());
    };
    collect(QStringLiteral("0"),
            QStringLiteral(
                "SELECT {ID_TypeServ}, {Reg_Date}, {Reg_Number} FROM {Servitut} WHERE {ID_Object} = ?"),
            idObject);
    collect(QStringLiteral("1"),
            QStringLiteral(
                "SELECT {ID_TypeLim}, {Reg_Date}, {Reg_Number} FROM {Limination} WHERE {ID_Object} = ?"),
            idObject);
    // Leases are tied to the parcel by ID_Kuatu and not by ID_Object, hence the other bind value.
    collect(QStringLiteral("2"),
            QStringLiteral("SELECT {ID_TypePay}, {Reg_Date}, {Reg_Number} FROM {Lease} WHERE {ID_Kuatu} = ?"),
            ikn);
    return keys;
}

// Brings each source row of the parcel into one of three tables, chosen by its kind: 0 Servitut, 1
// Limination, 2 Lease. The first two take their points directly, while a lease gets a LeasePoly
// between itself and its points. Rows the parcel already held are left as they are, not updated.
void Run::ImportServitutRows(int idObject, const QString& ikn, const QString& address, int areaType) {
    const Data5Table& rows = m_dm5.Table(QStringLiteral("TbServitut"));
    const Data5Table& points = m_dm5.Table(QStringLiteral("TbPntOther"));
    // Taken once, before the loop, so rows added by this import are not in it. Two alike source
    // rows are therefore both added when the parcel held neither.
    QStringList held = EncumbranceKeys(idObject, ikn);
    for (int r : rows.RowsOf(m_parcel["Code"])) {
        const Row s{&rows, r};
        // A row without a kind counts as a servitude; a kind outside 0 to 2 has no table here and
        // is skipped.
        const int kind = s.null("ID_TypeDoc") ? 0 : int(number(s["ID_TypeDoc"]));
        if (kind < 0 || kind > 2)
            continue;
        // The source keeps the type in a different column for each kind. The same column feeds the
        // comparison key below.
        const char* typeColumn = kind == 0   ? "ID_TypeServitut"
                                 : kind == 1 ? "ID_TypeLimitation"
                                             : "ID_TypePayment";
        // The repaired date goes both into the key and into Reg_Date, so a later import compares
        // the same day that this one stored.
        const QVariant regDate = repairedDate(s["DocDate"]);
        // A row alike one the parcel held before this import is there already.
        const QString key = QString::number(kind) + QLatin1Char('|') + text(s[typeColumn]) +
                            QLatin1Char('|') + dayKey(regDate) + QLatin1Char('|') + text(s["DocNumber"]);
        // Each held key is used up by one source row. With one such row held and two alike in the
        // source, the first is skipped and the second is added.
        if (held.removeOne(key))
            continue;
        const QString table = kind == 0   ? QStringLiteral("Servitut")
                              : kind == 1 ? QStringLiteral("Limination")
                                          : QStringLiteral("Lease");
        QVariantHash v;
        // These values are only a start: the same-named source columns copied next replace them
        // where the names meet. A lease starts with nothing but its link to the parcel.
        if (kind < 2)
            v = {{QStringLiteral("ID_Object"), idObject},
                 {QStringLiteral("Visible"), true},
                 {QStringLiteral("ID_TypeTermin"), 0},
                 {QStringLiteral("ID_TypeDec"), 0},
                 {QStringLiteral("ID_TypeUser"), 1}};
        else
            v = {{QStringLiteral("ID_Kuatu"), ikn}};
        // The order decides who wins: defaults first, then same-named columns, then the values set
        // one by one below. Moving this copy further down would let a raw source column replace a
        // converted value.
        copySameNamed(s, table, targetColumns(table),
                      [&v](const QString& c, const QVariant& x) { v.insert(c, x); });
        // The source names the type column differently from the target, so the same-named copy
        // cannot bring it over. A null type leaves the column unset here.
        if (kind == 0 && !s.null("ID_TypeServitut"))
            v.insert(QStringLiteral("ID_TypeServ"), s["ID_TypeServitut"]);
        if (kind == 0)
            v.insert(QStringLiteral("Cost"), targetValue(s["CostServitut"]));
        if (kind == 1 && !s.null("ID_TypeLimitation"))
            v.insert(QStringLiteral("ID_TypeLim"), s["ID_TypeLimitation"]);
        v.insert(QStringLiteral("Area"), targetValue(s["S"]));
        v.insert(QStringLiteral("Perimetr"), targetValue(s["P"]));
        if (!isNull(regDate))
            v.insert(QStringLiteral("Reg_Date"), regDate);
        v.insert(QStringLiteral("Reg_Number"), text(s["DocNumber"]));
        // Servitudes and restrictions differ only in the names of table, key and point table. The
        // row must be inserted first, since its new key is the parent of the points.
        if (kind < 2) {
            v.insert(QStringLiteral("Note"), encumbranceNote(s));
            const QVariant id =
                insert(table, v, kind == 0 ? QStringLiteral("ID_Servitut") : QStringLiteral("ID_Limination"));
            AppendSourcePoints(kind == 0 ? QStringLiteral("ServPoint") : QStringLiteral("LimPoint"),
                               kind == 0 ? QStringLiteral("ID_Servitut") : QStringLiteral("ID_Limination"),
                               id, points, s["Code"], true);
            continue;
        }
        // A leased area: a lease of this parcel with its area and points.
        const QList<int> first = m_dm5.Table(QStringLiteral("TbVlm")).RowsOf(m_parcel["Code"]);
        // The source row names only the lessee, in "ManName". The lessor is the "Family" of the
        // parcel's first TbVlm row, or an empty text when the parcel has none.
        v.insert(
            QStringLiteral("LessorName"),
            first.isEmpty()
                ? QString()
                : text(m_dm5.Table(QStringLiteral("TbVlm")).Value(first.first(), QStringLiteral("Family"))));
        v.insert(QStringLiteral("LeaserName"), text(s["ManName"]));
        if (!s.null("ID_TypePayment"))
            v.insert(QStringLiteral("ID_TypePay"), s["ID_TypePayment"]);
        v.insert(QStringLiteral("ID_TypeArea"), areaType);
        // Three levels follow one another, each needing the key of the one before: Lease, then
        // LeasePoly, then LeasePoint.
        const QVariant lease = postNew(m_dm1.QbLease, v, QStringLiteral("ID_Lease"));
        const QVariant poly = insert(QStringLiteral("LeasePoly"),
                                     {{QStringLiteral("ID_Lease"), lease},
                                      {QStringLiteral("ID_Object"), idObject},
                                      {QStringLiteral("Address"), address},
                                      {QStringLiteral("Area"), targetValue(s["S"])},
                                      {QStringLiteral("Perimetr"), targetValue(s["P"])}},
                                     QStringLiteral("ID_LeasePoly"));
        AppendSourcePoints(QStringLiteral("LeasePoint"), QStringLiteral("ID_LeasePoly"), poly, points,
                           s["Code"], true);
    }
}

// Adds the parcel's leases or brings known ones up to date. A lease is known by ID_Kuatu, first
// date and lessee together; a source row without a first date has nothing to be found by and is
// posted as new.
void Run::ImportOrendaLeases(const QString& ikn) {
    const Data5Table& leases = m_dm5.Table(QStringLiteral("TbOrenda"));
    const Data5Table& holders = m_dm5.Table(QStringLiteral("TbVlm"));
    const QList<int> first = holders.RowsOf(m_parcel["Code"]);
    const QString lessor =
        first.isEmpty() ? QString() : text(holders.Value(first.first(), QStringLiteral("Family")));
    for (int r : leases.RowsOf(m_parcel["Code"])) {
        const Row o{&leases, r};
        // The parcel's own lease of that first date and lessee.
        QVariant found;
        const QVariant firstDate = repairedDate(o["FirstDate"]);
        if (!isNull(firstDate)) {
            // The date as a closed range: an equality would let SQLite search
            // by the date's index, which holds every lease of a common date.
            SqlStatements st(m_conn);
            // The same date is bound twice, as lower and upper bound, so the range holds exactly
            // that one value.
            SqlStatement& s =
                st.run(QStringLiteral("SELECT {ID_Lease}, {LeaserName} FROM {Lease} WHERE {ID_Kuatu} = ? "
                                      "AND {DateFirst} >= ? AND {DateFirst} <= ? ORDER BY {ID_Lease}"),
                       m_target.bindable(QVariantList{ikn, firstDate, firstDate}));
            // The lessee is compared here and not in the query, without regard to case. The rows
            // come ordered by key, so of several matches the lease with the lowest ID_Lease is
            // taken.
            while (s.next() && isNull(found))
                if (s.value(1).toString().compare(text(o["Family"]), Qt::CaseInsensitive) == 0)
                    found = s.value(0);
        }
        QVariantHash v;
        // Only a new lease is given its parties and first date here. For a found one they are what
        // it was matched by or what it already holds, so they change only if a same-named source
        // column brings a value.
        if (isNull(found)) {
            v.insert(QStringLiteral("LessorName"), lessor);
            v.insert(QStringLiteral("LeaserName"), text(o["Family"]));
            // The first date the lease is found by when the folder comes again.
            if (!isNull(firstDate))
                v.insert(QStringLiteral("DateFirst"), firstDate);
        }
        copySameNamed(o, QStringLiteral("Lease"), targetColumns(QStringLiteral("Lease")),
                      [&v](const QString& c, const QVariant& x) { v.insert(c, x); });
        // Set after the copy, so that no source column can tie the lease to another parcel.
        v.insert(QStringLiteral("ID_Kuatu"), ikn);
        v.insert(QStringLiteral("Cost"), targetValue(o["Tax"]));
        if (isNull(found)) {
            postNew(m_dm1.QbLease, v, QStringLiteral("ID_Lease"));
            continue;
        }
        // A found lease is edited in place. Only the columns gathered in v are written, and the
        // others keep their stored values.
        Dataset& d = In4::Util::opened(m_dm1.QbLease);
        In4::Util::editRow(d, "ID_Lease", found, QStringLiteral("Договор аренды не найден"));
        for (auto it = v.constBegin(); it != v.constEnd(); ++it)
            if (DatasetField* f = d.findField(it.key()))
                f->setValue(it.value());
        d.post();
    }
}

// Adds the pledges the parcel does not have yet; one that is there already is left untouched.
// Without a first date no search is made and the row is inserted.
void Run::ImportMortgages(int idObject) {
    const Data5Table& mortgages = m_dm5.Table(QStringLiteral("TbMortgage"));
    for (int r : mortgages.RowsOf(m_parcel["Code"])) {
        const Row g{&mortgages, r};
        const QVariant firstDate = repairedDate(g["FirstDate"]);
        if (!isNull(firstDate)) {
            // One pledge is one first date, number and sum.
            bool there = false;
            SqlStatements st(m_conn);
            SqlStatement& s =
                st.run(QStringLiteral("SELECT {Reg_Number}, {Cost} FROM {Mortgage} WHERE {ID_Object} = ? "
                                      "AND {DateFirst} = ?"),
                       m_target.bindable(QVariantList{idObject, firstDate}));
            // Null and zero sums are told apart by the explicit null test, so a pledge without a
            // sum does not match one with a sum of 0.
            while (s.next() && !there)
                there = s.value(0).toString() == text(g["NumberDocument"]) &&
                        isNull(s.value(1)) == g.null("Sum") && number(s.value(1)) == number(g["Sum"]);
            if (there)
                continue;
        }
        QVariantHash v{{QStringLiteral("ID_Object"), idObject}, {QStringLiteral("Visible"), true}};
        // The source's first date serves twice, as DateFirst and as Reg_Date. Values that are null
        // are left out of the row by the loop below.
        const std::pair<const char*, QVariant> values[] = {
            {"DateFirst", firstDate},        {"DateLast", repairedDate(g["LastDate"])},
            {"Reg_Date", firstDate},         {"Reg_Number", targetValue(g["NumberDocument"])},
            {"Cost", targetValue(g["Sum"])}, {"ID_Bank", targetValue(g["CreditorCode"])}};
        for (const auto& [column, x] : values)
            if (!isNull(x))
                v.insert(QString::fromLatin1(column), x);
        insert(QStringLiteral("Mortgage"), v, QStringLiteral("ID_Mortgage"));
    }
}

// Finds or creates the parcel's technical document and leaves its key in m_techDoc. Without a
// TbNaz row for "Doing", a TbVlm row or a document date it returns early and m_techDoc stays as it
// was.
void Run::ImportTechDoc(int idObject, const QString& ikn) {
    const QVariant doing = m_parcel["Doing"];
    if (!FirstRowWhere(m_dm5, QStringLiteral("TbNaz"), QStringLiteral("Code"), doing))
        return;
    const Data5Table& holders = m_dm5.Table(QStringLiteral("TbVlm"));
    const QList<int> first = holders.RowsOf(m_parcel["Code"]);
    if (first.isEmpty())
        return;
    const Row act{&holders, first.first()};
    // The date is tested as text, so a field holding only blanks counts as no date.
    if (text(act["R_Date"]).trimmed().isEmpty())
        return;
    // The parcel's own document of that date stands for the new one.
    const QVariant own =
        value(QStringLiteral("SELECT T.{ID_TechDoc} FROM {TechDoc} T, {TechDocLnk} L WHERE "
                             "L.{ID_Object} = ? AND T.{ID_TechDoc} = L.{ID_TechDoc} AND T.{Doc_Date} = ? "
                             "ORDER BY T.{ID_TechDoc} DESC"),
              {idObject, targetValue(act["R_Date"])});
    // Of several documents with that date the query puts the highest ID_TechDoc first. The one
    // found is used unchanged, and no performer is imported for it.
    if (!isNull(own)) {
        m_techDoc = own.toInt();
        return;
    }
    const Data5Table& registrations = m_dm5.Table(QStringLiteral("TbRegistr"));
    // The registration hangs on the TbVlm row, so it is looked up by that row's "Code" and not by
    // the parcel's.
    const QList<int> regs = registrations.RowsOf(act["Code"]);
    // Row number -1 stands for no registration. The test in regValue then yields null for its
    // columns, and the document is still written from the other values.
    const Row reg{&registrations, regs.isEmpty() ? -1 : regs.first()};
    auto regValue = [&](const char* column) { return reg ? reg[column] : QVariant(); };
    // A blank date text becomes null, which keeps its column out of the row instead of storing an
    // empty text as a date.
    auto dated = [](const QVariant& v) { return text(v).trimmed().isEmpty() ? QVariant() : targetValue(v); };
    QVariantHash v{{QStringLiteral("ID_Kuatu"), ikn},
                   {QStringLiteral("Doc_Number"), text(act["R_Number"])},
                   {QStringLiteral("Doc_Date"), targetValue(act["R_Date"])},
                   {QStringLiteral("Reg_Number"), text(regValue("Reg_NumTech"))},
                   {QStringLiteral("Pay_Number"), text(regValue("PayDocNum"))},
                   {QStringLiteral("Pay_Sum"), targetValue(act["Sum"])},
                   {QStringLiteral("Exp_Number"), text(regValue("ExpertNumber"))}};
    const std::pair<const char*, QVariant> dates[] = {{"Reg_Date", dated(act["Date"])},
                                                      {"Pay_Date", dated(regValue("PayDocDate"))},
                                                      {"Exp_Date", dated(regValue("ExpertDate"))}};
    for (const auto& [column, x] : dates)
        if (!isNull(x))
            v.insert(QString::fromLatin1(column), x);
    // The kind of document only when the directory knows it.
    const QVariant techKind = regValue("ID_TypeTechDoc");
    if (!isNull(techKind)) {
        // The source numbers these kinds 99 higher than the target: 100 becomes 1 and 103 becomes
        // 4.
        const int kind = int(number(techKind)) - 99;
        if (!isNull(value(QStringLiteral("SELECT {ID_TypeTech} FROM {TypeTech} WHERE {ID_TypeTech} = ?"),
                          {kind})))
            v.insert(QStringLiteral("ID_TypeDoc"), kind);
    }
    // Called only once it is certain that a new document will be written, because it may itself
    // insert a firm and a person. Either part of the result can be null and then leaves its column
    // unset.
    const Performer performer = ImportPerformer(m_target, m_dm5, doing);
    if (!isNull(performer.Firm))
        v.insert(QStringLiteral("ID_Firm"), performer.Firm);
    if (!isNull(performer.People))
        v.insert(QStringLiteral("ID_People"), performer.People);
    m_techDoc = postNew(m_dm1.QbTechDoc, v, QStringLiteral("ID_TechDoc")).toInt();
}

} // namespace PrevVersion
