// The parcel's drawing objects: plan contours with their building, rooms and
// points; soil-group contours with their points; roads and other objects
// (kept once per coordinates); annotations.
#include "exchange/prevversion/PrevVersionImportRun.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "platform/VlmError.h"

#include <cmath>

namespace PrevVersion {
namespace {

// "CentralPointY" as the zone and block code: left-padded with "0" to five
// characters, then "zz:kkk"; characters after the fifth are dropped.
QString zoneBlock(const QString& code) {
    // "1002" is padded to "01002" and gives "01:002"; "123" gives "00:123"; "0100234" gives
    // "01:002", its last two characters being dropped.
    const QString padded = code.size() < 5 ? code.rightJustified(5, QLatin1Char('0')) : code;
    return padded.left(2) + QLatin1Char(':') + padded.mid(2, 3);
}

// The source's text of a value; a whole number without its decimals.
QString plainText(const QVariant& v) {
    // A double of 1002.0 gives "1002", which matters to zoneBlock because it counts characters.
    // Below 1e15 a whole double is exact and fits qlonglong; larger numbers and fractions such as
    // 12.5 go through text().
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qlonglong(d));
    }
    return text(v);
}

} // namespace

// Takes the highest number in use plus one: 1, 2 and 5 give 6, and a parcel without rows gives 1.
// Gaps are not filled. Since it reads the table, each row must be inserted before the number for
// the next one is asked for. Table and column go straight into the SQL text, so they must be fixed
// names.
int Run::NextInParcel(const QString& table, const QString& column, int idObject) {
    return value(QStringLiteral("SELECT COALESCE(MAX({%1}), 0) + 1 FROM {%2} WHERE {ID_Object} = ?")
                     .arg(column, table),
                 {idObject})
        .toInt();
}

// Gathers the points whose master is the given source row and hands them over in one call under
// the new parent key. With sameNamed the columns are matched by name; without it exactly the seven
// columns listed below are taken.
void Run::AppendSourcePoints(const QString& table, const QString& link, const QVariant& parent,
                             const Data5Table& points, const QVariant& master, bool sameNamed) {
    const QStringList columns = targetColumns(table);
    QList<QVariantHash> rows;
    // Both counters hold the value of the last point. Numbers 3, null, null become 3, 4, 5; a
    // SortNumber of 2.5 followed by null gives 3, as the fraction is cut before adding one. A null
    // in the first point gives 1.
    double sort = 0, number = 0;
    for (int r : points.RowsOf(master)) {
        const Row pt{&points, r};
        QVariantHash v;
        if (sameNamed)
            copySameNamed(pt, table, columns, [&v](const QString& c, const QVariant& x) { v.insert(c, x); });
        else
            for (const char* c : {"Flag", "SortNumber", "Number", "X", "Y", "Z", "LenLine"})
                v.insert(QString::fromLatin1(c), targetValue(pt[c]));
        // What the source leaves Null runs on from the point before.
        if (isNull(v.value(QStringLiteral("SortNumber"))))
            v.insert(QStringLiteral("SortNumber"), std::floor(sort) + 1);
        if (isNull(v.value(QStringLiteral("Number"))))
            v.insert(QStringLiteral("Number"), std::floor(number) + 1);
        sort = v.value(QStringLiteral("SortNumber")).toDouble();
        number = v.value(QStringLiteral("Number")).toDouble();
        // A same-named copy can bring in the source's own link value. It is dropped because the
        // parent key is passed separately to AppendVertices.
        v.remove(link);
        rows << v;
    }
    // A contour without points is allowed and ends here, so the table name is checked only when
    // there is something to append.
    if (rows.isEmpty())
        return;
    // Through the checked path of the vertex table: the geometry right and
    // the register's right where the table has them.
    const std::pair<const char*, Dataset*> tables[] = {
        {"LandPoint", m_dm1.TbPlanPoint},   {"GroundPoint", m_dm1.TbAgroPoint},
        {"ServPoint", m_dm1.TbServPoint},   {"LimPoint", m_dm1.TbLimPoint},
        {"LeasePoint", m_dm1.TbLeasePoint}, {"NotePoint", m_dm1.TbNotePoint}};
    // The loop's "points" is the target dataset and hides the parameter of that name, which is the
    // source table. A new vertex table must be added to this list, or its points end in the error
    // below.
    for (const auto& [name, points] : tables)
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            m_dm1.AppendVertices(points, rows, {parent, QVariant()});
            return;
        }
    throw VlmError(QStringLiteral("Набор данных не является таблицей вершин"));
}

// Builds each Land row in layers, a later one replacing an earlier one: defaults, same-named
// contour columns, renamed or converted columns, the building's columns, and last the parcel and
// number. The row is inserted before its rooms and points, which need its key.
void Run::ImportPlanContours(int idObject, const QString& address) {
    const Data5Table& plans = m_dm5.Table(QStringLiteral("TbPlan"));
    const Data5Table& buildings = m_dm5.Table(QStringLiteral("TbBuildings"));
    const Data5Table& notes = m_dm5.Table(QStringLiteral("TbPlanNote"));
    const Data5Table& floors = m_dm5.Table(QStringLiteral("TbFloors"));
    const QStringList columns = targetColumns(QStringLiteral("Land"));
    for (int r : plans.RowsOf(m_parcel["Code"])) {
        const Row p{&plans, r};
        // The new contour's defaults, then the source.
        QVariantHash v{{QStringLiteral("ID_TypePlan"), 0},
                       {QStringLiteral("ID_TypeLine"), 0},
                       {QStringLiteral("Address"), address}};
        auto set = [&v](const QString& c, const QVariant& x) { v.insert(c, x); };
        copySameNamed(p, QStringLiteral("Land"), columns, set);
        v.insert(QStringLiteral("Name"), text(p["NamePlan"]));
        v.insert(QStringLiteral("Address"), text(p["Groupe"]));
        v.insert(QStringLiteral("Area"), targetValue(p["S"]));
        v.insert(QStringLiteral("Perimetr"), targetValue(p["P"]));
        // The two ranges are shifted differently: 401 becomes 2, while 505 becomes 85. The border
        // is 500, which itself becomes 80.
        if (!p.null("Type6Zem")) {
            const int kind = int(number(p["Type6Zem"]));
            v.insert(QStringLiteral("ID_TypeLand"), kind < 500 ? kind - 399 : kind - 420);
        }
        if (!p.null("TypeUse6Zem"))
            v.insert(QStringLiteral("ID_TypeUses"), p["TypeUse6Zem"]);
        // A code stored as the number 1002.0 is first read as "1002" and then gives "01:002". An
        // empty code sets no IKN here.
        const QString central = plainText(p["CentralPointY"]);
        if (!central.isEmpty())
            v.insert(QStringLiteral("IKN"), zoneBlock(central));
        v.insert(QStringLiteral("Floors"), targetValue(p["Kof"]));
        v.insert(QStringLiteral("Text"), text(p["OutText"]));
        // A null source value keeps what is there already, such as the default 0 of ID_TypePlan
        // and ID_TypeLine.
        const std::pair<const char*, const char*> kinds[] = {
            {"TypePlan", "ID_TypePlan"}, {"TypeUse", "ID_TypeLine"}, {"Styles", "ID_TypeFill"}};
        for (const auto& [source, column] : kinds)
            if (!p.null(source))
                v.insert(QString::fromLatin1(column), p[source]);
        v.insert(QStringLiteral("FontName"), text(p["Fonts"]));
        v.insert(QStringLiteral("ColorFill"),
                 p.null("Color") ? QVariant() : QVariant(int(number(p["Color"]))));
        // The label's place comes from the first TbPlanNote row of the contour; further rows are
        // not used.
        const QList<int> labels = notes.RowsOf(p["Code"]);
        if (!labels.isEmpty()) {
            v.insert(QStringLiteral("XCenter"), notes.Value(labels.first(), QStringLiteral("X")));
            v.insert(QStringLiteral("YCenter"), notes.Value(labels.first(), QStringLiteral("Y")));
        }
        // The contour's first building; without one its columns are cleared.
        const QList<int> building = buildings.RowsOf(p["Code"]);
        // Since this runs after the contour's own values, a building column of the same name
        // replaces them. Clearing works on the same set of names, so it also empties a value that
        // the contour had put there.
        if (!building.isEmpty())
            copySameNamed({&buildings, building.first()}, QStringLiteral("Land"), columns, set);
        else
            for (const auto& [field, column] : sameNamedColumns(buildings, columns))
                v.insert(column, QVariant());
        // Written last, so that no column copied from the contour or the building can change the
        // owner or the number.
        v.insert(QStringLiteral("ID_Object"), idObject);
        // The number is asked for again for each contour: with 4 as the highest, two new contours
        // get 5 and 6.
        v.insert(QStringLiteral("Number"),
                 NextInParcel(QStringLiteral("Land"), QStringLiteral("Number"), idObject));
        const QVariant land = insert(QStringLiteral("Land"), v, QStringLiteral("ID_Land"));

        // Rooms refer to the contour through ID_Polygon. A floor stored as 2.0 is written as "2",
        // and the room's name and note are joined by a blank even when one of them is empty.
        for (int f : floors.RowsOf(p["Code"])) {
            const Row fl{&floors, f};
            QVariantHash row{
                {QStringLiteral("ID_Polygon"), land},
                {QStringLiteral("Floor"), plainText(fl["Floor"])},
                {QStringLiteral("Area"), targetValue(fl["Area"])},
                {QStringLiteral("Note"), text(fl["NameRoom"]) + QLatin1Char(' ') + text(fl["Note"])},
                {QStringLiteral("Flag"), targetValue(fl["Flag"])}};
            if (!fl.null("ID_Type"))
                row.insert(QStringLiteral("ID_Type"), fl["ID_Type"]);
            insert(QStringLiteral("Floor"), row, QStringLiteral("ID_Floor"));
        }
        AppendSourcePoints(QStringLiteral("LandPoint"), QStringLiteral("ID_Land"), land,
                           m_dm5.Table(QStringLiteral("TbSubPlan")), p["Code"], false);
    }
}

// Works like the plan contours, with a different order of precedence: the same-named copy comes
// after the name, area and type, and only the flag, shift, parcel and number follow it.
void Run::ImportSoilGroupContours(int idObject) {
    const Data5Table& groups = m_dm5.Table(QStringLiteral("TbAgro"));
    const QStringList columns = targetColumns(QStringLiteral("Ground"));
    for (int r : groups.RowsOf(m_parcel["Code"])) {
        const Row g{&groups, r};
        QVariantHash v{{QStringLiteral("ID_TypeLand"), 7}, {QStringLiteral("ID_TypeArea"), false}};
        v.insert(QStringLiteral("Name"), text(g["NameAgro"]));
        v.insert(QStringLiteral("Area"), targetValue(g["S"]));
        v.insert(QStringLiteral("Perimetr"), targetValue(g["P"]));
        // Indexed by "UseAgro": 0 gives 7, 1 gives 13, 2 gives 14 and 3 gives 10. Null counts as
        // 0, and a value outside 0 to 3 keeps the default 7.
        static const int kinds[] = {7, 13, 14, 10};
        const int use = g.null("UseAgro") ? 0 : int(number(g["UseAgro"]));
        if (use >= 0 && use < 4)
            v.insert(QStringLiteral("ID_TypeLand"), kinds[use]);
        // A same-named source column wins over the values above.
        copySameNamed(g, QStringLiteral("Ground"), columns,
                      [&v](const QString& c, const QVariant& x) { v.insert(c, x); });
        // Only the text "-" gives true; other non-null flags give false. It stands after the copy
        // so that its result is the one stored.
        if (!g.null("Flag"))
            v.insert(QStringLiteral("ID_TypeArea"), text(g["Flag"]) == QLatin1String("-"));
        v.insert(QStringLiteral("Sx"), targetValue(g["MoveX"]));
        v.insert(QStringLiteral("Sy"), targetValue(g["MoveY"]));
        v.insert(QStringLiteral("ID_Object"), idObject);
        v.insert(QStringLiteral("Number"),
                 NextInParcel(QStringLiteral("Ground"), QStringLiteral("Number"), idObject));
        const QVariant ground = insert(QStringLiteral("Ground"), v, QStringLiteral("ID_Ground"));
        AppendSourcePoints(QStringLiteral("GroundPoint"), QStringLiteral("ID_Ground"), ground,
                           m_dm5.Table(QStringLiteral("TbSubAgro")), g["Code"], false);
    }
}

void Run::ImportRoads(int idObject) {
    const Data5Table& roads = m_dm5.Table(QStringLiteral("TbRoad"));
    const QStringList columns = targetColumns(QStringLiteral("Road"));
    for (int r : roads.RowsOf(m_parcel["Code"])) {
        const Row road{&roads, r};
        // Only X1 and Y1 are compared, and exactly. The query runs for each row, so it also finds
        // a road inserted earlier in this same loop.
        if (!isNull(
                value(QStringLiteral("SELECT {ID_Road} FROM {Road} WHERE {ID_Object} = ? AND {X1} = ? AND "
                                     "{Y1} = ?"),
                      {idObject, number(road["X1"]), number(road["Y1"])})))
            continue;
        QVariantHash v{{QStringLiteral("ID_Object"), idObject}};
        copySameNamed(road, QStringLiteral("Road"), columns,
                      [&v](const QString& c, const QVariant& x) { v.insert(c, x); });
        insert(QStringLiteral("Road"), v, QStringLiteral("ID_Road"));
    }
}

void Run::ImportOtherObjects(int idObject) {
    const Data5Table& others = m_dm5.Table(QStringLiteral("TbOther"));
    const QStringList columns = targetColumns(QStringLiteral("Other"));
    for (int r : others.RowsOf(m_parcel["Code"])) {
        const Row o{&others, r};
        // The same rule as for roads, here with X and Y: an object already standing at exactly
        // these coordinates in the parcel is kept, and the source row is skipped.
        if (!isNull(
                value(QStringLiteral("SELECT {ID_Other} FROM {Other} WHERE {ID_Object} = ? AND {X} = ? AND "
                                     "{Y} = ?"),
                      {idObject, number(o["X"]), number(o["Y"])})))
            continue;
        QVariantHash v{{QStringLiteral("ID_Object"), idObject}};
        copySameNamed(o, QStringLiteral("Other"), columns,
                      [&v](const QString& c, const QVariant& x) { v.insert(c, x); });
        // When the point kind can be resolved, the object takes it, and its Area becomes the
        // Buffer of that kind, replacing a copied Area. Otherwise both columns stay as the copy
        // left them.
        if (!o.null("PntTypes"))
            if (const std::optional<int> kind = ImportPointKind(o["PntTypes"])) {
                v.insert(QStringLiteral("ID_TypePoint"), *kind);
                v.insert(QStringLiteral("Area"),
                         value(QStringLiteral("SELECT {Buffer} FROM {TypePoint} WHERE {ID_TypePoint} = ?"),
                               {*kind}));
            }
        insert(QStringLiteral("Other"), v, QStringLiteral("ID_Other"));
    }
}

// Unlike roads and other objects, annotations are not looked up first; each source row is
// inserted.
void Run::ImportAnnotations(int idObject) {
    const Data5Table& notes = m_dm5.Table(QStringLiteral("TbNote"));
    const QStringList columns = targetColumns(QStringLiteral("Note"));
    for (int r : notes.RowsOf(m_parcel["Code"])) {
        const Row n{&notes, r};
        QVariantHash v{{QStringLiteral("ID_Object"), idObject}};
        copySameNamed(n, QStringLiteral("Note"), columns,
                      [&v](const QString& c, const QVariant& x) { v.insert(c, x); });
        // "Type" and "PntTypes" have other names in the target, so they are carried over by hand.
        // Where they are null, the columns keep what the copy gave them.
        if (!n.null("Type"))
            v.insert(QStringLiteral("ID_Layer"), n["Type"]);
        if (!n.null("PntTypes"))
            v.insert(QStringLiteral("ID_Type"), n["PntTypes"]);
        v.insert(QStringLiteral("FontName"), text(n["Fonts"]));
        if (!n.null("Size"))
            v.insert(QStringLiteral("FontSize"), int(number(n["Size"])));
        v.insert(QStringLiteral("Area"), targetValue(n["S"]));
        v.insert(QStringLiteral("Perimetr"), targetValue(n["P"]));
        // Each note goes behind those the parcel has: with 7 as the highest SortNumber, the next
        // gets 8.
        v.insert(QStringLiteral("SortNumber"),
                 double(NextInParcel(QStringLiteral("Note"), QStringLiteral("SortNumber"), idObject)));
        insert(QStringLiteral("Note"), v, QStringLiteral("ID_Note"));
    }
}

} // namespace PrevVersion
