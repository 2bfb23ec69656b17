/*
 * Carries the marked parcels of an old database folder into the current database, each in a
 * transaction of its own. ImportFolder checks the rights, opens the source and passes each row to
 * Run::ImportParcel, which posts the parcel record and then adds what hangs on its key. The steps
 * share state in Run: m_parcel is the source row, m_ringStart and m_ringStartKey follow the ring
 * being read, and three document keys wait for ImportHolderLinks. Documents must therefore come
 * before holders, and the parcel dataset must stay on its row meanwhile.
 */
#include "exchange/prevversion/PrevVersionImport.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsText.h"
#include "common/VlmFunctionsWords.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Schema.h"
#include "exchange/StoreSupport.h"
#include "exchange/in4/In4Source.h"
#include "exchange/prevversion/PrevVersionImportRun.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"
#include "platform/system/IniFile.h"
#include "shell/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSet>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace PrevVersion {
namespace {

QString duplicateText(const QString& ikn) {
    return u"Земельный участок с кадастровым номером "_s + ikn + u" уже присутствует в базе !"_s;
}

} // namespace

// The dialect and the target are initialised from m_conn, so m_conn has to be declared before them
// in the class. The territory data is loaded once here and serves Threshold for all parcels of the
// run.
Run::Run(TDM1& dm1, TDM2& dm2, const TDM5& dm5, Result& result)
    : m_dm1(dm1), m_dm2(dm2), m_dm5(dm5), m_result(result), m_conn(dm2.Connection()),
      m_dialect(m_conn.dialect()), m_target(m_conn) {
    m_territory.Load(m_conn.database(), m_dialect);
}

QVariant Run::value(const QString& text, const QVariantList& binds) {
    return m_target.value(text, binds);
}

// Callers name the key column when they need the new key back. They pass an empty name when they
// have put the key among the values themselves or have no use for it, as with the link tables.
QVariant Run::insert(const QString& table, const QVariantHash& values, const QString& key) {
    return m_target.insert(table, values, key);
}

void Run::update(const QString& table, const QVariantHash& values, const QString& key, const QVariant& id) {
    m_target.update(table, values, key, id);
}

// The list is kept for the whole run, since it is asked for again with every parcel. A table the
// schema does not know gives an empty list, which is kept too and makes copySameNamed copy
// nothing.
QStringList Run::targetColumns(const QString& table) {
    auto it = m_columns.constFind(table);
    if (it != m_columns.constEnd())
        return *it;
    QStringList names;
    if (const Schema::Table* t = Schema::table(table))
        for (const Schema::Column& c : t->columns)
            names.append(c.name);
    m_columns.insert(table, names);
    return names;
}

// Pairs each source field's position with the target's own spelling of the column, so later writes
// use names the target knows. A source field without a namesake is simply left out.
QList<std::pair<int, QString>> Run::sameNamedColumns(const Data5Table& source, const QStringList& columns) {
    const QList<ParadoxField>& fields = source.Fields();
    QList<std::pair<int, QString>> pairs;
    // Starts at 1, so the first field of a source table is never carried over by name.
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QString& name = fields[i].Name;
        // The old database's keys and links never reach the new one.
        if (name.startsWith(QLatin1String("ID_"), Qt::CaseInsensitive) ||
            name.compare(source.LinkField, Qt::CaseInsensitive) == 0)
            continue;
        for (const QString& c : columns)
            if (c.compare(name, Qt::CaseInsensitive) == 0) {
                pairs.append({int(i), c});
                break;
            }
    }
    return pairs;
}

// Copies blindly by name, so its place among a caller's own assignments matters: what is set after
// it wins, and what was set before it may be replaced.
void Run::copySameNamed(const Row& source, const QString& target, const QStringList& columns,
                        const std::function<void(const QString&, const QVariant&)>& set) {
    QStringList copied;
    for (const auto& [field, column] : sameNamedColumns(*source.T, columns)) {
        set(column, targetValue(source.T->Source->Records[source.R][field]));
        copied.append(column);
    }
    const QString pair = source.T->File + QStringLiteral(" -> ") + target;
    // The pairing is the same for every row of a file, so it is noted once for each pair of file
    // and target and not once a row. A pair with nothing in common is noted as well.
    if (!m_copiedNoted.contains(pair)) {
        m_copiedNoted.insert(pair);
        m_result.Details.append(u"Поля по совпадению имён %1: %2"_s.arg(
            pair, copied.isEmpty() ? u"нет"_s : copied.join(QStringLiteral(", "))));
    }
}

QList<QVariantList> Run::rowsNamed(const QString& table, const QString& column, const QString& name,
                                   const QStringList& columns) {
    return m_target.rowsNamed(table, column, name, columns);
}

QVariant Run::findFirm(const QString& column, const QString& name) {
    return m_target.findNamed(QStringLiteral("Firm"), column, name, QStringLiteral("ID_Firm"));
}

bool Run::Exists(const QString& ikn) {
    // Counts in the whole database, whereas the question about overwriting in ImportParcel offers
    // only rows the parcel list shows.
    return value(QStringLiteral("SELECT COUNT(*) FROM {Object} WHERE {IKN} = ?"), {ikn}).toInt() > 0;
}

// Clears the drawing of a parcel about to be overwritten, from the innermost rows outwards. Each
// statement finds its rows through their parents, so the parents must still be there: descriptions
// go before points, and points before polygons. The parcel's own row stays. ImportFolder's
// transaction surrounds all this, so a later failure brings the deleted rows back.
void Run::RemoveGeometry(int idObject) {
    SqlStatements st(m_conn);
    st.run(QStringLiteral("DELETE FROM {Vector} WHERE {ID_Point} IN (SELECT {ID_Point} FROM {Point} WHERE "
                          "{ID_Polygon} IN (SELECT {ID_Polygon} FROM {Polygon} WHERE {ID_Object} = ?))"),
           {idObject});
    st.run(
        QStringLiteral("DELETE FROM {Point} WHERE {ID_Polygon} IN (SELECT {ID_Polygon} FROM {Polygon} WHERE "
                       "{ID_Object} = ?)"),
        {idObject});
    st.run(QStringLiteral("DELETE FROM {Polygon} WHERE {ID_Object} = ?"), {idObject});
    // Plan contours with floors and points, soil groups with points,
    // annotations with points: the import brings its own again.
    struct Detail {
        const char *Table, *Link, *Parent, *Key;
    };
    // Each entry reads as child table, its link column, parent table and the parent's key. The
    // first one deletes the Floor rows whose ID_Polygon is among the ID_Land values of this
    // parcel's Land rows.
    const Detail details[] = {{"Floor", "ID_Polygon", "Land", "ID_Land"},
                              {"LandPoint", "ID_Land", "Land", "ID_Land"},
                              {"GroundPoint", "ID_Ground", "Ground", "ID_Ground"},
                              {"NotePoint", "ID_Note", "Note", "ID_Note"}};
    for (const Detail& d : details)
        st.run(QStringLiteral("DELETE FROM {%1} WHERE {%2} IN (SELECT {%3} FROM {%4} WHERE {ID_Object} = ?)")
                   .arg(QLatin1String(d.Table), QLatin1String(d.Link), QLatin1String(d.Key),
                        QLatin1String(d.Parent)),
               {idObject});
    // The parents go last, since the loop above looks them up.
    for (const char* table : {"Land", "Ground", "Note"})
        st.run(QStringLiteral("DELETE FROM {%1} WHERE {ID_Object} = ?").arg(QLatin1String(table)),
               {idObject});
}

// Returns false only when the parcel is refused as a duplicate, and nothing has been written by
// then. Otherwise the parcel dataset stands on the stored parcel at the end, and ImportFolder
// takes the key for the shape from it.
bool Run::ImportParcel(const Row& p) {
    const QString code = text(p["IdentificationCode"]);
    // The refusal test looks at the code as stored, the search at it trimmed.
    if (!m_dm1.AllowDuplicateIkn && code.size() == 22 && Exists(code)) {
        Prompt::message(MsgType::Information, duplicateText(code), MbOk);
        ++m_result.Refused;
        return false;
    }
    const QString ikn = code.trimmed();
    Dataset* q = m_dm1.QbObject;
    int overwrite = 0;
    // Only a full number counts as one that can repeat; it has 22 characters, as in
    // 0512300456:01:001:0009 (10 + 2 + 3 + 4 digits and three colons). A shorter or empty one
    // always makes a new parcel.
    if (ikn.size() == 22) {
        // The rows the parcel list shows are offered for overwriting.
        SqlStatements st(m_conn);
        SqlStatement& s = st.run(
            QStringLiteral("SELECT {ID_Object} FROM {Object} WHERE {IKN} = ? ORDER BY {ID_Object}"), {ikn});
        QList<int> keys;
        // The keys are collected and the cursor finished before the dataset moves and a dialog
        // waits for the user.
        while (s.next())
            keys.append(s.value(0).toInt());
        s.query().finish();
        for (int key : keys) {
            // A successful locate also makes the row current, which the later edit relies on.
            // Parcels outside the list are passed over.
            if (!q->isActive() || !q->locate(QStringLiteral("ID_Object"), key))
                continue;
            const QString question = duplicateText(q->fieldByName(QStringLiteral("IKN")).AsString()) +
                                     QLatin1Char('\n') +
                                     u" Перезаписать информацию для земельного участка "_s +
                                     q->fieldByName(QStringLiteral("Address")).AsString() + u" ?"_s;
            if (Prompt::message(MsgType::Warning, question, MbYes | MbNo) == MbYes)
                overwrite = key;
            // One question at most: the first listed parcel with the number decides. The answer No
            // leaves overwrite at 0, so a further parcel with the same number is added.
            break;
        }
    }
    if (overwrite) {
        // Edits the row that locate made current above. Both counters are raised before anything
        // is committed; ImportFolder puts them back if the parcel fails.
        q->edit();
        RemoveGeometry(overwrite);
        ++m_result.Count.ParcelsChanged;
    } else {
        q->append();
        ++m_result.Count.ParcelsCreated;
    }
    ImportParcelRecord(p);
    // Read only now, because ImportParcelRecord has posted the row and a new parcel has its key
    // only after that. Number and address are taken as stored, not as the source spells them.
    const int id = q->fieldByName(QStringLiteral("ID_Object")).AsInteger();
    const QString stored = q->fieldByName(QStringLiteral("IKN")).AsString();
    const QString address = q->fieldByName(QStringLiteral("Address")).AsString();
    // One Run serves all the parcels, so the ring and document keys of the parcel before must not
    // reach this one: a stale document key would link its document to the wrong holders.
    m_ringStart = 0;
    m_ringStartKey = 0;
    m_techDoc = m_stateAct = m_regCard = 0;
    m_parcel = p;
    ImportContour(id);
    ImportPlanContours(id, address);
    ImportSoilGroupContours(id);
    ImportRoads(id);
    ImportOtherObjects(id);
    ImportAnnotations(id);
    ImportServitutRows(id, stored, address, q->fieldByName(QStringLiteral("Area_Type")).AsInteger());
    ImportOrendaLeases(stored);
    ImportMortgages(id);
    ImportTechDoc(id, stored);
    ImportStateAct(stored);
    ImportRegCard(stored);
    // Comes last because ImportHolderLinks ties each holder to the documents found in the steps
    // above; earlier, their keys would still be 0 and no link would be made.
    ImportHolders(id, stored, q->fieldByName(QStringLiteral("Area")).AsFloat());
    return true;
}

// Fills the row the caller has put into edit or insert, and posts it. The copy by name comes first
// and the assignments after it, so fields whose meaning or spelling differs between the two
// databases get their proper value last.
void Run::ImportParcelRecord(const Row& p) {
    Dataset* q = m_dm1.QbObject;
    auto set = [q](const QString& column, const QVariant& v) { q->fieldByName(column).setValue(v); };
    QStringList columns;
    // The columns are those of the dataset and not of the schema table, since the values go
    // through its fields and it may not show every column.
    for (int i = 0; i < q->fieldCount(); ++i)
        columns.append(q->field(i).name());
    copySameNamed(p, QStringLiteral("Object"), columns, set);
    set(QStringLiteral("IKN"), text(p["IdentificationCode"]).trimmed());
    // Here and in the similar tests below, a Null source leaves the field alone: a new row keeps
    // its default and an overwritten one its stored value.
    if (!p.null("Ixp2"))
        set(QStringLiteral("ID_Type"), int(number(p["Ixp2"])));
    if (!p.null("Coord_system"))
        set(QStringLiteral("Coord_System"), int(number(p["Coord_system"])));
    if (!p.null("Coord_param"))
        set(QStringLiteral("Coord_Param"), text(p["Coord_param"]));
    if (!p.null("Coord_definition"))
        set(QStringLiteral("Coord_Definition"), int(number(p["Coord_definition"])));
    set(QStringLiteral("Area_Type"), truth(p["Flag1"]) ? 1 : 0);
    if (!p.null("Flag4"))
        set(QStringLiteral("Area_Show"), truth(p["Flag4"]));
    set(QStringLiteral("Area_Round"), int(VlmFunctions::RoundHalfEven(number(p["Ixp11"]))));
    // The farmland is the sum of its three kinds, and the built-up area is what remains of the
    // whole. With an area of 1000, ground 300, garden 200 and field 100, Area_Agro is 600 and
    // Area_Build 400.
    const double area = number(p["Ixp1"]), ground = number(p["Ixp3"]), garden = number(p["Ixp4"]),
                 field = number(p["Ixp5"]);
    set(QStringLiteral("Area"), area);
    set(QStringLiteral("Area_Ground"), ground);
    set(QStringLiteral("Area_Garden"), garden);
    set(QStringLiteral("Area_Field"), field);
    set(QStringLiteral("Area_Agro"), ground + garden + field);
    set(QStringLiteral("Area_Build"), area - (ground + garden + field));
    set(QStringLiteral("Perimetr"), targetValue(p["Perimetr"]));
    set(QStringLiteral("Address"), text(p["House"]));
    set(QStringLiteral("Num_Flat"), text(p["Num_Flat"]));
    set(QStringLiteral("Num_Grphouse"), text(p["Num_GrpHouse"]));
    set(QStringLiteral("Num_House"), text(p["Num_House"]));
    const QVariant street = p["ID_Street"];
    // Codes below 1 mean no street here, and the field stays as it is.
    if (!isNull(street) && number(street) >= 1) {
        const Data5Table& streets = m_dm5.Table(QStringLiteral("TbStreets"));
        // TbStreets has no master and so no index by link, which is why its rows are searched one
        // by one. The first row with the code is taken; when none has it, the street is not
        // touched.
        for (int r : streets.Rows) {
            if (Data5Key(streets.Value(r, QStringLiteral("Code_Streets"))) != Data5Key(street))
                continue;
            const Row s{&streets, r};
            set(QStringLiteral("ID_Street"),
                m_dm2.FindOrAddStreet(text(s["ID_Kuatu"]), text(s["TypeStreet"]), text(s["NameStreet"]),
                                      text(s["NAMEWHOM"]), text(s["CODE_INDEX"]), text(s["NOTE"])));
            break;
        }
    }
    set(QStringLiteral("Area_BTI"), targetValue(p["S"]));
    set(QStringLiteral("Public_Area"), targetValue(p["Public_area"]));
    set(QStringLiteral("Public_Cut"), isNull(p["Public_cut"]) ? QVariant() : QVariant(text(p["Public_cut"])));
    set(QStringLiteral("Num_Planshet"), targetValue(p["Planshet"]));
    set(QStringLiteral("Num_Zaris"), targetValue(p["ZarisNum"]));
    set(QStringLiteral("Sx"), targetValue(p["PopSX"]));
    set(QStringLiteral("Sy"), targetValue(p["PopS"]));
    for (const char* c : {"XMin", "YMin", "XMax", "YMax"})
        set(QString::fromLatin1(c), targetValue(p[c]));
    set(QStringLiteral("Rotate"), targetValue(p["Bring_X"]));
    // The centre is the middle of the stored extent, not of the vertices: XMin 100 and XMax 140
    // give 100 + 40 / 2 = 120.
    const double xMin = number(p["XMin"]), xMax = number(p["XMax"]), yMin = number(p["YMin"]),
                 yMax = number(p["YMax"]);
    set(QStringLiteral("XCenter"), xMin + (xMax - xMin) / 2);
    set(QStringLiteral("YCenter"), yMin + (yMax - yMin) / 2);
    if (!p.null("CostTax"))
        set(QStringLiteral("CostTax"), number(p["CostTax"]));
    // The source keeps the date that goes with CostTax in DateCreate and the one that goes with
    // CostMarket in DateDestroy, whatever the two names suggest.
    if (!p.null("DateCreate"))
        set(QStringLiteral("DateTax"), repairedDate(p["DateCreate"]));
    if (!p.null("CostMarket"))
        set(QStringLiteral("CostMarket"), number(p["CostMarket"]));
    if (!p.null("DateDestroy"))
        set(QStringLiteral("DateMarket"), repairedDate(p["DateDestroy"]));
    // Must come before the post: it reads the parcel's number from the open row and sets the
    // farm's key in it.
    ImportParcelFarm(p);
    q->post();
}

// Finds or creates the firm, then the farm that joins this firm to the parcel's council, and last
// puts the farm's key into the parcel row. A parcel without a farm code, or whose farm has no
// name, is left without one.
void Run::ImportParcelFarm(const Row& p) {
    const Data5Table& farms = m_dm5.Table(QStringLiteral("TsKSP"));
    const QList<int> rows = farms.RowsOf(p["Ixp21"]);
    if (rows.isEmpty())
        return;
    const Row k{&farms, rows.first()};
    if (k.null("Name_KSP"))
        return;
    const QString name = text(k["Name_KSP"]);
    Dataset* q = m_dm1.QbObject;
    const QString ikn = q->fieldByName(QStringLiteral("IKN")).AsString();
    // The full name is tried before the short one, and a new firm is added only when both fail. It
    // gets the same text in both names, so the next parcel of this farm finds it.
    QVariant firm = findFirm(QStringLiteral("Name_Who"), name);
    if (isNull(firm))
        firm = findFirm(QStringLiteral("Name_Small"), name);
    if (isNull(firm))
        firm = insert(QStringLiteral("Firm"),
                      {{QStringLiteral("Name_Who"), name},
                       {QStringLiteral("Name_Small"), name},
                       {QStringLiteral("Phone"), text(k["Phone"])},
                       {QStringLiteral("Address"), text(k["Address"])}},
                      QStringLiteral("ID_Firm"));
    // The farms of the parcel's council.
    m_dm2.LocateKoatuu(ikn, 0);
    // LocateKoatuu is called for its effect: the council is read from TbAdvice and AdviceName
    // straight after it, so nothing that moves them may come between.
    QVariant advice;
    if (m_dm2.TbAdvice && m_dm2.TbAdvice->isActive() && !m_dm2.AdviceName.isEmpty())
        advice = m_dm2.TbAdvice->fieldByName(QStringLiteral("ID_Code")).Value(); // the farms' link
    // A farm cannot be stored without its council. The parcel is still imported, and the omission
    // is told in the details.
    if (isNull(advice)) {
        m_result.Details.append(
            u"Участок %1: совет не найден, хозяйство \"%2\" не записано"_s.arg(ikn, name));
        return;
    }
    QVariantHash values;
    copySameNamed(k, QStringLiteral("Ksp"), targetColumns(QStringLiteral("Ksp")),
                  [&values](const QString& c, const QVariant& v) { values.insert(c, v); });
    // Set after the copy by name, so these explicit values stand where both supply the same
    // column.
    if (!k.null("PeopleComplite"))
        values.insert(QStringLiteral("PeopleOut"), k["PeopleComplite"]);
    values.insert(QStringLiteral("ID_Firm"), firm);
    values.insert(QStringLiteral("AreaOut"), targetValue(k["AreaComplite"]));
    // Council and firm together identify a farm, so the second parcel of the same farm updates its
    // row instead of adding another.
    QVariant ksp =
        value(QStringLiteral("SELECT {ID_Ksp} FROM {Ksp} WHERE {ID_Advice} = ? AND {ID_Firm} = ? ORDER BY "
                             "{ID_Ksp}"),
              {advice, firm});
    if (isNull(ksp)) {
        QSqlDatabase d = db();
        // The key is fetched beforehand because the parcel needs it too, and the insert then
        // returns none.
        ksp = m_dialect.nextKey(d, QStringLiteral("Ksp"), QStringLiteral("ID_Ksp"));
        values.insert(QStringLiteral("ID_Ksp"), ksp);
        values.insert(QStringLiteral("ID_Advice"), advice);
        insert(QStringLiteral("Ksp"), values, QString());
    } else {
        update(QStringLiteral("Ksp"), values, QStringLiteral("ID_Ksp"), ksp);
    }
    q->fieldByName(QStringLiteral("ID_KSP")).setValue(ksp);
}

// Finds the target's point type that agrees with the source's in name, symbol and buffer, or adds
// one. Source codes are not used as target keys, since the two databases may number their types
// differently. A code missing from TbPntTypes gives no result, and the point then gets no type.
std::optional<int> Run::ImportPointKind(const QVariant& kind) {
    const Data5Table& kinds = m_dm5.Table(QStringLiteral("TbPntTypes"));
    for (int r : kinds.Rows) {
        if (Data5Key(kinds.Value(r, QStringLiteral("PntTypes"))) != Data5Key(kind))
            continue;
        const Row k{&kinds, r};
        SqlStatements st(m_conn);
        SqlStatement& s = st.run(QStringLiteral("SELECT {ID_TypePoint}, {Name}, {TextSymbol}, {Buffer} FROM "
                                                "{TypePoint} ORDER BY {ID_TypePoint}"));
        while (s.next()) {
            // Texts are compared without regard to case. Null and 0 are told apart for the buffer,
            // because both the Null state and the number must agree.
            if (s.value(1).toString().compare(text(k["Name"]), Qt::CaseInsensitive) == 0 &&
                s.value(2).toString().compare(text(k["TextSymbol"]), Qt::CaseInsensitive) == 0 &&
                isNull(s.value(3)) == k.null("Buffer") && number(s.value(3)) == number(k["Buffer"]))
                return s.value(0).toInt();
        }
        // The cursor is finished before the same table is written to.
        s.query().finish();
        QVariantHash values;
        copySameNamed(k, QStringLiteral("TypePoint"), targetColumns(QStringLiteral("TypePoint")),
                      [&values](const QString& c, const QVariant& v) { values.insert(c, v); });
        QSqlDatabase d = db();
        // The type added here is found by the search above when the next point has the same code,
        // so it is added once.
        const int id = m_dialect.nextKey(d, QStringLiteral("TypePoint"), QStringLiteral("ID_TypePoint"));
        values.insert(QStringLiteral("ID_TypePoint"), id);
        insert(QStringLiteral("TypePoint"), values, QString());
        return id;
    }
    return std::nullopt;
}

// Writes the parcel's outer contour: one polygon row, its vertices in source order, then the
// boundary descriptions. The descriptions need the keys of stored points, which is why the rows
// are walked twice.
void Run::ImportContour(int idObject) {
    Dataset* q = m_dm1.QbObject;
    QVariantHash polygon{{QStringLiteral("ID_Object"), idObject}, {QStringLiteral("ID_Layer"), 1}};
    // The measures come from the parcel row just posted, so polygon and parcel agree, and nothing
    // is worked out from the vertices here.
    for (const char* c : {"Area", "Perimetr", "XMin", "YMin", "XMax", "YMax", "XCenter", "YCenter"})
        polygon.insert(QString::fromLatin1(c), q->fieldByName(QString::fromLatin1(c)).Value());
    // The next free number within the parcel: 1 when it has no polygon, which is also the case
    // after RemoveGeometry.
    polygon.insert(
        QStringLiteral("Number"),
        value(QStringLiteral("SELECT COALESCE(MAX({Number}), 0) + 1 FROM {Polygon} WHERE {ID_Object} = ?"),
              {idObject})
            .toInt());
    const QVariant idPolygon = insert(QStringLiteral("Polygon"), polygon, QStringLiteral("ID_Polygon"));

    const Data5Table& points = m_dm5.Table(QStringLiteral("TbPoligon"));
    const QStringList columns = targetColumns(QStringLiteral("Point"));
    const QList<int> rows = points.RowsOf(m_parcel["Code"]);
    QList<QVariantHash> vertices;
    vertices.reserve(rows.size());
    // Both hold the values of the vertex before. The local name number hides the function of that
    // name, so calls to the function in this method have to be qualified.
    double sort = 0, number = 0;
    for (int r : rows) {
        const Row pt{&points, r};
        QVariantHash values;
        values.insert(QStringLiteral("SortNumber"), isNull(pt["PutNumber"]) ? QVariant() : pt["PutNumber"]);
        values.insert(QStringLiteral("Name"), text(pt["PntName"]));
        copySameNamed(pt, QStringLiteral("Point"), columns,
                      [&values](const QString& c, const QVariant& v) { values.insert(c, v); });
        values.remove(QStringLiteral("ID_Polygon"));
        values.remove(QStringLiteral("ID_Point"));
        // What the source leaves Null the point's numbering gives.
        if (isNull(values.value(QStringLiteral("SortNumber"))))
            values.insert(QStringLiteral("SortNumber"), std::floor(sort) + 1);
        // The numbering goes on from the last value used, whether the source gave it or this code:
        // after 7 comes 8, after 7.5 also 8, and a first vertex without a number gets 1.
        if (isNull(values.value(QStringLiteral("Number"))))
            values.insert(QStringLiteral("Number"), std::floor(number) + 1);
        // The point shows both letters together, so "A" and "B" give "AB"; the separate
        // descriptions keep one letter each.
        values.insert(QStringLiteral("Litera"), text(pt["Litera"]) + text(pt["SubLitera"]));
        if (!pt.null("PntType"))
            if (const std::optional<int> kind = ImportPointKind(pt["PntType"]))
                values.insert(QStringLiteral("ID_TypePoint"), *kind);
        if (!pt.null("PntCount"))
            values.insert(QStringLiteral("Part"),
                          int(VlmFunctions::RoundHalfEven(::PrevVersion::number(pt["PntCount"]))));
        // Taken after the gaps are filled, so that several Nulls in a row count on from one
        // another.
        sort = values.value(QStringLiteral("SortNumber")).toDouble();
        number = values.value(QStringLiteral("Number")).toDouble();
        vertices << values;
    }
    // A parcel without vertices keeps its polygon row, with no points in it.
    if (vertices.isEmpty())
        return;
    // The vertices go in through the checked path of the point table (the
    // geometry right), then their descriptions in the same order.
    const QVariantList keys = m_dm1.AppendVertices(m_dm1.TbPoint, vertices, {idPolygon, QVariant()});
    // The two lists run in step: keys.at(i) is the stored point made from rows[i], so no vertex
    // may be left out or moved between them.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row pt{&points, rows[i]};
        const int key = keys.at(i).toInt();
        number = vertices[i].value(QStringLiteral("Number")).toDouble();
        // A ring ends where its first number comes back. With the numbers 1, 2, 3, 1, 5 the first
        // point opens a ring, the fourth closes it and sets m_ringStart to 0, and 5 opens the
        // next. m_ringStartKey is left standing at the close, because the closing point's
        // descriptions need it.
        if (m_ringStart != 0 && number == m_ringStart) {
            m_ringStart = 0; // this point closes the ring
        } else if (m_ringStart == 0) {
            m_ringStart = number; // this point opens one
            m_ringStartKey = key;
        }
        // The first letter goes in before the second, since the search for the second looks at the
        // point's last description.
        ImportPointDescription(pt, false, key);
        ImportPointDescription(pt, true, key);
    }
}

// Stores one of the two boundary descriptions a source point can carry; the flag picks the columns
// of the first or of the second. A point without that letter has no such description, and nothing
// is written.
void Run::ImportPointDescription(const Row& pt, bool second, int currentPoint) {
    const char* literaColumn = second ? "SubLitera" : "Litera";
    if (pt.null(literaColumn))
        return;
    const QString letter = text(pt[literaColumn]);
    // The current point's first description (its last for the second letter).
    const QVariant existing =
        value(QStringLiteral("SELECT {Litera} FROM {Vector} WHERE {ID_Point} = ? ORDER BY "
                             "{ID_Vector} %1")
                  .arg(second ? QStringLiteral("DESC") : QStringLiteral("ASC")),
              {currentPoint});
    // The same letter on the same point counts as the same description, so it is not stored twice.
    if (letter == text(existing))
        return;
    int owner = currentPoint;
    QVariant edit;
    // Right after a point has closed its ring, m_ringStart is 0 while m_ringStartKey still names
    // the point that opened it.
    if (m_ringStart == 0) {
        // The closing point's descriptions belong to the ring's first point.
        if (m_ringStartKey &&
            !isNull(value(QStringLiteral("SELECT {ID_Point} FROM {Point} WHERE {ID_Point} = ?"),
                          {m_ringStartKey}))) {
            owner = m_ringStartKey;
            // If the first point already has a description with this letter, that one is updated;
            // otherwise edit stays Null and a new one is added for the first point.
            edit = value(
                QStringLiteral("SELECT {ID_Vector} FROM {Vector} WHERE {ID_Point} = ? AND {Litera} = ? ORDER "
                               "BY {ID_Vector}"),
                {owner, letter});
        }
    }
    QVariantHash values{{QStringLiteral("Litera"), letter}};
    const QVariant vector = pt[second ? "SubVector" : "Vector"];
    if (!isNull(vector)) {
        int v = int(::PrevVersion::number(vector));
        // The codes 2 and 3 change places between the two databases and all others stay as they
        // are. The angle below is chosen by the source's own code, not by the swapped one.
        values.insert(QStringLiteral("Vector"), v == 2 ? 3 : (v == 3 ? 2 : v));
    }
    // The angle follows from the source code: 1 gives 180, 2 gives -90, 3 gives 90, and 4 takes
    // the point's own angle with the sign turned, so 30 is stored as -30.
    const int source = isNull(vector) ? 0 : int(::PrevVersion::number(vector));
    switch (source) {
    case 1:
        values.insert(QStringLiteral("Gradus"), 180);
        break;
    case 2:
        values.insert(QStringLiteral("Gradus"), -90);
        break;
    case 3:
        values.insert(QStringLiteral("Gradus"), 90);
        break;
    case 4:
        values.insert(QStringLiteral("Gradus"), -::PrevVersion::number(pt[second ? "SubGradus" : "Gradus"]));
        break;
    default:
        // Any other code, Null included, gives a new description 180 degrees but leaves the angle
        // of an existing one alone.
        if (isNull(edit))
            values.insert(QStringLiteral("Gradus"), 180);
        break;
    }
    const char* opis[3][2] = {
        {"OpisMej", "SubOpisMej"}, {"OpisDel", "SubOpisDel"}, {"OpisAdr", "SubOpisAdr"}};
    const char* target[3] = {"Opismej", "OpisDel", "OpisAdr"};
    for (int i = 0; i < 3; ++i) {
        const QString t = text(pt[opis[i][second ? 1 : 0]]);
        // An empty text is not written, so it cannot wipe a text that the updated description
        // already has.
        if (!t.isEmpty())
            values.insert(QString::fromLatin1(target[i]), t);
    }
    if (isNull(edit)) {
        values.insert(QStringLiteral("ID_Point"), owner);
        insert(QStringLiteral("Vector"), values, QStringLiteral("ID_Vector"));
    } else {
        update(QStringLiteral("Vector"), values, QStringLiteral("ID_Vector"), edit);
    }
}

// Gives the target's street key for a holder's street code, adding the street when the target
// lacks it. No code, or one that TbStreets does not have, gives Null, which the callers take as
// leaving the street alone.
QVariant Run::StreetOf(const Row& h) {
    const QVariant street = h["ID_Street"];
    if (isNull(street))
        return QVariant();
    const Data5Table& streets = m_dm5.Table(QStringLiteral("TbStreets"));
    for (int r : streets.Rows) {
        if (Data5Key(streets.Value(r, QStringLiteral("Code_Streets"))) != Data5Key(street))
            continue;
        const Row s{&streets, r};
        return m_dm2.FindOrAddStreet(text(s["ID_Kuatu"]), text(s["TypeStreet"]), text(s["NameStreet"]),
                                     text(s["NAMEWHOM"]), text(s["CODE_INDEX"]), text(s["NOTE"]));
    }
    return QVariant();
}

// Each holder of the parcel goes through the steps in a fixed order: the person or firm, the use,
// the holder row, the document links and then the allocations. Each step needs the key that an
// earlier one returned.
void Run::ImportHolders(int idObject, const QString& ikn, double area) {
    const Data5Table& holders = m_dm5.Table(QStringLiteral("TbVlm"));
    const QString address = m_dm1.QbObject->fieldByName(QStringLiteral("Address")).AsString();
    for (int r : holders.RowsOf(m_parcel["Code"])) {
        const Row h{&holders, r};
        const bool firm = truth(h["Flag3"]);
        const QVariant party = firm ? ImportHolderFirm(h) : ImportHolderPerson(h);
        // The holder's row is passed twice because it is both where the use is named and whose
        // registrations describe it; ImportAllocations passes two different rows.
        const QVariant use = ImportHolderUses(h, h);
        const QVariant user = ImportHolderRow(h, firm, party, use, idObject, ikn, area);
        // The document links go to the holder's own row, not to the copies that ImportAllocations
        // makes afterwards.
        ImportHolderLinks(idObject, address, user);
        // From here on the work is on the last allocation's row, or on the holder's own if there
        // are no allocations.
        const QVariant current = ImportAllocations(h, user, ikn);
        ImportLandShareCertificates(h, current, idObject);
        ImportPrivileges(h, current);
        ImportHolderDocuments(h, current);
    }
}

// Ties one holder to each document the parcel was given. The three link tables differ only in
// their name and in the column of the document's key, so one loop serves them all.
void Run::ImportHolderLinks(int idObject, const QString& address, const QVariant& user) {
    struct Link {
        int Document;
        const char *Table, *Key;
    };
    const Link links[] = {{m_techDoc, "TechDocLnk", "ID_TechDoc"},
                          {m_stateAct, "GosaktLnk", "ID_Gosakt"},
                          {m_regCard, "RegCardLnk", "ID_RegCard"}};
    QVariant name;
    for (const Link& l : links) {
        // 0 means that this parcel has no document of the kind.
        if (l.Document < 1)
            continue;
        const QString table = QLatin1String(l.Table), key = QLatin1String(l.Key);
        // A holder updated by an import may already be linked to the document, and a second link
        // is not added.
        if (!isNull(value(QStringLiteral("SELECT {ID_User} FROM {%1} WHERE {%2} = ? AND {ID_Object} = ? AND "
                                         "{ID_User} = ?")
                              .arg(table, key),
                          {l.Document, idObject, user})))
            continue;
        // Read at the first link that needs it and used again for the others. It comes from the
        // holder row, so the link shows the name as stored.
        if (isNull(name))
            name = value(QStringLiteral("SELECT {NameUser} FROM {UserRec} WHERE {ID_User} = ?"), {user});
        insert(table,
               {{key, l.Document},
                {QStringLiteral("ID_Object"), idObject},
                {QStringLiteral("Address"), address},
                {QStringLiteral("ID_User"), user},
                {QStringLiteral("NameUser"), name}},
               QString());
    }
}

// Finds the person by tax code, failing that by names and birth date, and then updates or adds the
// row. It returns the key in either case.
QVariant Run::ImportHolderPerson(const Row& h) {
    QString taxCode = text(h["TaxCode"]);
    // Cut to ten characters before the search, because the stored code is cut in the same way and
    // a longer one would never be found again.
    if (taxCode.size() > 10)
        taxCode = taxCode.left(10);
    QVariant found;
    if (!h.null("TaxCode"))
        found =
            value(QStringLiteral("SELECT {ID_People} FROM {People} WHERE {Taxcode} = ? ORDER BY {ID_People}"),
                  {taxCode});
    // Names are tried only when the tax code is missing or unknown, so a known code outweighs a
    // different spelling of the name.
    if (isNull(found) && !h.null("Family")) {
        // Namesakes are told apart by what the source gives of names and birth date.
        const QVariant born = repairedDate(h["DateBirthes1"]);
        const QList<QVariantList> namesakes =
            rowsNamed(QStringLiteral("People"), QStringLiteral("Family"), text(h["Family"]),
                      {QStringLiteral("ID_People"), QStringLiteral("Family2"), QStringLiteral("Family3"),
                       QStringLiteral("DateBirthes")});
        for (const QVariantList& p : namesakes) {
            // The numbers are positions in the column list above: 1 is Family2 and 2 is Family3. A
            // name the source leaves Null agrees with anything, so a source row with only a family
            // name takes the first namesake.
            auto same = [&](int column, const char* source) {
                return h.null(source) ||
                       p[column].toString().compare(text(h[source]), Qt::CaseInsensitive) == 0;
            };
            // Birth dates are compared by day, without the time. An unknown one in the source does
            // not speak against a match.
            if (same(1, "Name") && same(2, "NameOld") &&
                (isNull(born) || SqlDialect::dateFromDb(p[3]).date() == born.toDateTime().date())) {
                found = p[0];
                break;
            }
        }
    }
    QVariantHash v;
    // A Null source value clears nothing stored; a new person gets empty texts.
    auto put = [&](const char* column, const QVariant& value, bool textColumn) {
        // It reads found, so the search must be over before the first call. A Null that is no text
        // is simply left out, and the defaults for a new person are filled in further down.
        if (!isNull(value))
            v.insert(QString::fromLatin1(column), value);
        else if (textColumn && isNull(found))
            v.insert(QString::fromLatin1(column), QStringLiteral(""));
    };
    put("Family", h["Family"], true);
    put("Family2", h["Name"], true);
    put("Family3", h["NameOld"], true);
    put("ID_Country", h["Country"], false);
    put("ID_Kuatu", h["ID_Kuatu"], true);
    put("ID_Street", StreetOf(h), false);
    put("Num_House", h["NUM_HOUSE"], true);
    put("Num_GrpHouse", h["NUM_GRPHOUSE"], true);
    put("Num_Flat", h["NUM_FLAT"], true);
    put("Address", h["Adr_House"], true);
    put("Phone", h["Phone"], true);
    put("Citizenship", h["Citizenship"], false);
    if (!h.null("TaxCode"))
        v.insert(QStringLiteral("Taxcode"), taxCode);
    put("DateBirthes", repairedDate(h["DateBirthes1"]), false);
    put("ID_TypeDoc", h["Code_TypeDoc"], false);
    put("Pas_Serial", h["Pas_Serial"], true);
    put("Pas_Number", h["Pas_Number"], true);
    put("Pas_Date", repairedDate(h["Pas_DateV"]), false);
    put("Pas_Take", h["PassportGiven"], true);
    // An existing person returns here, ahead of the defaults below, so these cannot replace stored
    // values the source says nothing about.
    if (!isNull(found)) {
        update(QStringLiteral("People"), v, QStringLiteral("ID_People"), found);
        ++m_result.Count.HoldersChanged;
        return found;
    }
    // Country and citizenship become 804, the Ukrainian code, when the source gives none.
    for (const char* c : {"ID_Country", "Citizenship"})
        if (!v.contains(QString::fromLatin1(c)))
            v.insert(QString::fromLatin1(c), 804);
    if (!v.contains(QStringLiteral("ID_TypeDoc")))
        v.insert(QStringLiteral("ID_TypeDoc"), 1);
    ++m_result.Count.HoldersCreated;
    return insert(QStringLiteral("People"), v, QStringLiteral("ID_People"));
}

// The counterpart of ImportHolderPerson for legal entities: found by code, then by full name. The
// code is used at its whole length here, without the cut made for persons.
QVariant Run::ImportHolderFirm(const Row& h) {
    QVariant found;
    if (!h.null("TaxCode"))
        found = value(QStringLiteral("SELECT {ID_Firm} FROM {Firm} WHERE {ID_Code} = ? ORDER BY {ID_Firm}"),
                      {text(h["TaxCode"])});
    if (isNull(found) && !h.null("Family"))
        found = findFirm(QStringLiteral("Name_Who"), text(h["Family"]));
    // Unlike a person's fields, these are written whether or not the source has a value, so an
    // update replaces the stored texts. The source's NameOld and Name hold further forms of the
    // firm's name. Series and number are joined with a blank and trimmed, so a number 123 without
    // a series is stored as "123".
    QVariantHash v{{QStringLiteral("Name_Who"), text(h["Family"])},
                   {QStringLiteral("Name_Small"), text(h["Family"])},
                   {QStringLiteral("Name_Whom"), text(h["NameOld"])},
                   {QStringLiteral("Name_Towhom"), text(h["Name"])},
                   {QStringLiteral("ID_TypeFirm"), truth(h["Flag1"]) ? 1 : 0},
                   {QStringLiteral("ID_Kuatu"), text(h["ID_Kuatu"])},
                   {QStringLiteral("Num_House"), text(h["NUM_HOUSE"])},
                   {QStringLiteral("Num_GrpHouse"), text(h["NUM_GRPHOUSE"])},
                   {QStringLiteral("Num_Flat"), text(h["NUM_FLAT"])},
                   {QStringLiteral("Address"), text(h["Adr_House"])},
                   {QStringLiteral("Phone"), text(h["Phone"])},
                   {QStringLiteral("Num_Doc"),
                    (text(h["Pas_Serial"]) + QLatin1Char(' ') + text(h["Pas_Number"])).trimmed()}};
    // From here to the search result, values without a usable source are left out, so an existing
    // firm keeps its own.
    if (!h.null("Citizenship"))
        v.insert(QStringLiteral("Citizenship"), h["Citizenship"]);
    if (!h.null("Code_TypeDoc"))
        v.insert(QStringLiteral("ID_TypeDoc"), h["Code_TypeDoc"]);
    if (!h.null("TaxCode"))
        v.insert(QStringLiteral("ID_Code"), text(h["TaxCode"]));
    const QVariant street = StreetOf(h);
    if (!isNull(street))
        v.insert(QStringLiteral("ID_Street"), street);
    const QVariant registered = repairedDate(h["Pas_DateR"]);
    if (!isNull(registered))
        v.insert(QStringLiteral("Date_Reg"), registered);
    if (!isNull(found)) {
        update(QStringLiteral("Firm"), v, QStringLiteral("ID_Firm"), found);
        return found;
    }
    // Defaults for a new firm only; an existing one has already returned.
    if (!v.contains(QStringLiteral("Citizenship")))
        v.insert(QStringLiteral("Citizenship"), 804);
    if (!v.contains(QStringLiteral("ID_TypeDoc")))
        v.insert(QStringLiteral("ID_TypeDoc"), 19);
    return insert(QStringLiteral("Firm"), v, QStringLiteral("ID_Firm"));
}

// Gives the key of the land use named in the source row, adding the use when no row has that name.
// The holder is needed only for a new use, whose kind comes from that holder's registration. Null
// means that the source names no use, and the callers then look at other columns.
QVariant Run::ImportHolderUses(const Row& source, const Row& holder) {
    if (source.null("Act_TypeUses"))
        return QVariant();
    const QString name = text(source["Act_TypeUses"]);
    const QList<QVariantList> uses =
        rowsNamed(QStringLiteral("Uses"), QStringLiteral("Name"), name, {QStringLiteral("ID_Uses")});
    if (!uses.isEmpty())
        return uses.first().first();
    const QVariant id =
        insert(QStringLiteral("Uses"), {{QStringLiteral("Name"), name}}, QStringLiteral("ID_Uses"));
    const Data5Table& registrations = m_dm5.Table(QStringLiteral("TbRegistr"));
    const QList<int> rows = registrations.RowsOf(holder["Code"]);
    if (!rows.isEmpty()) {
        const QVariant kind = registrations.Value(rows.first(), QStringLiteral("Code_Uses"));
        // Written only together with a new use; the links of a use already present are not
        // touched. The first registration in the table's order supplies the kind.
        if (!isNull(kind))
            insert(QStringLiteral("UsesLnk"),
                   {{QStringLiteral("ID_Uses"), id}, {QStringLiteral("ID_TypeUses"), kind}}, QString());
    }
    return id;
}

// The area above which ImportHolderRow assumes use 6 for a holder without a stated use; it depends
// on the kind of settlement.
int Run::Threshold(const Row& h, const QString& ikn) {
    QString place;
    const Data5Table& cities = m_dm5.Table(QStringLiteral("TbCity"));
    const QList<int> rows = cities.RowsOf(h["Adr_Sity"]);
    // The holder's own settlement decides when the source has it; otherwise the place is looked up
    // from the parcel's cadastral number.
    if (!h.null("Adr_Sity") && !rows.isEmpty())
        place = text(cities.Value(rows.first(), QStringLiteral("City"))).trimmed();
    else
        place = m_territory.Locate(ikn).Place;
    const QString p = place.toUpper();
    // The kind is read from the start of the name in capitals, so letter case does not matter. No
    // name fits two of the tests, as "СЕЛИЩЕ" does not begin with "СЕЛО". A name without any of
    // these beginnings keeps 1000, the same as a town.
    int threshold = 1000;
    if (p.startsWith(u"С."_s) || p.startsWith(u"СЕЛО"_s))
        threshold = 2500;
    if (p.startsWith(u"СМТ"_s) || p.startsWith(u"СЕЛИ"_s))
        threshold = 1500;
    if (p.startsWith(u"М."_s) || p.startsWith(u"МІСТ"_s))
        threshold = 1000;
    return threshold;
}

// Writes the row that joins a person or firm to the parcel. The values are gathered in one map,
// where later steps may replace earlier ones, and the map is then written as an update or an
// insert.
QVariant Run::ImportHolderRow(const Row& h, bool firm, const QVariant& party, const QVariant& use,
                              int idObject, const QString& ikn, double area) {
    const QString partyColumn = firm ? QStringLiteral("ID_Firm") : QStringLiteral("ID_People");
    // The parcel and the party identify the row, so importing the same parcel again updates its
    // holder instead of doubling it.
    const QVariant found =
        value(QStringLiteral("SELECT {ID_User} FROM {UserRec} WHERE {ID_Object} = ? AND {%1} = ? "
                             "ORDER BY {ID_User}")
                  .arg(partyColumn),
              {idObject, party});
    QVariantHash v{
        {QStringLiteral("ID_Type"), 0}, {QStringLiteral("ID_Object"), idObject}, {partyColumn, party}};
    // These starting values stand when "Personal" is Null or outside the tables below.
    int owner = firm ? 4 : 1;
    if (!h.null("Personal")) {
        const int personal = int(number(h["Personal"]));
        // "Personal" is the position in the table: a person with 1 becomes 3 and an entity with 1
        // becomes 6. The range tests guard the arrays, which have three and six entries, and must
        // change with them.
        static const int persons[] = {1, 3, 2};
        static const int entities[] = {4, 6, 5, 7, 9, 11};
        if (!firm && personal >= 0 && personal < 3)
            owner = persons[personal];
        if (firm && personal >= 0 && personal < 6)
            owner = entities[personal];
    }
    v.insert(QStringLiteral("ID_TypeOwner"), owner);
    // The name is read back from the stored row, because a Null family name in the source leaves
    // the stored one standing.
    v.insert(QStringLiteral("NameUser"),
             firm ? value(QStringLiteral("SELECT {Name_Who} FROM {Firm} WHERE {ID_Firm} = ?"), {party})
                  : value(QStringLiteral("SELECT {Family} FROM {People} WHERE {ID_People} = ?"), {party}));
    // A date the repair cannot make leaves the stored one (the first date is required).
    const QVariant first = repairedDate(h["DateFirst"]), last = repairedDate(h["DateLast"]);
    if (!isNull(first))
        v.insert(QStringLiteral("DateFirst"), first);
    if (!h.null("DateLast"))
        v.insert(QStringLiteral("DateLast"), last);
    v.insert(QStringLiteral("Part"), text(h["Cut"]));
    // The source counts from 200 and the target from 1, so 200 becomes 1 and 205 becomes 6.
    if (!h.null("Code_TPerson"))
        v.insert(QStringLiteral("ID_TypePerson"), int(number(h["Code_TPerson"])) - 199);
    int uses = 0;
    // A named use comes first, then the code in "Poligon2".
    if (!h.null("Act_TypeUses"))
        uses = use.toInt();
    else if (!h.null("Poligon2"))
        uses = int(number(h["Poligon2"]));
    // Without a use from either source the area decides. An area of 1800 gives 6 in a town, where
    // the limit is 1000, but 0 in a village, where it is 2500.
    if (uses == 0)
        uses = area > Threshold(h, ikn) ? 6 : 0;
    v.insert(QStringLiteral("ID_Uses"), uses);
    ImportHolderDecision(h, ikn, v);
    const Data5Table& rights = m_dm5.Table(QStringLiteral("TbRight"));
    // Goes through the rights of this parcel and takes the first that belongs to this holder. It
    // comes after the dates and the type are set, because a deletion date replaces DateLast and a
    // parent flag turns ID_Type from 0 into 2.
    for (int r : rights.RowsOf(m_parcel["Code"])) {
        if (Data5Key(rights.Value(r, QStringLiteral("Code_Vlm"))) != Data5Key(h["Code"]))
            continue;
        const Row right{&rights, r};
        if (!right.null("Date_Delete"))
            v.insert(QStringLiteral("DateLast"), targetValue(right["Date_Delete"]));
        if (truth(right["FlagParent"]))
            v.insert(QStringLiteral("ID_Type"), 2);
        break;
    }
    if (!isNull(found)) {
        update(QStringLiteral("UserRec"), v, QStringLiteral("ID_User"), found);
        return found;
    }
    // The first date is required, so a new row without one starts today at midnight. An update
    // needs no such default, as the stored date stays.
    if (!v.contains(QStringLiteral("DateFirst")))
        v.insert(QStringLiteral("DateFirst"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    return insert(QStringLiteral("UserRec"), v, QStringLiteral("ID_User"));
}

// Turns each allocation of the holder into one more holder row. The user parameter is overwritten
// as the loop runs, so the copies form a chain: with holder row 10 and two allocations, row 11 is
// copied from 10 and row 12 from 11, and 12 is returned. Values that an allocation does not
// mention thus carry over from the one before.
QVariant Run::ImportAllocations(const Row& h, QVariant user, const QString& ikn) {
    const Data5Table& allocations = m_dm5.Table(QStringLiteral("TbAllocation"));
    QStringList columns = targetColumns(QStringLiteral("UserRec"));
    // The copy must not bring the key along, or the insert would repeat an existing one.
    columns.removeAll(QStringLiteral("ID_User"));
    QStringList braced;
    for (const QString& c : columns)
        braced.append(QStringLiteral("{%1}").arg(c));
    for (int r : allocations.RowsOf(h["Code"])) {
        const Row a{&allocations, r};
        const QVariant use = ImportHolderUses(a, h);
        // The copy starts from the row before: the holder's own, then the previous copy.
        QVariantHash v;
        {
            // The statement lives only in this block, so it is done with before the new row is
            // inserted into the same table.
            SqlStatements st(m_conn);
            SqlStatement& s = st.run(QStringLiteral("SELECT %1 FROM {UserRec} WHERE {ID_User} = ?")
                                         .arg(braced.join(QStringLiteral(", "))),
                                     {user});
            if (!s.next())
                return user;
            // The values come back in the order of the column list, since the SELECT was built
            // from that very list.
            for (qsizetype i = 0; i < columns.size(); ++i)
                v.insert(columns[i], s.value(int(i)));
        }
        const QVariant first = repairedDate(a["DateFirst"]);
        if (!isNull(first))
            v.insert(QStringLiteral("DateFirst"), first);
        if (!a.null("DateLast"))
            v.insert(QStringLiteral("DateLast"), repairedDate(a["DateLast"]));
        // Unlike the dates, the use is never inherited from the row before: it is the named one,
        // else the coded one, else 0.
        if (!a.null("Act_TypeUses"))
            v.insert(QStringLiteral("ID_Uses"), use);
        else if (!a.null("Code_Uses"))
            v.insert(QStringLiteral("ID_Uses"), int(number(a["Code_Uses"])));
        else
            v.insert(QStringLiteral("ID_Uses"), 0);
        ImportAllocationDecision(a, h, ikn, v);
        // The new key becomes the source of the next copy.
        user = insert(QStringLiteral("UserRec"), v, QStringLiteral("ID_User"));
    }
    return user;
}

QString FinalMessage(const Counters& c) {
    return u"Операция импорта из программы VLM v.5.2 успешно выполнена !"_s + QLatin1Char('\n') +
           u"Создано: "_s + QLatin1Char('\n') + u"- земельных участков "_s +
           QString::number(c.ParcelsCreated) + QLatin1Char('\n') + u"- субъектов права    "_s +
           QString::number(c.HoldersCreated) + QLatin1Char('\n') + u"Изменено: "_s + QLatin1Char('\n') +
           u"- земельных участков "_s + QString::number(c.ParcelsChanged) + QLatin1Char('\n') +
           u"- субъектов права    "_s + QString::number(c.HoldersChanged);
}

QString DetailsText(const Result& r) {
    // An import that never got its tables open has no details to tell; the error in the result
    // says why.
    if (!r.Opened)
        return QString();
    const int imported = r.Count.ParcelsCreated + r.Count.ParcelsChanged;
    QStringList lines{
        u"Подробности импорта из программы VLM v.5.2"_s,
        u"Отмечено земельных участков: %1, импортировано: %2, отказано (номер уже в базе): %3"_s.arg(r.Marked)
            .arg(imported)
            .arg(r.Refused)};
    // Shown only after a stop or an error. With 10 marked, 6 imported and 1 refused, the line says
    // 3.
    if (imported + r.Refused < r.Marked)
        lines.append(u"Не импортировано: %1"_s.arg(r.Marked - imported - r.Refused));
    lines.append(r.Details);
    return lines.join(QLatin1Char('\n'));
}

QString KspFolderSetting() {
    // An empty result makes OpenSourceTables look for KSP.DB in the chosen folder like every other
    // table.
    if (!Settings::IsFileOpen())
        return QString();
    return Settings::File().ReadString(u"Импорт из VLM 5.2"_s, u"Каталог KSP.DB"_s, QString()).trimmed();
}

// Runs the whole import and tells its outcome through the result instead of an exception for the
// failures it expects: Error for a missing right, a bad folder or a failed parcel, Stopped for the
// user's stop, Finished for a full run. Parcels committed before a stop or an error stay in the
// database.
Result ImportFolder(TDM1& dm1, TDM2& dm2, const QString& folder, GreedGauges& gauges,
                    const std::function<void()>& showTotals) {
    Result result;
    // The import's right, and the geometry right its contours are written with.
    if (!dm1.HasRight(AccessRights::ImportMenu)) {
        result.Error = QStringLiteral("Нет прав на импорт");
        return result;
    }
    if (!dm1.CanEditPoints) {
        result.Error = QStringLiteral("Нет прав на изменение координат и контуров");
        return result;
    }
    TDM5 dm5;
    // The clean-up runs on every way out.
    struct Cleanup {
        // Declared after dm5 and before the run, so on leaving it is destroyed while dm5 still
        // exists and after the run, the lock wait and the write permission are gone.
        TDM1& dm1;
        TDM2& dm2;
        TDM5& dm5;
        GreedGauges& gauges;
        const std::function<void()>& showTotals;
        // Each step on its own: a lost connection that fails one still
        // closes the gauges and the source tables.
        ~Cleanup() {
            gauges.Close();
            step([this] {
                Dataset* q = dm1.QbObject;
                // A parcel that failed halfway may have left its row open for editing; it is
                // dropped before the registry data is opened again.
                if (q && (q->state() == Dataset::State::Edit || q->state() == Dataset::State::Insert))
                    q->cancel();
            });
            step([this] { dm5.CloseSourceTables(); });
            step([this] { dm2.ReopenRegistryData(); });
            step([this] {
                if (showTotals)
                    showTotals();
            });
        }
        static void step(const std::function<void()>& f) {
            try {
                // Nothing may escape, because an exception leaving a destructor ends the program.
                f();
            } catch (...) {
            }
        }
    } cleanup{dm1, dm2, dm5, gauges, showTotals};
    try {
        dm5.OpenSourceTables(folder, KspFolderSetting());
    } catch (const VlmError& e) {
        result.Error = e.message();
        return result;
    }
    // The notes on missing indexes start the details, and the run adds its own after them.
    result.Details = dm5.OrderNotes();
    const Data5Table& parcels = dm5.Table(QStringLiteral("TbSubVlm"));
    result.Opened = true;
    result.Marked = int(parcels.Rows.size());
    gauges.Show();
    gauges.SetMax(int(parcels.Rows.size()));
    const Geometry::Db::RecalcSettings settings = Geometry::Db::RecalcSettingsFromSettings();
    DbConnection& conn = dm2.Connection();
    // The run keeps a reference to the result and raises its counters directly, which is why they
    // have to be saved and put back around each parcel.
    Run run(dm1, dm2, dm5, result);
    // The import right lets the parcels' documents in, whatever the login's
    // rights to the document registers.
    TDM1::SystemWrite documents(dm1);
    StoreSupport::Waiting waiting(gauges);
    for (int r : parcels.Rows) {
        // Looked at between parcels, so a stop here never cuts one in half.
        if (gauges.Stopped()) {
            result.Stopped = true;
            return result;
        }
        const Row parcel{&parcels, r};
        // The counters go up while the parcel is being written, before it is known whether the
        // commit succeeds.
        const Counters before = result.Count;
        try {
            // Leaving the block without the commit rolls the parcel back, together with everything
            // its steps have written.
            Transaction tx(conn);
            // Another workstation's import stores the same number either
            // before this test or after this parcel.
            if (!StoreSupport::LockParcelNumbers(conn, &gauges)) {
                result.Stopped = true;
                return result;
            }
            if (run.ImportParcel(parcel)) {
                // The shape is built from the stored contours, so it follows the parcel's steps
                // but belongs to the same transaction. A refused parcel has nothing to build.
                Geometry::Db::BuildObjectShape(
                    conn, dm1.QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger(), settings);
            }
            tx.commit();
        } catch (const LockWaitStopped&) {
            // The parcels before it are kept, as after any stop.
            result.Count = before;
            result.Stopped = true;
            // These datasets may show rows that the rollback has just taken away, so they are read
            // again.
            for (Dataset* ds :
                 {dm1.QbObject, dm1.QbLease, dm1.QbTechDoc, dm1.QbGosAkt, dm1.QbRegCard, dm1.QbCertificat})
                StoreSupport::RereadAfterFailure([ds] { StoreSupport::Reread(ds); });
            return result;
        } catch (const VlmError& e) {
            result.Count = before; // the parcel rolled back counts nowhere
            // The documents rolled back leave the datasets that showed them.
            for (Dataset* ds : {dm1.QbLease, dm1.QbTechDoc, dm1.QbGosAkt, dm1.QbRegCard, dm1.QbCertificat})
                StoreSupport::RereadAfterFailure([ds] { StoreSupport::Reread(ds); });
            // A lost connection is told by the import's step, not by the
            // statement that found the session gone.
            const QString why = connectionLost(conn)
                                    ? StoreSupport::LostConnectionReason(
                                          u"импорт из папки %1"_s.arg(QDir::toNativeSeparators(folder)),
                                          u"Участки до него записаны, он не записан."_s)
                                    : e.message();
            // The parcel is named by its number, because this text is all the user gets to find
            // the one that stopped the import.
            result.Error =
                u"Земельный участок %1: %2"_s.arg(text(parcel["IdentificationCode"]).trimmed(), why);
            return result;
        }
        // A refused parcel moves the gauge too, so it reaches its maximum in a full run.
        gauges.Step();
    }
    if (dm1.QsObject && dm1.QsObject->isActive())
        dm1.QsObject->refresh();
    // Every stop and error has returned before this point. The clean-up runs only on return, so
    // the gauges close after the user has dismissed the message.
    result.Finished = true;
    Prompt::message(MsgType::Information, FinalMessage(result.Count), MbOk);
    return result;
}

} // namespace PrevVersion
