/*
 * Exercises the editing operations behind a grid of points: copying rows as text, parsing text
 * into groups, choosing sort positions, colouring rows, splitting rings and recognising clipboard
 * keys. The plain tests call these functions on values in memory. The database tests build a
 * parcel with contours, act through the Db functions and then read the tables back by SQL. Text is
 * the link between copying and pasting: CopyPoints and CutPoints produce it, ParsePointLines turns
 * it into groups, and PastePoints writes those groups as rows.
 */
#include "GeometryDbFixture.h"

#include "geometry/PointGrid.h"

using namespace Geometry;
using Geometry::Db::PointTable;

TEST(PointGrid, CopiedTextBeginsWithLineEndAndHasNoneAtItsEnd) {
    const PrecisionSettings s;
    EXPECT_EQ(PointLinesText({}, s), QString());
    const QString text = PointLinesText({{1.7, "A", 10, 20, 0}, {2, "", 11, 21, 1}}, s);
    // This has to be an ASSERT, because mid(2) below cuts off exactly these two characters.
    ASSERT_TRUE(text.startsWith("\r\n"));
    EXPECT_FALSE(text.endsWith("\n"));
    // With the leading line end left in place, split would return an empty first element and three
    // lines instead of two.
    const QStringList lines = text.mid(2).split("\r\n");
    ASSERT_EQ(lines.size(), 2);
    // The number's integer part, the name as the code word.
    EXPECT_TRUE(lines[0].startsWith("00001")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("   A")) << lines[0].toStdString();
    // What is copied pastes back.
    const std::vector<PastedGroup> back = ParsePointLines(text);
    // The leading line end must not open a group of its own, so both rows land in one group.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0][0].Number, 1);
    EXPECT_EQ(back[0][0].Name, "A");
    // The second row was copied without a name, and its X and H must still be read from their own
    // places.
    EXPECT_EQ(back[0][1].X, 11);
    EXPECT_EQ(back[0][1].H, 1);
}

TEST(PointGrid, PastedLinesAndGroups) {
    // CR LF or a lone LF; blank lines end a group; lines are trimmed.
    const std::vector<PastedGroup> g =
        ParsePointLines("\r\n1 10 20\r\n2 11 21\n   \n  12 5000.5 6000,25\n\n\n7\t1\t2\t3\tname x\tcode");
    // The line of three spaces counts as blank and ends the first group. The two blank lines
    // before row 7 end one group and add no empty one.
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].size(), 2u);
    ASSERT_EQ(g[1].size(), 1u);
    EXPECT_EQ(g[1][0].Number, 12);
    // Point and comma both serve as the decimal sign: 5000.5 and 6000,25 stand in the same line.
    EXPECT_DOUBLE_EQ(g[1][0].X, 5000.5);
    EXPECT_DOUBLE_EQ(g[1][0].Y, 6000.25);
    // A line may stop after Y; the height is then 0 and the name empty.
    EXPECT_EQ(g[1][0].H, 0);
    EXPECT_EQ(g[1][0].Name, QString());
    EXPECT_EQ(g[2][0].H, 3);
    // A space separates words just as a tab does, so the name ends at "name", and neither x nor
    // code is joined to it.
    EXPECT_EQ(g[2][0].Name, "name");
    EXPECT_TRUE(ParsePointLines("  \r\n\r\n").empty());
    // A closing point takes the first number only when it lies on the first point.
    const std::vector<PastedGroup> closing =
        ParsePointLines("5 0 0\n6 1 0\n7 1 1\n9 0 0\n\n5 0 0\n6 1 0\n8 2 2");
    // In the first group 9 lies on (0, 0) like point 5 and is renumbered 5. In the second, 8 lies
    // at (2, 2) and keeps its number.
    EXPECT_EQ(closing[0].back().Number, 5);
    EXPECT_EQ(closing[1].back().Number, 8);
}

// Pasted rows step by 0.01 from the current row as long as the last one stays below the next row.
// Otherwise the gap is divided into count + 1 equal parts: from 7 to 7.03 with three rows the step
// is 0.03 / 4 = 0.0075.
TEST(PointGrid, PasteSortPositions) {
    struct Case {
        double current;
        // No value means that no row follows the current one, so nothing limits the steps.
        std::optional<double> next;
        size_t count;
        std::vector<double> expected;
    } cases[] = {
        {7, 8, 4, {7.01, 7.02, 7.03, 7.04}},
        {7, std::nullopt, 3, {7.01, 7.02, 7.03}},
        {7, 7.03, 3, {7.0075, 7.015, 7.0225}}, // 7.03 is not below the next row: spread
        {0, std::nullopt, 1, {0.01}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = PasteSortNumbers(c.current, c.next, c.count);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << c.current << " " << i;
    }
    // A long group stays below the next row.
    const std::vector<double> many = PasteSortNumbers(7, 8, 150);
    EXPECT_LT(many.back(), 8);
    EXPECT_GT(many.front(), 7);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));
}

// The cases pin the tolerance: a difference of 0.15 leaves the row uncoloured, while 0.16 colours
// it whichever length is greater. Without an old length the new one is judged by itself, so 0.2 is
// red. With the flag Y equal lengths give green and differing ones blue.
TEST(PointGrid, RowColours) {
    struct Case {
        std::optional<double> oldLine, lenLine;
        const char* flag;
        PointRowColor expected;
    } cases[] = {
        {std::nullopt, 0.2, "", PointRowColor::Red},
        {std::nullopt, 0.15, "", PointRowColor::Default},
        {10, 10, "Y", PointRowColor::Green},
        {10, 10.16, "Y", PointRowColor::Blue},
        {10.16, 10, "", PointRowColor::Red},
        {std::nullopt, std::nullopt, "N", PointRowColor::Default},
    };
    // The failure message shows -1 for a missing length, which tells it apart from a length of 0.
    for (const Case& c : cases)
        EXPECT_EQ(PointRowColorOf(c.oldLine, c.lenLine, c.flag), c.expected) << c.lenLine.value_or(-1);
}

// A ring ends at the row that repeats the number of its first row, and the next row begins another
// ring. The closing row stays in its ring.
TEST(PointGrid, SplitIntoRings) {
    // X and Y are derived from the number, so rows that share a number also share their place, as
    // a true closing point does.
    const auto numbers = [](std::vector<double> n) {
        std::vector<GridPoint> r;
        for (double v : n)
            r.push_back({v, "", v, v * 2, 0});
        return r;
    };
    // Reduces rings to their point numbers, so that the expected results can be written as nested
    // lists.
    const auto shape = [](const std::vector<std::vector<GridPoint>>& rings) {
        std::vector<std::vector<double>> out;
        for (const auto& r : rings) {
            out.emplace_back();
            for (const GridPoint& p : r)
                out.back().push_back(p.Number);
        }
        return out;
    };
    using N = std::vector<std::vector<double>>;
    EXPECT_EQ(shape(SplitIntoRings(numbers({1, 2, 3, 1, 5, 6, 7, 5}))), (N{{1, 2, 3, 1}, {5, 6, 7, 5}}));
    EXPECT_EQ(shape(SplitIntoRings(numbers({1, 2, 3, 1}))), (N{{1, 2, 3, 1}}));
    // The 1 in the third row comes too early to close a ring. The last 1 closes it, and the six
    // rows remain one ring.
    EXPECT_EQ(shape(SplitIntoRings(numbers({1, 2, 1, 4, 5, 1}))), (N{{1, 2, 1, 4, 5, 1}}));
    EXPECT_TRUE(SplitIntoRings({}).empty());
}

namespace {
// Keys of the rows made for one test; keys[i] belongs to the i-th point handed to
// parcelWithPoints.
struct Contour {
    int parcel = 0;
    int polygon = 0;
    std::vector<int> keys;
};
// The order matters: the contour needs the parcel's key, and the points need the contour's.
Contour parcelWithPoints(GeoDb& t, const std::vector<GeoPoint>& points) {
    Contour c;
    c.parcel = t.parcel({});
    c.polygon = t.addContour(c.parcel);
    c.keys = t.points(VertexTable::Parcel(), c.polygon, points);
    return c;
}
// Reads an owner's points in grid order as {SortNumber, Number, X, Y, Z}; the tests index these
// columns by position. Table and column names cannot be bound as parameters, so they are put into
// the SQL text, while the key is bound.
std::vector<std::vector<double>> pointRows(GeoDb& t, const QString& table, const QString& owner, int key) {
    std::vector<std::vector<double>> out;
    QSqlQuery q =
        t.run(QStringLiteral("SELECT SortNumber, Number, X, Y, Z FROM %1 WHERE %2 = ? ORDER BY SortNumber")
                  .arg(table, owner),
              {key});
    while (q.next())
        out.push_back({q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                       q.value(3).toDouble(), q.value(4).toDouble()});
    return out;
}
} // namespace

VLM_BOTH_BACKENDS(PointGrid, CopyCutAndPasteAfterTheCurrentRow, GeoDb& t) {
    const PrecisionSettings& s = t.settings.Precision;
    const Contour c = parcelWithPoints(t, SquareRing(0, 0, 10, true, 1));
    EXPECT_EQ(Db::CopyPoints(t.conn, PointTable::Parcel, {}, s), QString());
    // Rows come in the table's order whatever the selection's order.
    const QString text =
        Db::CopyPoints(t.conn, PointTable::Parcel, {c.keys[3], c.keys[0], c.keys[1], c.keys[2]}, s);
    const std::vector<PastedGroup> groups = ParsePointLines(text);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 4u);
    // The key asked for first, keys[3], must come out last, at its place (0, 10).
    EXPECT_EQ(groups[0][3].X, 0);
    EXPECT_EQ(groups[0][3].Y, 10);

    // Into a second contour whose rows sit at 7 and 8: after 7.
    const int other = t.addContour(c.parcel);
    const std::vector<int> rows = t.points(VertexTable::Parcel(), other, {{1, 50, 50}, {2, 60, 60}});
    // Moves the rows from 1 and 2 to 7 and 8, leaving a gap of 1 for the paste.
    t.exec("UPDATE Point SET SortNumber = SortNumber + 6 WHERE ID_Polygon = ?", {other});
    const std::vector<PastedGroup> ring = ParsePointLines("1 0 0\r\n2 5 0\r\n3 5 5\r\n1 0 0");
    const int last = Db::PastePoints(t.conn, PointTable::Parcel, other, rows[0], ring, false);
    const auto after = pointRows(t, "Point", "ID_Polygon", other);
    ASSERT_EQ(after.size(), 6u);
    // The four pasted rows take 7.01 to 7.04, and the old row at 8 keeps its position.
    const double sorts[] = {7, 7.01, 7.02, 7.03, 7.04, 8};
    const double numbers[] = {1, 1, 2, 3, 1, 2};
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_DOUBLE_EQ(after[i][0], sorts[i]) << i;
        EXPECT_EQ(after[i][1], numbers[i]) << i;
    }
    // PastePoints returns the key of the last row it wrote, here the ring's closing point.
    EXPECT_EQ(t.value("SELECT SortNumber FROM Point WHERE ID_Point = ?", {last}).toDouble(), 7.04);

    // At the end: whole positions past the last row, both groups in order.
    Db::PastePoints(t.conn, PointTable::Parcel, other, 0, ParsePointLines("4 1 1\n\n5 2 2"), true);
    const auto end = pointRows(t, "Point", "ID_Polygon", other);
    ASSERT_EQ(end.size(), 8u);
    EXPECT_EQ(end[6][0], 9);
    EXPECT_EQ(end[7][0], 10);
    EXPECT_EQ(end[7][1], 5);

    // A cut removes the rows with their descriptions.
    t.exec("INSERT INTO Vector (ID_Point, Litera) VALUES (?, 'А')", {c.keys[1]});
    const QString cut = Db::CutPoints(t.conn, PointTable::Parcel, {c.keys[0], c.keys[1]}, s);
    EXPECT_EQ(ParsePointLines(cut)[0].size(), 2u);
    // The square has five rows with its closing point, and two of them were cut.
    EXPECT_EQ(t.count("Point", "ID_Polygon = ?", {c.polygon}), 3);
    EXPECT_EQ(t.count("Vector"), 0);
}

VLM_BOTH_BACKENDS(PointGrid, FailedPasteOrCutChangesNothing, GeoDb& t) {
    const PrecisionSettings& s = t.settings.Precision;
    const Contour c = parcelWithPoints(t, SquareRing(0, 0, 10, true, 1));
    t.exec("INSERT INTO Vector (ID_Point, Litera) VALUES (?, 'А')", {c.keys[0]});
    // Both tables are recorded, because a cut touches the descriptions as well as the points.
    const QString before = t.snapshot({"Point", "Vector"});
    // Fails on the third pasted row, so that the two rows before it have to be undone too.
    t.TestDb::failOn("Point", "INSERT", "NEW.Number = 3");
    EXPECT_THROW(Db::PastePoints(t.conn, PointTable::Parcel, c.polygon, 0,
                                 ParsePointLines("1 0 0\n2 1 1\n3 2 2"), true),
                 VlmError);
    EXPECT_EQ(t.snapshot({"Point", "Vector"}), before);
    // A word that is no number refuses the paste before anything is written.
    EXPECT_THROW(ParsePointLines("1 2,3,4 5"), VlmError);
    // The third key fails, so the cut must bring back the first two points and the description of
    // keys[0].
    t.TestDb::failOn("Point", "DELETE", QStringLiteral("OLD.ID_Point = %1").arg(c.keys[2]));
    EXPECT_THROW(Db::CutPoints(t.conn, PointTable::Parcel, {c.keys[0], c.keys[1], c.keys[2]}, s), VlmError);
    EXPECT_EQ(t.snapshot({"Point", "Vector"}), before);
}

VLM_BOTH_BACKENDS(PointGrid, MarksClosingAndFilling, GeoDb& t) {
    const Contour c = parcelWithPoints(t, SquareRing(0, 0, 10, true, 1));
    const int other = t.addContour(c.parcel);
    // The second square must stay unmarked, which shows that marking is limited to one contour.
    t.points(VertexTable::Parcel(), other, SquareRing(50, 50, 10, true, 1));
    // Mark all touches the current contour only.
    Db::MarkAllPoints(t.conn, PointTable::Parcel, c.polygon, true);
    EXPECT_EQ(t.count("Point", "Mark = 'э'"), 5);
    // An unmarked row holds NULL, not an empty string.
    EXPECT_EQ(t.count("Point", "ID_Polygon = ? AND Mark IS NULL", {other}), 5);
    Db::ToggleMark(t.conn, PointTable::Parcel, c.keys[0]);
    EXPECT_EQ(t.count("Point", "Mark = 'э'"), 4);
    Db::ToggleMark(t.conn, PointTable::Parcel, c.keys[0]);
    EXPECT_EQ(t.count("Point", "Mark = 'э'"), 5);
    Db::MarkAllPoints(t.conn, PointTable::Parcel, c.polygon, false);
    EXPECT_EQ(t.count("Point", "Mark IS NULL"), 10);

    // Closing with the current point copies it after the last row.
    const int closing = Db::CloseWithPoint(t.conn, PointTable::Parcel, c.polygon, c.keys[1]);
    // The rows stand at 1 to 5, so the copy gets 6. It keeps number 2 and the place (10, 0) of the
    // second row.
    EXPECT_EQ(t.row("SELECT SortNumber, Number, X, Y FROM Point WHERE ID_Point = ?", {closing}),
              (QVariantList{6.0, 2.0, 10.0, 0.0}));
    const int empty = t.addContour(c.parcel);
    // A contour without rows has nothing to copy: the result is key 0 and no row is added.
    EXPECT_EQ(Db::CloseWithPoint(t.conn, PointTable::Parcel, empty, 0), 0);
    EXPECT_EQ(t.count("Point", "ID_Polygon = ?", {empty}), 0);

    // Filling an empty plan point needs more than three rows and another row
    // of its number.
    const int land = t.plan({.ID_Object = c.parcel});
    std::vector<int> plan = t.points(VertexTable::Plan(), land, {{1, 5, 6, 7}, {2, 1, 1}, {1, 0, 0}});
    // Row 1 could supply the coordinates, but three rows are not more than the default limit of
    // three.
    EXPECT_FALSE(Db::FillEmptyPoint(t.conn, PointTable::Plan, land, plan[2]));
    // The fourth row lifts the count over the limit; its own number and place play no part in the
    // filling.
    plan.push_back(t.points(VertexTable::Plan(), land, {{3, 2, 2}})[0]);
    EXPECT_TRUE(Db::FillEmptyPoint(t.conn, PointTable::Plan, land, plan[2]));
    EXPECT_EQ(t.row("SELECT X, Y, Z FROM LandPoint WHERE ID_Point = ?", {plan[2]}),
              (QVariantList{5.0, 6.0, 7.0}));
    // The third row still holds 5, 6, 7 under the same number, yet it is not used as a source for
    // the first.
    t.exec("UPDATE LandPoint SET X = 0, Y = 0, Z = 0 WHERE ID_Point = ?", {plan[0]});
    EXPECT_FALSE(Db::FillEmptyPoint(t.conn, PointTable::Plan, land, plan[0])); // the first row is itself

    // The drawing editor's grid asks for more than two rows: three suffice there.
    const int three = t.addContour(c.parcel);
    const std::vector<int> p3 =
        t.points(VertexTable::Parcel(), three, {{7, 1, 2, 3}, {8, 4, 5, 0}, {7, 0, 0, 0}});
    EXPECT_FALSE(Db::FillEmptyPoint(t.conn, PointTable::Parcel, three, p3[2]));
    // The last argument is the limit that the row count must exceed: 3 > 2 holds, while the
    // default refused the same rows above.
    EXPECT_TRUE(Db::FillEmptyPoint(t.conn, PointTable::Parcel, three, p3[2], 2));
    EXPECT_EQ(t.row("SELECT X, Y, Z FROM Point WHERE ID_Point = ?", {p3[2]}), (QVariantList{1.0, 2.0, 3.0}));
}

// Ctrl with the Latin letter or the Cyrillic one on the same key.
TEST(PointGrid, ClipboardKeysInEitherLayout) {
    using K = GridClipboardKey;
    const struct {
        int key;
        bool ctrl;
        K expected;
    } cases[] = {
        {Qt::Key_C, true, K::Copy},        {0x0421, true, K::Copy},     {0x0441, true, K::Copy},
        {Qt::Key_X, true, K::Cut},         {0x0427, true, K::Cut},      {0x0447, true, K::Cut},
        {Qt::Key_V, true, K::Paste},       {0x041C, true, K::Paste},    {0x043C, true, K::Paste},
        {Qt::Key_Delete, true, K::Delete}, {Qt::Key_C, false, K::None}, {Qt::Key_Delete, false, K::None},
        {Qt::Key_B, true, K::None},        {0x0410, true, K::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipboardKeyOf(c.key, c.ctrl), c.expected) << std::hex << c.key << ' ' << c.ctrl;
}

VLM_BOTH_BACKENDS(PointGrid, SoilGroupSplitDeletionAndPlanPurpose, GeoDb& t) {
    const int parcel = t.parcel({});
    // Eight points form two rings, closed by the repeated numbers 1 and 5.
    const int group =
        t.soil({.ID_Object = parcel, .Name = "53г", .Number = 1, .ID_TypeLand = 13, .Agro = 40, .Kof = 0.8},
               {{1, 0, 0}, {2, 1, 0}, {3, 1, 1}, {1, 0, 0}, {5, 5, 5}, {6, 6, 5}, {7, 6, 6}, {5, 5, 5}});
    const std::vector<int> made = Db::SplitSoilGroup(t.conn, group);
    ASSERT_EQ(made.size(), 2u);
    // Splitting adds a group per ring and leaves the source group with its eight points.
    EXPECT_EQ(t.count("GroundPoint", "ID_Ground = ?", {group}), 8);
    for (int key : made) {
        EXPECT_EQ(t.row("SELECT Name, Kof, Agro, ID_TypeLand FROM Ground WHERE ID_Ground = ?", {key}),
                  (QVariantList{"53г", 0.8, 40.0, 13}));
        EXPECT_EQ(t.count("GroundPoint", "ID_Ground = ?", {key}), 4);
    }
    // The second new group holds the second ring, from its opening 5 to its closing 5.
    const auto second = pointRows(t, "GroundPoint", "ID_Ground", made[1]);
    EXPECT_EQ(second.front()[1], 5);
    EXPECT_EQ(second.back()[1], 5);
    // The source group has number 1, so the two new groups continue with 2 and 3.
    EXPECT_EQ(t.value("SELECT MAX(Number) FROM Ground").toInt(), 3);

    const int otherParcel = t.parcel({});
    // A group of another parcel, which the deletion must leave in place together with its point.
    t.soil({.ID_Object = otherParcel}, {{1, 0, 0}});
    Db::DeleteAllSoilGroups(t.conn, parcel);
    EXPECT_EQ(t.count("Ground"), 1);
    EXPECT_EQ(t.count("GroundPoint"), 1);

    const int use = t.insert("TypeUses", {"Name"},
                             {"Для ведення товарного сільськогосподарського виробництва"}, "ID_TypeUses");
    t.plan({.ID_Object = parcel});
    t.plan({.ID_Object = parcel});
    t.plan({.ID_Object = otherParcel});
    Db::SetPlanPurpose(t.conn, parcel, use);
    // Two of the three plans belong to the parcel; the third one must not receive the purpose.
    EXPECT_EQ(t.count("Land", "ID_TypeUses = ?", {use}), 2);
}
