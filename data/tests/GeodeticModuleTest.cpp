// The geodetic data module's handlers: defaults, numbering, angle forms,
// known points, cascades and the recomputation hooks.
#include "data/Data3.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "data/tests/ModulesFixture.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetRegistry.h"

#include <QDate>
#include <QSqlQuery>

namespace {

// Runs the geodetic data module against a real database and checks what its dataset handlers do to
// rows as they are appended, posted and deleted. Geo starts the modules, publishes its TDM3
// through the global DM3 and offers short ways to set fields, add a project or fixed point and
// query the tables by SQL. A test first makes a project, because stations, pickets and levelling
// rows hang on the current one. It then drives a dataset through append or edit, set and post, and
// reads the outcome from the dataset, or from the table where the stored value matters.
struct Geo {
    // Declared before dm3, so the modules and their connection are built first and are destroyed
    // last, after the data module that works on them.
    Modules m;
    TDM3 dm3;
    explicit Geo(DbKind kind) : m(kind) {
        m.startWorking();
        // The global is set before Create(), so whatever Create() reaches through DM3 finds this
        // object.
        DM3 = &dm3;
        dm3.Create();
    }
    // The destructor body runs before the members are destroyed, so DM3 no longer points at dm3
    // while dm3 is being torn down.
    ~Geo() { DM3 = nullptr; }

    static void set(Dataset* ds, const char* field, const QVariant& v) {
        ds->fieldByName(QString::fromLatin1(field)).setValue(v);
    }
    static QVariant get(Dataset* ds, const char* field) {
        return ds->fieldByName(QString::fromLatin1(field)).Value();
    }
    // Posts a project and leaves it as the current row, which makes it the owner of the rows added
    // next; the id is read after the post from that row. Degree 0 means angles are typed as
    // degrees, minutes and seconds, 1 means they are typed as decimal degrees.
    int project(const QString& name = QStringLiteral("Зйомка"), int degree = 0) {
        dm3.TGeodetic->append();
        set(dm3.TGeodetic, "Name", name);
        set(dm3.TGeodetic, "Degree", degree);
        dm3.TGeodetic->post();
        return dm3.TGeodetic->fieldByName(QStringLiteral("ID_Geodetic")).AsInteger();
    }
    // Adds a fixed point to the current project. NSubPoint, the point it is oriented to, stays
    // untouched when sub is empty, so the post has no direction to work out.
    void fixed(const QString& name, double x, double y, double z = 0, const QString& sub = QString()) {
        dm3.TGeoStation->append();
        set(dm3.TGeoStation, "NPoint", name);
        set(dm3.TGeoStation, "X", x);
        set(dm3.TGeoStation, "Y", y);
        set(dm3.TGeoStation, "Z", z);
        if (!sub.isEmpty())
            set(dm3.TGeoStation, "NSubPoint", sub);
        dm3.TGeoStation->post();
    }
    // Reads the table by SQL, past the datasets, so a test sees what was stored and not what a
    // dataset still holds in its buffer.
    QVariant value(const QString& sql, const QVariantList& binds = {}) const { return m.value(sql, binds); }
};

} // namespace

// The trailing number grows by one and keeps its leading zeros: ПТ009 gives ПТ010, while ПТ99 has
// to widen to ПТ100. A name without digits gives up its last two characters for "01", so Репер
// becomes Реп01 and the single letter Ф becomes just 01. Outer spaces are dropped.
TEST(GeodeticNames, NextPointName) {
    const std::pair<const char*, const char*> cases[] = {
        {"ПТ009", "ПТ010"}, {"9", "10"},    {"Ф", "01"}, {"Т1", "Т2"},   {"ПТ99", "ПТ100"},
        {"Репер", "Реп01"}, {"A19", "A20"}, {"", "01"},  {" Т7 ", "Т8"},
    };
    for (const auto& [from, to] : cases)
        EXPECT_EQ(Data3::NextPointName(QString::fromUtf8(from)), QString::fromUtf8(to)) << from;
    // The traverse number is read back from the text of the grid's filter; with no filter it is 1,
    // the number new rows get by default.
    EXPECT_EQ(Data3::MoveOfFilter(QStringLiteral("Move = 3")), 3);
    EXPECT_EQ(Data3::MoveOfFilter(QStringLiteral("Move <= 0")), 0);
    EXPECT_EQ(Data3::MoveOfFilter(QString()), 1);
}

// Follows one project through its grids in order. The names and numbers expected later depend on
// the rows posted earlier, so moving or adding a post shifts the expectations below it.
VLM_BOTH_BACKENDS(GeodeticModule, NewRowsTakeDefaultsAndNumbers, DbKind kind) {
    Geo g(kind);
    g.dm3.TGeodetic->append();
    EXPECT_EQ(Geo::get(g.dm3.TGeodetic, "Date").toDate(), QDate::currentDate());
    EXPECT_EQ(Geo::get(g.dm3.TGeodetic, "SError").toDouble(), 33);
    EXPECT_EQ(Geo::get(g.dm3.TGeodetic, "MError").toDouble(), 5000);
    EXPECT_EQ(Geo::get(g.dm3.TGeodetic, "Round").toInt(), 3);
    EXPECT_EQ(Geo::get(g.dm3.TGeodetic, "Degree").toInt(), 0);
    EXPECT_EQ(Geo::get(g.dm3.TGeodetic, "Lens_Name").toString(), QStringLiteral("светодальномером"));
    EXPECT_EQ(Geo::get(g.dm3.TGeodetic, "HV_Name").toString(), QStringLiteral("левых по ходу углов"));
    // The appended project was there just to show its defaults; it is cancelled so that the one
    // made next is the sole project.
    g.dm3.TGeodetic->cancel();
    g.project();

    g.fixed(QStringLiteral("Т1"), 1000, 2000);
    g.fixed(QStringLiteral("Т9"), 1100, 2000);
    EXPECT_EQ(Geo::get(g.dm3.TGeoStation, "SortNumber").toDouble(), 2);
    // Back from Т9 to Т1: the first station is expected to take the name of the fixed point the
    // cursor stands on.
    ASSERT_TRUE(g.dm3.TGeoStation->locate(QStringLiteral("NPoint"), QStringLiteral("Т1")));
    g.dm3.TGeoProj->append();
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "NPoint").toString(), QStringLiteral("Т1"));
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "SortNumber").toDouble(), 1);
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "Move").toInt(), 1);
    Geo::set(g.dm3.TGeoProj, "hp", 1.5);
    g.dm3.TGeoProj->post();
    g.dm3.TGeoProj->append();
    // The name continues from the preceding station, Т1 to Т2, and not from the highest fixed
    // point Т9; the instrument height hp is carried over as well.
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "NPoint").toString(), QStringLiteral("Т2"));
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "SortNumber").toDouble(), 2);
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "hp").toDouble(), 1.5);
    g.dm3.TGeoProj->post();

    // A filtered grid numbers into its traverse, group or line.
    g.dm3.TGeoProj->setFilter(QStringLiteral("Move = 4"));
    // No station has Move 4 yet, so the new row starts that traverse at SortNumber 1, although the
    // project already holds stations 1 and 2 in traverse 1.
    g.dm3.TGeoProj->setFiltered(true);
    g.dm3.TGeoProj->append();
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "Move").toInt(), 4);
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "SortNumber").toDouble(), 1);
    g.dm3.TGeoProj->cancel();
    // The filter belongs to TGeoProj alone; SGeoProj must stay unfiltered after an append into a
    // filtered grid.
    EXPECT_FALSE(g.dm3.SGeoProj->filtered());
    g.dm3.TGeoProj->setFiltered(false);
    // Puts the cursor on station Т2; the first picket below is then named Т3, one after it.
    g.dm3.TGeoProj->last();

    g.dm3.TGeoPoint->append();
    EXPECT_EQ(Geo::get(g.dm3.TGeoPoint, "NChildPoint").toString(), QStringLiteral("Т3"));
    EXPECT_EQ(Geo::get(g.dm3.TGeoPoint, "Move").toInt(), 1);
    Geo::set(g.dm3.TGeoPoint, "hh", 2.0);
    g.dm3.TGeoPoint->post();
    g.dm3.TGeoPoint->setFilter(QStringLiteral("Move = 3"));
    g.dm3.TGeoPoint->setFiltered(true);
    g.dm3.TGeoPoint->append();
    EXPECT_EQ(g.dm3.CurrentMove, 1);
    EXPECT_EQ(Geo::get(g.dm3.TGeoPoint, "Move").toInt(), 3) << "the filter's group wins over CurrentMove";
    // Unlike a station in a new traverse, a picket in the empty group 3 does not restart at 1: the
    // picket posted in group 1 counts too. Its name and hh are carried on in the same way,
    // although the filter hides that picket.
    EXPECT_EQ(Geo::get(g.dm3.TGeoPoint, "SortNumber").toDouble(), 2);
    EXPECT_EQ(Geo::get(g.dm3.TGeoPoint, "NChildPoint").toString(), QStringLiteral("Т4"));
    EXPECT_EQ(Geo::get(g.dm3.TGeoPoint, "hh").toDouble(), 2.0);
    g.dm3.TGeoPoint->cancel();

    g.dm3.TGeoHeight->append();
    EXPECT_EQ(Geo::get(g.dm3.TGeoHeight, "NPoint").toString(), QStringLiteral("Т1"));
    Geo::set(g.dm3.TGeoHeight, "Support", 3);
    Geo::set(g.dm3.TGeoHeight, "Exces", 20.0);
    Geo::set(g.dm3.TGeoHeight, "Correction", 1.0);
    g.dm3.TGeoHeight->post();
    // The corrected excess is worked out at the post: 20 + 1 = 21.
    EXPECT_EQ(Geo::get(g.dm3.TGeoHeight, "CorExces").toDouble(), 21.0);
    g.dm3.TGeoHeight->append();
    // The first levelling row took Т1, the next goes on to Т2 and repeats Support, while
    // SortNumber counts up.
    EXPECT_EQ(Geo::get(g.dm3.TGeoHeight, "NPoint").toString(), QStringLiteral("Т2"));
    EXPECT_EQ(Geo::get(g.dm3.TGeoHeight, "Support").toInt(), 3);
    EXPECT_EQ(Geo::get(g.dm3.TGeoHeight, "SortNumber").toDouble(), 2);
    g.dm3.TGeoHeight->cancel();

    // Each of the three lists stamps its own Type on a new row. That value keeps traverses, picket
    // groups and levelling lines apart, so a row with the wrong one would turn up in another list.
    for (auto [ds, type] : {std::pair{g.dm3.TGeomove, 0}, {g.dm3.PGeomove, 1}, {g.dm3.HGeomove, 2}}) {
        ds->append();
        EXPECT_EQ(Geo::get(ds, "Type").toInt(), type);
        ds->cancel();
    }
    // These datasets are looked up by name at run time, so renaming one compiles without complaint
    // and is noticed here.
    for (const char* name : {"dm3.frDbGeoStation", "dm3.frDbTGeomove", "dm3.frDbPGeomove", "dm3.frDbHGeomove",
                             "dm3.frDbGeoProj", "dm3.frDbGeoPoint", "dm3.frDbGeoHeight", "dm3.PGeoProj"})
        EXPECT_NE(DatasetRegistry::find(QString::fromLatin1(name)), nullptr) << name;
}

// Checks how a post fills coordinates and directions from points already known by name. The
// project has Degree 0, so the degree, minute and second fields are the source and the decimal
// fields follow from them.
VLM_BOTH_BACKENDS(GeodeticModule, KnownPointsAndAngleForms, DbKind kind) {
    Geo g(kind);
    g.project();
    g.fixed(QStringLiteral("A"), 1000, 2000, 100);
    g.fixed(QStringLiteral("B"), 1100, 2100, 103);
    // A fixed point oriented to a known one: direction and both distances.
    ASSERT_TRUE(g.dm3.TGeoStation->locate(QStringLiteral("NPoint"), QStringLiteral("A")));
    g.dm3.TGeoStation->edit();
    // The name is matched without regard to case or outer spaces, so " b " finds B.
    Geo::set(g.dm3.TGeoStation, "NSubPoint", QStringLiteral(" b "));
    g.dm3.TGeoStation->post();
    // From A to B both X and Y grow by 100, which gives 45 degrees. L is the flat distance, the
    // root of 100² + 100² = 20000; V adds the height difference of 3, hence the extra 9 under the
    // root.
    EXPECT_NEAR(Geo::get(g.dm3.TGeoStation, "Dcut").toDouble(), 45, 1e-9);
    EXPECT_EQ(Geo::get(g.dm3.TGeoStation, "Dcutg").toInt(), 45);
    EXPECT_NEAR(Geo::get(g.dm3.TGeoStation, "L").toDouble(), std::sqrt(20000.0), 1e-9);
    EXPECT_NEAR(Geo::get(g.dm3.TGeoStation, "V").toDouble(), std::sqrt(20000.0 + 9), 1e-9);
    // An unknown orientation point: no distances, the typed direction stays.
    g.dm3.TGeoStation->edit();
    Geo::set(g.dm3.TGeoStation, "NSubPoint", QStringLiteral("Нема"));
    // With no known point to compute from, the typed parts count: 12 degrees 30 minutes make 12.5.
    // L and V must become Null, or they would keep the distance to B.
    Geo::set(g.dm3.TGeoStation, "Dcutg", 12);
    Geo::set(g.dm3.TGeoStation, "Dcutm", 30);
    Geo::set(g.dm3.TGeoStation, "Dcutc", 0.0);
    g.dm3.TGeoStation->post();
    EXPECT_TRUE(g.dm3.TGeoStation->fieldByName(QStringLiteral("L")).IsNull());
    EXPECT_TRUE(g.dm3.TGeoStation->fieldByName(QStringLiteral("V")).IsNull());
    EXPECT_DOUBLE_EQ(Geo::get(g.dm3.TGeoStation, "Dcut").toDouble(), 12.5);

    // A station named like a fixed point takes its coordinates on every post.
    g.dm3.TGeoProj->append();
    Geo::set(g.dm3.TGeoProj, "NPoint", QStringLiteral("a"));
    Geo::set(g.dm3.TGeoProj, "NSubPoint", QStringLiteral("B"));
    Geo::set(g.dm3.TGeoProj, "Lcutg", 100);
    Geo::set(g.dm3.TGeoProj, "Lcutm", 59);
    Geo::set(g.dm3.TGeoProj, "Lcutc", 30.0);
    g.dm3.TGeoProj->post();
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "X").toDouble(), 1000);
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "Z").toDouble(), 100);
    EXPECT_NEAR(Geo::get(g.dm3.TGeoProj, "Dcut").toDouble(), 45, 1e-9);
    // The decimal angle is built from the typed parts: 100 + 59/60 + 30/3600, about 100.9917.
    EXPECT_NEAR(Geo::get(g.dm3.TGeoProj, "Lcut").toDouble(), 100 + 59 / 60.0 + 30 / 3600.0, 1e-12);
    g.dm3.TGeoProj->edit();
    Geo::set(g.dm3.TGeoProj, "X", 5.0);
    Geo::set(g.dm3.TGeoProj, "Y", 6.0);
    g.dm3.TGeoProj->post();
    // The typed 5 and 6 are gone from the table too. The query needs no condition, as this is the
    // project's single station so far.
    EXPECT_EQ(g.value("Select X From Geoproject").toDouble(), 1000);
    EXPECT_EQ(g.value("Select Y From Geoproject").toDouble(), 2000);

    // A second traverse starting at a computed station of the first.
    g.dm3.TGeoProj->append();
    Geo::set(g.dm3.TGeoProj, "NPoint", QStringLiteral("П1"));
    g.dm3.TGeoProj->post();
    // Coordinates are written straight to the table, as this test sets no Recalculate hook that
    // would compute them.
    g.m.run("Update Geoproject Set X = 1050, Y = 2050 Where NPoint = 'П1'");
    g.dm3.TGeoProj->setFilter(QStringLiteral("Move = 2"));
    g.dm3.TGeoProj->setFiltered(true);
    g.dm3.TGeoProj->append();
    // In lower case on purpose: the station is found in traverse 1 regardless of case, and
    // although the grid is filtered to traverse 2.
    Geo::set(g.dm3.TGeoProj, "NPoint", QStringLiteral("п1"));
    g.dm3.TGeoProj->post();
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "Move").toInt(), 2);
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "X").toDouble(), 1050);
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "Y").toDouble(), 2050);
}

// With Degree 1 the roles turn round: the decimal angle is typed and the post derives degrees,
// minutes and seconds from it.
VLM_BOTH_BACKENDS(GeodeticModule, DecimalDegreesAndPicketDistances, DbKind kind) {
    Geo g(kind);
    g.project(QStringLiteral("Десяткові"), 1);
    g.dm3.TGeodetic->edit();
    Geo::set(g.dm3.TGeodetic, "Lens", 1);
    g.dm3.TGeodetic->post();
    g.dm3.TGeoProj->append();
    Geo::set(g.dm3.TGeoProj, "NPoint", QStringLiteral("1"));
    // 10°29'59.999": the seconds round to 60 and carry into the minutes.
    Geo::set(g.dm3.TGeoProj, "Lcut", 10 + 29 / 60.0 + 59.999 / 3600.0);
    g.dm3.TGeoProj->post();
    // Without the carry the row would read 10°29'60". Rounding has to come before the split is
    // final, so that the result is 10°30'0".
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "Lcutg").toInt(), 10);
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "Lcutm").toInt(), 30);
    EXPECT_EQ(Geo::get(g.dm3.TGeoProj, "Lcutc").toDouble(), 0);

    // Stadia: V·cos²ν; V 0 keeps the typed L.
    g.dm3.TGeoPoint->append();
    Geo::set(g.dm3.TGeoPoint, "V", 100.0);
    Geo::set(g.dm3.TGeoPoint, "Vcut", 30.0);
    g.dm3.TGeoPoint->post();
    // 100 · cos²30° = 100 · 0.75 = 75.
    EXPECT_NEAR(Geo::get(g.dm3.TGeoPoint, "L").toDouble(), 75, 1e-9);
    EXPECT_EQ(Geo::get(g.dm3.TGeoPoint, "Vcutg").toInt(), 30);
    g.dm3.TGeoPoint->append();
    Geo::set(g.dm3.TGeoPoint, "L", 42.5);
    // V 0 means that no slope distance was measured; applying the formula regardless would wipe
    // out the typed 42.5.
    Geo::set(g.dm3.TGeoPoint, "V", 0.0);
    g.dm3.TGeoPoint->post();
    EXPECT_EQ(Geo::get(g.dm3.TGeoPoint, "L").toDouble(), 42.5);
    // The project card's 0 is a light range finder: V·cos ν at once.
    g.dm3.TGeodetic->edit();
    Geo::set(g.dm3.TGeodetic, "Lens", 0);
    g.dm3.TGeodetic->post();
    g.dm3.TGeoPoint->edit();
    Geo::set(g.dm3.TGeoPoint, "V", 100.0);
    Geo::set(g.dm3.TGeoPoint, "Vcut", 60.0);
    g.dm3.TGeoPoint->post();
    // 100 · cos 60° = 50, where the stadia formula would give 25. The picket is edited without
    // reopening anything, so its post has to look at the project's present Lens.
    EXPECT_NEAR(Geo::get(g.dm3.TGeoPoint, "L").toDouble(), 50, 1e-9);
}

// Builds two traverses and two picket groups with two rows in each, so that a deletion reaching
// too far, or into the other kind with the same number, shows in the counts.
VLM_BOTH_BACKENDS(GeodeticModule, DeletionsCascade, DbKind kind) {
    Geo g(kind);
    const int first = g.project(QStringLiteral("Перший"));
    g.fixed(QStringLiteral("A"), 1, 2);
    for (int move : {1, 2}) {
        g.dm3.TGeomove->append();
        Geo::set(g.dm3.TGeomove, "Number", move);
        g.dm3.TGeomove->post();
        g.dm3.PGeomove->append();
        Geo::set(g.dm3.PGeomove, "Number", move);
        g.dm3.PGeomove->post();
        for (int i = 0; i < 2; ++i) {
            g.m.run("Insert Into Geoproject (ID_Geodetic, Move, SortNumber, NPoint) Values (?, ?, ?, 'S')",
                    {first, move, i + 1});
            // In Geopoint the column ID_Geoproject holds the project's id, the same value that
            // ID_Geodetic holds in Geoproject.
            g.m.run(
                "Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint) Values (?, ?, ?, 'P')",
                {first, move, i + 1});
        }
    }
    // The stations were inserted by SQL, so the dataset has to read them before the deletions
    // start.
    g.dm3.TGeoProj->refresh();
    ASSERT_TRUE(g.dm3.TGeomove->locate(QStringLiteral("Number"), 1));
    g.dm3.TGeomove->deleteRecord();
    EXPECT_EQ(g.value("Select Count(*) From Geoproject Where Move = 1").toInt(), 0);
    EXPECT_EQ(g.value("Select Count(*) From Geoproject Where Move = 2").toInt(), 2);
    EXPECT_EQ(g.value("Select Count(*) From Geopoint").toInt(), 4) << "pickets of group 1 stay";
    // Traverses and picket groups share the table Geomove: four rows were made and one is gone.
    EXPECT_EQ(g.value("Select Count(*) From Geomove").toInt(), 3);
    ASSERT_TRUE(g.dm3.PGeomove->locate(QStringLiteral("Number"), 2));
    g.dm3.PGeomove->deleteRecord();
    EXPECT_EQ(g.value("Select Count(*) From Geopoint Where Move = 2").toInt(), 0);
    EXPECT_EQ(g.value("Select Count(*) From Geopoint Where Move = 1").toInt(), 2);

    // The project goes with its stations; its other rows belong to no project after it.
    ASSERT_TRUE(g.dm3.TGeodetic->locate(QStringLiteral("ID_Geodetic"), first));
    g.dm3.TGeodetic->deleteRecord();
    EXPECT_EQ(g.value("Select Count(*) From Geoproject").toInt(), 0);
    EXPECT_EQ(g.value("Select Count(*) From Geostation").toInt(), 1);
    const int later = g.project(QStringLiteral("Другий"));
    // The id must not be given out again. Rows such as the fixed point stay behind with the old
    // id, and a new project with the same id would adopt them, which the empty datasets below rule
    // out.
    EXPECT_GT(later, first);
    EXPECT_TRUE(g.dm3.TGeoStation->isEmpty());
    EXPECT_TRUE(g.dm3.TGeoPoint->isEmpty());
    EXPECT_TRUE(g.dm3.TGeomove->isEmpty());
    EXPECT_TRUE(g.dm3.PGeomove->isEmpty());
}

// Replaces the module's hooks with counters and switches to see which posts call them. The hooks
// are set after the project is posted, so that post is not counted.
VLM_BOTH_BACKENDS(GeodeticModule, PostsStartTheRecomputationInTheirTransaction, DbKind kind) {
    Geo g(kind);
    g.project();
    int calls = 0, levelling = 0;
    bool calculating = false, automatic = false;
    g.dm3.Calculating = [&] { return calculating; };
    g.dm3.TBCalcGeoTable = [&] { return automatic; };
    g.dm3.RecalcLevelling = [&](int) { ++levelling; };
    g.dm3.Recalculate = [&](bool refresh, bool progress) {
        EXPECT_TRUE(refresh);
        EXPECT_FALSE(progress);
        ++calls;
    };
    g.fixed(QStringLiteral("A"), 1, 2);
    EXPECT_EQ(calls, 1);
    g.dm3.TGeoPoint->append();
    g.dm3.TGeoPoint->post();
    EXPECT_EQ(calls, 1) << "pickets recompute only with the automatic button down";
    automatic = true;
    // An edit that changes no field is enough: the post itself starts the recomputation, not a
    // changed value.
    g.dm3.TGeoPoint->edit();
    g.dm3.TGeoPoint->post();
    EXPECT_EQ(calls, 2);
    // While a calculation runs, posts must not start another one; this holds for fixed points as
    // well as for levelling rows.
    calculating = true;
    g.fixed(QStringLiteral("B"), 1, 2);
    EXPECT_EQ(calls, 2);
    g.dm3.TGeoHeight->append();
    g.dm3.TGeoHeight->post();
    EXPECT_EQ(levelling, 0);
    calculating = false;
    g.dm3.TGeoHeight->edit();
    g.dm3.TGeoHeight->post();
    EXPECT_EQ(levelling, 1);

    // A failing recomputation takes the post back and leaves the row in edit.
    g.dm3.Recalculate = [&](bool, bool) {
        // The hook leaves a change of its own before it throws. Both this Z and the posted X must
        // vanish, which happens when the hook runs inside the transaction of the post.
        g.m.run("Update Geostation Set Z = 77");
        throw VlmError(QStringLiteral("збій"));
    };
    ASSERT_TRUE(g.dm3.TGeoStation->locate(QStringLiteral("NPoint"), QStringLiteral("A")));
    g.dm3.TGeoStation->edit();
    Geo::set(g.dm3.TGeoStation, "X", 500.0);
    EXPECT_THROW(g.dm3.TGeoStation->post(), VlmError);
    EXPECT_EQ(g.dm3.TGeoStation->state(), Dataset::State::Edit);
    // The typed value survives in the buffer, so the user can correct the row or post it again.
    EXPECT_EQ(Geo::get(g.dm3.TGeoStation, "X").toDouble(), 500);
    EXPECT_EQ(g.value("Select Count(*) From Geostation Where X = 500 Or Z = 77").toInt(), 0);
    g.dm3.TGeoStation->cancel();
}

// The rows of one traverse, picket group or levelling line are found through
// an index in their order (a new traverse re-reads its rows without reading
// the project's other rows, a deleted one removes them so); a register made
// before those indexes gets them at start.
VLM_BOTH_BACKENDS(GeodeticModule, RowsOfOneLineAreFoundByTheirIndex, DbKind kind) {
    Geo g(kind);
    // Each entry names a table, its index and the column that holds the project's id, which
    // differs between the tables.
    const char* const lines[][3] = {
        {"Geoproject", "SE_Geoproject_Move", "ID_Geodetic"},
        {"Geopoint", "SE_Geopoint_Move", "ID_Geoproject"},
        {"Geoheight", "SE_Geoheight_Move", "ID_Geoproject"},
    };
    SchemaUpgrade upgrade(g.m.conn());
    for (const auto& [table, index, project] : lines) {
        SCOPED_TRACE(index);
        const QString t = QString::fromLatin1(table), ix = QString::fromLatin1(index),
                      p = QString::fromLatin1(project);
        const auto declared = Schema::index(t, ix);
        ASSERT_TRUE(declared.has_value());
        // The order of the columns matters: the two compared for equality come first, then
        // SortNumber, so the matching rows are already in their reading order.
        EXPECT_EQ(declared->columns.join(QLatin1Char(',')), p + QStringLiteral(",Move,SortNumber"));
        EXPECT_TRUE(upgrade.IndexExists(t, ix));
        // EXPLAIN QUERY PLAN and the text checked below are SQLite's, so this part is skipped on
        // PostgreSQL.
        if (!g.m.isPg()) {
            const QString key = QStringLiteral("ID_") + t;
            for (const QString& sql :
                 {QStringLiteral(
                      "Select * From %1 Where %2 = ? And Move = ? Order By %2, Move, SortNumber, %3"),
                  QStringLiteral("Delete From %1 Where %2 = ? And Move = ?")}) {
                // Lives for one pass of the loop, so no open statement on the table is left when
                // its index is dropped below.
                QSqlQuery q(g.m.conn().database());
                ASSERT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql.arg(t, p, key)));
                q.addBindValue(1);
                q.addBindValue(2);
                ASSERT_TRUE(q.exec());
                QString plan;
                while (q.next())
                    plan += q.value(3).toString() + QLatin1Char('\n');
                // For Geopoint the plan has to contain "SE_Geopoint_Move (ID_Geoproject=? AND
                // Move=?)", which shows that both conditions are answered by the index and not by
                // filtering the project's rows.
                EXPECT_TRUE(plan.contains(ix + QStringLiteral(" (") + p + QStringLiteral("=? AND Move=?)")))
                    << plan.toStdString();
                // SQLite names a temporary B-tree in the plan when it has to sort the rows itself.
                EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
            }
        }
        g.m.run(QStringLiteral("Drop Index \"%1\"").arg(ix));
    }
    // The exact count shows that the upgrade makes the three dropped indexes and finds no others
    // lacking.
    EXPECT_EQ(upgrade.CreateMissingIndexes(), int(std::size(lines)));
    for (const auto& [table, index, project] : lines)
        EXPECT_TRUE(upgrade.IndexExists(QString::fromLatin1(table), QString::fromLatin1(index))) << index;
}
