/*
 * Tests how a point is matched to the cadastral blocks around it and how the next parcel number in
 * a block is found. The first tests need no database: one asks a hand-made outline whether it
 * holds a point, the other steps a number string. The database tests store blocks and parcels
 * through the fixture, then query by position or by number prefix. The last holds a prefix lock on
 * one PostgreSQL connection and probes it from a second one.
 */
#include "GeometryDbFixture.h"

#include "geometry/CadastralBlocks.h"
#include "platform/sql/Transaction.h"

using namespace Geometry;

namespace {
constexpr double X0 = 5400000, Y0 = 1300000;

// An L-shaped block in blob coordinates (easting, northing): 100 x 100 with
// the north-east quarter cut away.
PolygonShape lBlock() {
    // Each point is (easting, northing), the reverse of the north, east order that
    // BlockContainsPoint takes. The last point repeats the first, so the ring has seven points.
    PolygonShape s;
    s.Points = {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}, {0, 0}};
    s.XMin = s.YMin = 0;
    s.XMax = s.YMax = 100;
    return s;
}
} // namespace

TEST(CadastralBlocks, RayTestOffTheEdges) {
    const PrecisionSettings s;
    struct Case {
        double north, east;
        bool inside;
    } cases[] = {
        {25, 25, true},  {75, 25, true},   {25, 75, true},   {75, 75, false}, // the cut-away quarter
        {-5, 25, false}, {25, 150, false}, {60, -10, false}, {99, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlockContainsPoint(lBlock(), c.north, c.east, s), c.inside) << c.north << " " << c.east;

    // A second part, a ring of its own further east.
    PolygonShape two = lBlock();
    // Parts holds the index of each ring's first point: the L takes 0 to 6, so the added ring
    // starts at 7.
    two.Parts = {0, 7};
    for (ShpPoint p : std::vector<ShpPoint>{{200, 0}, {300, 0}, {300, 100}, {200, 100}, {200, 0}})
        two.Points.push_back(p);
    // The extent has to cover both rings; YMax is already 100.
    two.XMax = 300;
    EXPECT_TRUE(BlockContainsPoint(two, 50, 250, s));
    // East 150 is inside the common extent but in the gap between the rings, which end at 100 and
    // start at 200.
    EXPECT_FALSE(BlockContainsPoint(two, 50, 150, s));
    EXPECT_TRUE(BlockContainsPoint(two, 25, 25, s));
}

TEST(CadastralBlocks, NextNumber) {
    // The last group keeps its four digits (0099 gives 0100), outer spaces are dropped, and 9999
    // has no successor.
    struct Case {
        const char* last;
        std::optional<QString> next;
    } cases[] = {
        {"1234567890:01:001:0007", "1234567890:01:001:0008"},
        {" 1234567890:01:002:0099 ", "1234567890:01:002:0100"},
        {"1234567890:01:001:9998", "1234567890:01:001:9999"},
        {"1234567890:01:001:9999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextCadastralNumber(c.last), c.next) << c.last;
}

namespace {
int addBlock(GeoDb& t, const QString& ikn, double x, double y, double side) {
    const int block = t.parcel({.IKN = ikn, .Address = "Кадастровый блок " + ikn, .ID_Type = 0});
    t.points(VertexTable::Parcel(), t.addContour(block), SquareRing(x, y, side, true, 1));
    // The tests call BuildObjectShape for parcels only; a block gets no more than this call before
    // it is searched for.
    Db::RecalcContours(t.conn, block, t.settings);
    return block;
}
} // namespace

VLM_BOTH_BACKENDS(CadastralBlocks, BlocksHoldingThePoint, GeoDb& t) {
    const PrecisionSettings& s = t.settings.Precision;
    addBlock(t, "1234567890:01:001", X0, Y0, 1000);
    addBlock(t, "1234567890:01:002", X0 + 500, Y0, 1000); // overlaps the first's northern half
    const int broken = addBlock(t, "1234567890:01:003", X0 + 3000, Y0, 1000);
    const int parcel = t.parcel({});
    t.points(VertexTable::Parcel(), t.addContour(parcel), SquareRing(X0 + 100, Y0 + 100, 10, true, 1));
    Db::BuildObjectShape(t.conn, parcel, t.settings);

    // North X0 + 105 is short of the second block, which starts at X0 + 500. The parcel's own
    // square holds the point too but isn't listed.
    EXPECT_EQ(Db::BlocksContaining(t.conn, parcel, X0 + 105, Y0 + 105, s), QStringList{"1234567890:01:001"});
    const int both = t.parcel({});
    t.points(VertexTable::Parcel(), t.addContour(both), SquareRing(X0 + 700, Y0 + 100, 10, true, 1));
    Db::BuildObjectShape(t.conn, both, t.settings);
    EXPECT_EQ(Db::BlocksContaining(t.conn, both, X0 + 705, Y0 + 105, s),
              (QStringList{"1234567890:01:001", "1234567890:01:002"}));
    EXPECT_TRUE(Db::BlocksContaining(t.conn, parcel, X0 - 50, Y0 + 105, s).isEmpty());

    // A blob one byte off is passed over.
    const int far = t.parcel({});
    t.points(VertexTable::Parcel(), t.addContour(far), SquareRing(X0 + 3100, Y0 + 100, 10, true, 1));
    Db::BuildObjectShape(t.conn, far, t.settings);
    // Found while its row is intact, so the empty result below can only come from the update.
    EXPECT_EQ(Db::BlocksContaining(t.conn, far, X0 + 3105, Y0 + 105, s), QStringList{"1234567890:01:003"});
    t.exec("UPDATE ObjShp SET ObjPoints = ObjPoints + 1 WHERE ID_Object = ?", {broken});
    EXPECT_TRUE(Db::BlocksContaining(t.conn, far, X0 + 3105, Y0 + 105, s).isEmpty());
}

VLM_BOTH_BACKENDS(CadastralBlocks, NumbersUnderAPrefixAreBoundAndEscaped, GeoDb& t) {
    const int current = t.parcel({});
    for (const char* ikn : {"1234567890:01:001:0007", "1234567890:01:001:0003", "1234567890:01:002:0009",
                            "1234567890:01:0011:0001"})
        t.parcel({.IKN = ikn, .Address = "вул. Лісова", .ID_Type = {}});
    // The highest parcel number belongs to the current parcel, which must not count itself:
    // LastIkn stays at 0007.
    t.exec("UPDATE Object SET IKN = '1234567890:01:001:0099' WHERE ID_Object = ?", {current});
    // The block itself is not a parcel of the block.
    t.parcel({.IKN = "1234567890:01:001:9000", .Address = "Кадастровый блок 1", .ID_Type = {}});
    // The block's row has the same empty ID_Type as the counted parcels, so its address is what
    // sets it apart.
    const Db::NumbersUnder block = Db::NumbersUnderPrefix(t.conn, "1234567890:01:001", current);
    EXPECT_EQ(block.Count, 3);
    EXPECT_EQ(block.LastIkn, "1234567890:01:001:0007"); // ":" after "1"
    const Db::NumbersUnder exact = Db::NumbersUnderPrefix(t.conn, "1234567890:01:001:", current);
    // The trailing colon leaves out 0011:0001, which the shorter prefix also matched.
    EXPECT_EQ(exact.Count, 2);
    EXPECT_EQ(exact.LastIkn, "1234567890:01:001:0007");
    // "_" and "%" are characters of the prefix, not patterns.
    EXPECT_EQ(Db::NumbersUnderPrefix(t.conn, "1234567890_01", current).Count, 0);
    EXPECT_EQ(Db::NumbersUnderPrefix(t.conn, "%", current).Count, 0);
    EXPECT_EQ(Db::NumbersUnderPrefix(t.conn, "1234567890:01:002", current).LastIkn, "1234567890:01:002:0009");
}

// A second workstation numbering under the same prefix waits for the first.
TEST(PgCadastralBlocks, PrefixLockHeldUntilTheTransactionEnds) {
    VLM_REQUIRE_PG();
    auto t = GeoDb::postgres();
    // It must be a separate session: PostgreSQL grants an advisory lock again to the session that
    // already holds it.
    std::unique_ptr<DbConnection> other = t->another();
    const auto tryLock = [&](const QString& prefix) {
        // The try variant returns false at once instead of waiting. The key must be built just as
        // LockCadastralPrefix builds it, or the probe would miss the lock.
        return TestDb::runAll(*other, "SELECT pg_try_advisory_xact_lock(hashtext(?))", {"IKN:" + prefix})
            .value(0)
            .toBool();
    };
    {
        Transaction transaction(t->conn);
        Db::LockCadastralPrefix(t->conn, "1234567890:01:001");
        EXPECT_FALSE(tryLock("1234567890:01:001"));
        EXPECT_TRUE(tryLock("1234567890:01:002"));
        transaction.commit();
    }
    EXPECT_TRUE(tryLock("1234567890:01:001"));
}
