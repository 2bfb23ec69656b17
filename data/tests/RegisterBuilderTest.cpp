// The tests' register builder: points numbered as the working tables number
// them, a contour's number the next of its parcel, and every build whole or
// not at all.
#include "testsupport/RegisterBuilder.h"
#include "data/tests/WholeSchema.h"
#include "platform/VlmError.h"
#include "testsupport/TestDb.h"

#include <gtest/gtest.h>

namespace {
std::vector<double> numbers(const std::vector<RowPoint>& points) {
    std::vector<double> r;
    for (const RowPoint& p : points)
        r.push_back(p.Number);
    return r;
}

// The register's whole schema on the shared two-back-end fixture.
struct BuilderDb : TestDb {
    static std::unique_ptr<BuilderDb> open(DbKind kind) {
        std::unique_ptr<BuilderDb> t(new BuilderDb);
        WholeSchema::start(*t, kind);
        return t;
    }

private:
    BuilderDb() = default;
};
} // namespace

#define BUILDER_DB_TEST(Name)                                                                                \
    static void Builder_##Name##_body(BuilderDb& t);                                                         \
    TEST(DbRegisterBuilder, Name) {                                                                          \
        Builder_##Name##_body(*BuilderDb::open(DbKind::SQLite));                                             \
    }                                                                                                        \
    TEST(PgRegisterBuilder, Name) {                                                                          \
        VLM_REQUIRE_PG();                                                                                    \
        Builder_##Name##_body(*BuilderDb::open(DbKind::PostgreSQL));                                         \
    }                                                                                                        \
    static void Builder_##Name##_body(BuilderDb& t)

TEST(RegisterBuilder, NumbersPointsAsTheWorkingTablesDo) {
    const struct {
        const char* what;
        QList<QPointF> places;
        double first;
        std::vector<double> expected;
    } cases[] = {
        {"open ring", {{0, 0}, {0, 1}, {1, 1}}, 1, {1, 2, 3}},
        {"closed ring", {{0, 0}, {0, 1}, {1, 1}, {0, 0}}, 1, {1, 2, 3, 1}},
        {"from another first number", {{0, 0}, {0, 1}, {1, 1}, {0, 0}}, 7, {7, 8, 9, 7}},
        {"a second ring after a closed one",
         {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {5, 5}, {5, 6}, {6, 6}, {5, 5}},
         1,
         {1, 2, 3, 1, 4, 5, 6, 4}},
        {"the first place again only closes after it", {{0, 0}, {0, 0}, {1, 1}}, 1, {1, 1, 2}},
        {"no places", {}, 1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers(NumberedPoints(c.places, c.first)), c.expected) << c.what;

    const std::vector<RowPoint> ring = SquareRing(10, 20, 5, false, 3);
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_EQ(numbers(ring), (std::vector<double>{3, 4, 5, 6, 3}));
    EXPECT_EQ(ring[1].X, 10);
    EXPECT_EQ(ring[1].Y, 25);
}

BUILDER_DB_TEST(ContourTakesTheNextNumberOfItsParcel) {
    RegisterBuilder b(t.conn);
    const int parcel = b.parcel({});
    const int other = b.parcel({.IKN = "2"});
    b.contour({.ID_Object = other, .Number = 5});
    const int first = b.contour({.ID_Object = parcel});
    const int second = b.contour({.ID_Object = parcel}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}});
    EXPECT_EQ(t.value("Select Number From Polygon Where ID_Polygon = ?", {first}).toInt(), 1);
    EXPECT_EQ(t.value("Select Number From Polygon Where ID_Polygon = ?", {second}).toInt(), 2);
    EXPECT_EQ(t.column("Select Number From Point Where ID_Polygon = ? Order By SortNumber", {second}),
              (QVariantList{1.0, 2.0, 3.0, 1.0}));
    // Places typed without a height leave it empty.
    EXPECT_EQ(t.count("Point", "ID_Polygon = ? And Z Is Null", {second}), 4);
    EXPECT_EQ(t.value("Select Address From Object Where ID_Object = ?", {parcel}).toString(),
              QStringLiteral("вул. Садова, 1"));
}

BUILDER_DB_TEST(FailedBuildLeavesNothing) {
    RegisterBuilder b(t.conn);
    const int parcel = b.parcel({});
    t.failOn("Point", "INSERT", "NEW.SortNumber = 3");
    EXPECT_THROW(b.contour({.ID_Object = parcel}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}}), VlmError);
    EXPECT_EQ(t.count("Polygon"), 0);
    EXPECT_EQ(t.count("Point"), 0);
    t.stopFailing("Point", "INSERT");
    const int holder = b.holder({.ID_Object = parcel,
                                 .NameUser = "Петренко",
                                 .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    b.card({.Reg_Number = "К-1", .ID_User = holder, .ID_Object = parcel});
    EXPECT_EQ(t.count("RegCardLnk", "ID_User = ?", {holder}), 1);
}
