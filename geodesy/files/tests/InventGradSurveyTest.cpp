// The Invent-Grad reports read into a project: cells, traverse numbers,
// each report kind's rows, on synthetic CP866 reports, and their import on
// both back ends.
#include "geodesy/files/InventGradSurvey.h"
#include "geodesy/files/GeoFileCommands.h"
#include "geodesy/tests/GeodeticFixture.h"

#include <QFile>

namespace {
// Follows Invent-Grad reports from CP866 bytes to project rows: the file extension selects the
// report kind, Parse turns the table cells into ordered row operations, and Import applies them.
// Order matters inside a report, because an operation may edit the row that the one before it
// added. It matters between reports too: heights and traverse results are written to points and
// traverses that an earlier report created.
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// A file that cannot be opened gives empty bytes instead of a failure, so the first test asserts
// that each fixture has content.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(VLM_TEST_DATA "/inventgrad/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}
GeoFileRows::Parsed parse(const char* name) {
    return InventGradSurvey::Parse(fixture(name), InventGradSurvey::KindOfFile(QString::fromLatin1(name)));
}
QVariant valueOf(const GeoFileRows::Values& values, const char* column) {
    for (const GeoFileRows::Value& v : values)
        if (v.column == QLatin1String(column))
            return v.value;
    return QStringLiteral("<absent>");
}
// The project is bound as the single parameter. A Null becomes empty text, which is why some
// queries wrap a column in Coalesce.
QStringList rows(GeoProject& g, const char* sql) {
    QStringList r;
    QSqlQuery q = g.m.run(sql, {g.project});
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        r << cells.join(QLatin1Char('|'));
    }
    return r;
}
// Grants the import right itself, so callers need no setup. A failed assertion only leaves this
// helper, and the calling test continues with its own checks.
void import(GeoProject& g, const char* name) {
    DM1->LoginRights.insert(41);
    ASSERT_TRUE(GeoFileCommands::Import(g.dm3, g.calc, parse(name), nullptr));
}
} // namespace

TEST(InventGradSurvey, KindsCellsAndFixtures) {
    using K = InventGradSurvey::Kind;
    // Letter case and trailing blanks do not matter, and a bare "r02" without a dot is recognised
    // as well. Anything else is None.
    const std::pair<const char*, K> kinds[] = {{"A.R02", K::R02},  {"a.r03 ", K::R03}, {"x.R07", K::R07},
                                               {"b.u02", K::U02},  {"c.U03", K::U03},  {"d.u05", K::U05},
                                               {"e.txt", K::None}, {"r02", K::R02},    {"", K::None}};
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(InventGradSurvey::KindOfFile(QString::fromLatin1(name)), kind) << name;
    // Cells are separated by the broken bar U+00A6 in the decoded text, not by the box-drawing
    // character of the raw report.
    const QString bar(QChar(0x00A6));
    // The text before the first bar is a cell, here empty, while the text after the last bar is
    // dropped. Numbers starting with a point gain a zero: .5 becomes 0.5 and -.25 becomes -0.25.
    EXPECT_EQ(InventGradSurvey::Cells(bar + u(" .5 ") + bar + u("-.25") + bar + u(" tail")),
              (QStringList{QString(), u("0.5"), u("-0.25")}));
    EXPECT_TRUE(InventGradSurvey::Cells(u("no bars")).isEmpty());
    for (const char* f : {"points.r02", "course.r03", "net.r07", "heights.u02", "line.u03", "adjust.u05"}) {
        const QByteArray bytes = fixture(f);
        ASSERT_FALSE(bytes.isEmpty()) << f;
        // These two bytes begin box-drawing characters in UTF-8, while 0xB3 is the vertical line
        // in CP866. A fixture re-saved by an editor in UTF-8 is caught here.
        EXPECT_FALSE(bytes.contains("\xE2\x94")) << f << " is not UTF-8 but CP866";
        EXPECT_TRUE(bytes.contains('\xB3')) << f << " draws its table in CP866";
    }
}

TEST(InventGradSurvey, ReportsAsRowOperations) {
    using Op = GeoFileRows::Op;
    using T = GeoFileRows::Table;
    const GeoFileRows::Parsed r02 = parse("points.r02");
    ASSERT_EQ(r02.ops.size(), 2);
    EXPECT_EQ(valueOf(r02.ops[0].values, "NPoint").toString(), u("Р1"));
    EXPECT_EQ(valueOf(r02.ops[0].values, "NSubPoint").toString(), u("Р2"));
    EXPECT_EQ(valueOf(r02.ops[0].values, "X").toDouble(), 5000.0);
    EXPECT_EQ(valueOf(r02.ops[0].values, "Dcutm").toInt(), 30);
    EXPECT_EQ(valueOf(r02.ops[1].values, "Dcut").toString(), u("<absent>"));

    const GeoFileRows::Parsed r03 = parse("course.r03");
    // Four rows are added and three are edited: a point is appended first, and its measurements
    // arrive as an EditLast on that same row.
    ASSERT_EQ(r03.ops.size(), 7);
    EXPECT_EQ(valueOf(r03.ops[0].values, "Move").toInt(), 0) << "before the first traverse line";
    EXPECT_EQ(valueOf(r03.ops[1].values, "Move").toInt(), 1);
    EXPECT_EQ(valueOf(r03.ops[1].values, "SortNumber").toInt(), 1);
    EXPECT_EQ(r03.ops[2].kind, Op::Kind::EditLast);
    EXPECT_EQ(valueOf(r03.ops[2].values, "L").toDouble(), 120.5);
    EXPECT_EQ(valueOf(r03.ops[3].values, "SortNumber").toInt(), 2);
    EXPECT_NEAR(valueOf(r03.ops[3].values, "Lcutc").toDouble(), 30.0, 1e-6);
    EXPECT_EQ(r03.ops[4].kind, Op::Kind::EditLast) << "a row both appends and measures";
    EXPECT_EQ(valueOf(r03.ops[5].values, "Move").toInt(), 2);
    // Sort numbers restart with each traverse: 1 and 2 in the first, then 1 again in the second.
    EXPECT_EQ(valueOf(r03.ops[5].values, "SortNumber").toInt(), 1);
    EXPECT_EQ(valueOf(r03.ops[6].values, "L").toDouble(), 0.75);

    const GeoFileRows::Parsed r07 = parse("net.r07");
    std::vector<std::pair<QString, double>> moves;
    // Compares the first value of each Move operation, so the report must give one operation per
    // figure, in the order listed below.
    for (const Op& op : r07.ops)
        if (op.table == T::Move)
            moves.emplace_back(op.values[0].column, op.values[0].value.toDouble());
    const std::vector<std::pair<QString, double>> expected = {
        {u("DifAngular"), 0.05},  {u("NormDifAngular"), 0.025}, {u("DifX"), -0.012},      {u("DifY"), 0.02},
        {u("LenCourse"), 1250.5}, {u("LenDif"), 0.023},         {u("DifRelative"), 54000}};
    ASSERT_EQ(moves.size(), expected.size());
    for (size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].first, expected[i].first);
        EXPECT_NEAR(moves[i].second, expected[i].second, 1e-12) << expected[i].first.toStdString();
    }
    EXPECT_EQ(valueOf(r07.ops[0].values, "ColInitPt").toInt(), 4);
    EXPECT_EQ(valueOf(r07.ops[2].values, "ColCourse").toInt(), 2);
    QVector<Op> stations;
    for (const Op& op : r07.ops)
        if (op.table == T::Station)
            stations << op;
    ASSERT_EQ(stations.size(), 5);
    EXPECT_NEAR(valueOf(stations[0].values, "EdLcut").toDouble(), 5, 1e-9) << "seconds";
    EXPECT_EQ(valueOf(stations[0].values, "X").toDouble(), 5000.0);
    EXPECT_NEAR(valueOf(stations[1].values, "EdL").toDouble(), 1.2, 1e-12);
    EXPECT_NEAR(valueOf(stations[2].values, "EdLcut").toDouble(), -3, 1e-9);
    // The fifth operation adds no station but completes the one before it.
    EXPECT_EQ(stations[4].kind, Op::Kind::EditLast);
    EXPECT_EQ(valueOf(stations[4].values, "Dcut").toDouble(), 50.0);

    const GeoFileRows::Parsed u02 = parse("heights.u02");
    ASSERT_EQ(u02.ops.size(), 2) << "a row of five cells is no height";
    // Levelling heights look up an existing point and change it, so this report relies on the
    // points being in the project already.
    EXPECT_EQ(u02.ops[0].kind, Op::Kind::FindEdit);

    const GeoFileRows::Parsed u05 = parse("adjust.u05");
    // The loop does not stop at a match, so this ends on the last EditLast. It points into
    // u05.ops, which must stay alive and unchanged while it is used.
    const Op* diff = nullptr;
    for (const Op& op : u05.ops)
        if (op.kind == Op::Kind::EditLast)
            diff = &op;
    ASSERT_NE(diff, nullptr);
    EXPECT_EQ(valueOf(diff->values, "Support").toInt(), 3);
    EXPECT_NEAR(valueOf(diff->values, "Exces").toDouble(), 1250, 1e-9);
    EXPECT_NEAR(valueOf(diff->values, "Correction").toDouble(), -2, 1e-9);

    // The bytes are a valid report, but with kind None nothing is read from them.
    EXPECT_TRUE(InventGradSurvey::Parse(fixture("points.r02"), InventGradSurvey::Kind::None).ops.isEmpty());
}

VLM_BOTH_BACKENDS(InventGradSurvey, FixedPointsAndHeights, DbKind kind) {
    GeoProject g(kind);
    import(g, "points.r02");
    const QStringList before =
        rows(g, "Select NPoint, X, Y From Geostation Where ID_Geodetic = ? Order By NPoint");
    EXPECT_EQ(before, (QStringList{u("Р1|5000|3000"), u("Р2|5100.5|3100.25")}));
    import(g, "heights.u02");
    // Р1 receives its height and Р2, which the report gives none, shows 0 through Coalesce. There
    // are still two rows, so no point was added.
    EXPECT_EQ(rows(g, "Select NPoint, Coalesce(Z, 0) From Geostation Where ID_Geodetic = ? Order By NPoint"),
              (QStringList{u("Р1|101.25"), u("Р2|0")}));
}

VLM_BOTH_BACKENDS(InventGradSurvey, TraversesAndTheirResults, DbKind kind) {
    GeoProject g(kind);
    import(g, "course.r03");
    // The point ahead of the first traverse line lands in traverse 0 and has no length, which
    // Coalesce shows as 0.
    EXPECT_EQ(rows(g, "Select Move, SortNumber, NPoint, Coalesce(L, 0) From Geoproject Where ID_Geodetic = ? "
                      "Order By Move, "
                      "SortNumber"),
              (QStringList{u("0|1|Т0|0"), u("1|1|Р1|120.5"), u("1|2|Т2|99.25"), u("2|1|Т2|0.75")}));
    import(g, "net.r07");
    // The results are looked up by type 0 and number 1, a traverse that course.r03 brought in, so
    // the two imports cannot change places.
    EXPECT_NEAR(g.moveValue(0, 1, "DifAngular").toDouble(), 0.05, 1e-12);
    EXPECT_NEAR(g.moveValue(0, 1, "DifRelative").toDouble(), 54000, 1e-9);
    // The counts describe the whole network and go to the project's own Geodetic row, not to a
    // traverse.
    EXPECT_EQ(g.m.value("Select ColNodalPt From Geodetic Where ID_Geodetic = ?", {g.project}).toInt(), 1);
}

VLM_BOTH_BACKENDS(InventGradSurvey, LevellingLineRowsChangedNotDoubled, DbKind kind) {
    GeoProject g(kind);
    import(g, "line.u03");
    // One row for each point, already holding its height difference; a second row for a point
    // would make the list longer.
    EXPECT_EQ(rows(g, "Select Move, NPoint, Exces From Geoheight Where ID_Geoproject = ? Order By NPoint"),
              (QStringList{u("1|Н1|1250"), u("1|Н2|-500")}));
    // Type 2 is a levelling line, and its Geomove record is there after the import although the
    // test never inserted it.
    EXPECT_EQ(g.moveValue(2, 1, "Number").toInt(), 1);
}
