/*
 * Checks a projector that converts longitude and latitude to plane coordinates and back, as set by
 * a list of PROJ parameters. A projection has to be applied, by ApplyParams or ResetParams, before
 * any conversion; without one, or after a failed apply, conversions throw VlmError. Single-point
 * calls are the reference for the array calls, and the command-line tools proj and cs2cs are the
 * outside reference for the single-point calls. The round-trip, array and tool tests share one
 * parameter set and one grid of points.
 */
#include "common/Projector.h"
#include "platform/VlmError.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {
// The plane coordinates of the register: Transverse Mercator on the
// Krassowsky ellipsoid, central meridian 33° E, false easting 6 500 000 m.
const QStringList SystemParams = {"proj=tmerc", "ellps=krass", "units=m",     "lon_0=33d0E",
                                  "lat_0=0d0N", "k=1",         "x_0=6500000", "y_0=0"};

// As the windows use it: reset, then their own lines.
void applySystem(TProjector& p) {
    // ResetParams already applies the defaults, so the ApplyParams below is what brings in the
    // lines assigned here.
    p.ResetParams();
    p.Params = SystemParams;
    p.ApplyParams();
}

// Degrees, longitude first, in the order in which GeoToPlane takes its inputs.
struct LonLat {
    double lon, lat;
};

// Every half degree over Ukraine and a little beyond.
std::vector<LonLat> ukraineGrid() {
    // Gives 18 latitudes by 38 longitudes, 684 points. Steps of 0.5 are exact in binary, so both
    // end values are reached. The small offsets keep the points off round values and off the
    // central meridian.
    std::vector<LonLat> g;
    for (double lat = 44.0; lat <= 52.5; lat += 0.5)
        for (double lon = 22.0; lon <= 40.5; lon += 0.5)
            g.push_back({lon + 0.0123, lat + 0.0071});
    return g;
}

// Runs a PROJ tool on lines of two numbers and returns the pairs it prints.
std::vector<std::pair<double, double>> runTool(const QString& tool, const QStringList& args,
                                               const std::vector<std::pair<double, double>>& in) {
    // An empty result means the tool did not start, and output lines with fewer than two words are
    // skipped, so callers must compare the size with their input before indexing.
    QProcess p;
    p.start(tool, args);
    if (!p.waitForStarted())
        return {};
    // Ten decimals keep the rounding of an angle below the 1e-9 degree tolerance used on the
    // results.
    QByteArray text;
    for (const auto& [a, b] : in)
        text += QByteArray::number(a, 'f', 10) + ' ' + QByteArray::number(b, 'f', 10) + '\n';
    p.write(text);
    // The tools read standard input to its end; without this close they would go on waiting for
    // more lines until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    std::vector<std::pair<double, double>> out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        // simplified() turns tabs and runs of blanks into single blanks, so the split yields whole
        // words. Words after the second, such as the height that cs2cs prints, are ignored, and a
        // word that is not a number becomes 0.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 2)
            out.push_back({f[0].toDouble(), f[1].toDouble()});
    }
    return out;
}

// The tools expect "+proj=tmerc" where the projector's list holds "proj=tmerc".
QStringList plusParams() {
    QStringList out;
    for (const QString& s : SystemParams)
        out << QLatin1Char('+') + s;
    return out;
}
} // namespace

TEST(Projector, NewComponentHoldsTheFiveDefaultsAndTheyAreComplete) {
    TProjector p;
    EXPECT_EQ(p.Params, QStringList({"proj=tmerc", "ellps=WGS84", "units=m", "zone=6", "south=E"}));
    EXPECT_FALSE(p.Applied());
    // True means nothing was missing, so the list must still have five lines.
    EXPECT_TRUE(p.AddDefaultParams());
    EXPECT_EQ(p.Params.size(), 5);
}

// AddDefaultParams returns whether the list was complete before the call. Keys match in any letter
// case, so "ELLPS=krass" gets no second ellipsoid. With proj=utm neither zone nor south is added,
// whereas lists without a proj line get tmerc and whichever of those two they lack.
TEST(Projector, DefaultsCompleteWhatIsMissing) {
    struct Case {
        QStringList given;
        QStringList expected;
        bool complete;
    };
    const Case cases[] = {
        {{"proj=utm"}, {"ellps=WGS84", "units=m", "proj=utm"}, false},
        {{"proj=utm", "ELLPS=krass", "Units=km"}, {"proj=utm", "ELLPS=krass", "Units=km"}, true},
        {{"ellps=krass", "units=m", "zone=4"},
         {"proj=tmerc", "ellps=krass", "units=m", "zone=4", "south=E"},
         false},
        {{}, {"proj=tmerc", "ellps=WGS84", "units=m", "zone=6", "south=E"}, false},
    };
    for (const Case& c : cases) {
        TProjector p;
        p.Params = c.given;
        EXPECT_EQ(p.AddDefaultParams(), c.complete) << c.given.join(' ').toStdString();
        EXPECT_EQ(p.Params, c.expected) << c.given.join(' ').toStdString();
    }
}

TEST(Projector, DefinitionPutsAPlusBeforeEachLine) {
    TProjector p;
    // The blank line must vanish without leaving a lone plus, and "+k=1" must not get a second
    // one.
    p.Params = QStringList({"proj=tmerc", " ", "+k=1", "lon_0=33d0E"});
    EXPECT_EQ(p.Definition(), QStringLiteral("+proj=tmerc +k=1 +lon_0=33d0E"));
}

TEST(Projector, ResetAppliesTheDefaults) {
    TProjector p;
    p.ResetParams();
    EXPECT_TRUE(p.Applied());
    double x = 0, y = 0;
    // The outputs come first, then longitude and latitude. The defaults set no central meridian
    // and no false easting, so longitude 0 on the equator is the plane origin.
    p.GeoToPlane(x, y, 0, 0);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
}

TEST(Projector, ForwardAndBackReturnTheStart) {
    TProjector p;
    applySystem(p);
    for (const LonLat& g : ukraineGrid()) {
        double x = 0, y = 0, lon = 0, lat = 0;
        p.GeoToPlane(x, y, g.lon, g.lat);
        p.PlaneToGeo(lon, lat, x, y);
        // 1e-9 degree is about 0.1 mm on the ground.
        EXPECT_NEAR(lon, g.lon, 1e-9);
        EXPECT_NEAR(lat, g.lat, 1e-9);
    }
    // The central meridian at the equator lies on the false easting.
    double x = 0, y = 0;
    p.GeoToPlane(x, y, 33, 0);
    EXPECT_NEAR(x, 6500000, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
}

TEST(Projector, FailuresThrowWithTheLibrarysText) {
    {
        TProjector p; // never applied
        double x = 0, y = 0;
        EXPECT_THROW(p.GeoToPlane(x, y, 30, 50), VlmError);
        EXPECT_THROW(p.PlaneToGeo(x, y, 6500000, 5500000), VlmError);
    }
    // The first two name things PROJ does not know. The third is a valid PROJ definition, but it
    // yields angles instead of plane coordinates and must be refused too.
    for (const QStringList& bad :
         {QStringList({"proj=nosuchprojection"}), QStringList({"proj=tmerc", "ellps=nosuch"}),
          QStringList({"proj=longlat", "ellps=WGS84"})}) {
        TProjector p;
        p.Params = bad;
        try {
            p.ApplyParams();
            ADD_FAILURE() << "accepted " << bad.join(' ').toStdString();
        } catch (const VlmError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_FALSE(p.Applied());
    }
    // Points the projection cannot take: a latitude beyond 90°, plane
    // coordinates far outside the projection's range.
    TProjector p;
    // Mercator sends the poles to infinity, and 95 is not a latitude at all.
    p.Params = QStringList({"proj=merc", "ellps=WGS84"});
    p.ApplyParams();
    double x = 0, y = 0;
    EXPECT_THROW(p.GeoToPlane(x, y, 30, 95), VlmError);
    TProjector t;
    applySystem(t);
    EXPECT_THROW(t.PlaneToGeo(x, y, 1e30, 1e30), VlmError);
    // The projector stays usable after a failure.
    p.GeoToPlane(x, y, 30, 50);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    // A failed ApplyParams leaves no projection behind.
    p.Params = QStringList({"proj=nosuchprojection"});
    // A working Mercator projection was in place until now; the failed call must drop it, not fall
    // back to it.
    EXPECT_THROW(p.ApplyParams(), VlmError);
    EXPECT_THROW(p.GeoToPlane(x, y, 30, 50), VlmError);
}

// Arrays of several chunks, plain and as two fields of records, give the
// bits of point-by-point calls both ways.
TEST(Projector, ArraysConvertAsSinglePoints) {
    TProjector p;
    applySystem(p);
    // Whole grids are appended until 1500 is passed, which gives 3 * 684 = 2052 points. The shift
    // of up to 0.0006 degree depends on the index, so repeated grid points differ and a mix-up
    // between chunks would show.
    std::vector<LonLat> grid;
    while (grid.size() < 1500)
        for (const LonLat& g : ukraineGrid())
            grid.push_back({g.lon + 1e-4 * double(grid.size() % 7), g.lat});
    // Latitude stands before longitude, with other fields on both sides, so the conversion must
    // follow the two pointers and the record size. The id and tag show whether a write strays
    // outside the coordinates.
    struct Record {
        int id;
        double lat, lon;
        char tag;
    };
    // Covers no points, one point, both sides of 512, and 2052, which is four times 512 and a
    // remainder of 4.
    const size_t counts[] = {0, 1, 511, 512, 513, grid.size()};
    for (size_t n : counts) {
        SCOPED_TRACE(testing::Message() << n << " points");
        std::vector<double> x(n), y(n);
        std::vector<Record> rec(n);
        for (size_t i = 0; i < n; ++i) {
            x[i] = grid[i].lon;
            y[i] = grid[i].lat;
            rec[i] = {int(i), grid[i].lat, grid[i].lon, 'q'};
        }
        // Conversion is in place: x holds longitudes and y latitudes before the call, plane
        // coordinates after it.
        p.GeoToPlane(x.data(), y.data(), n);
        // The last argument is the distance in bytes from one point to the next. An empty vector
        // has no rec[0] to point at, so null pointers go with a count of 0 and must be accepted.
        p.GeoToPlane(n ? &rec[0].lon : nullptr, n ? &rec[0].lat : nullptr, n, sizeof(Record));
        for (size_t i = 0; i < n; ++i) {
            double e = 0, nn = 0;
            p.GeoToPlane(e, nn, grid[i].lon, grid[i].lat);
            ASSERT_EQ(x[i], e) << i;
            ASSERT_EQ(y[i], nn) << i;
            ASSERT_EQ(rec[i].lon, e) << i;
            ASSERT_EQ(rec[i].lat, nn) << i;
            ASSERT_EQ(rec[i].id, int(i));
            ASSERT_EQ(rec[i].tag, 'q');
        }
        // The way back overwrites x and y, so the plane values are copied for the single-point
        // calls to start from.
        const std::vector<double> px = x, py = y;
        p.PlaneToGeo(x.data(), y.data(), n);
        p.PlaneToGeo(n ? &rec[0].lon : nullptr, n ? &rec[0].lat : nullptr, n, sizeof(Record));
        for (size_t i = 0; i < n; ++i) {
            double lon = 0, lat = 0;
            p.PlaneToGeo(lon, lat, px[i], py[i]);
            ASSERT_EQ(x[i], lon) << i;
            ASSERT_EQ(y[i], lat) << i;
            ASSERT_NEAR(x[i], grid[i].lon, 1e-9) << i;
            ASSERT_NEAR(y[i], grid[i].lat, 1e-9) << i;
            ASSERT_EQ(rec[i].lon, x[i]) << i;
            ASSERT_EQ(rec[i].lat, y[i]) << i;
        }
    }
}

// A point the projection cannot take, anywhere in the arrays, fails the
// whole call; the projector stays usable.
TEST(Projector, ArraysFailOnAPointTheProjectionCannotTake) {
    TProjector merc;
    merc.Params = QStringList({"proj=merc", "ellps=WGS84"});
    merc.ApplyParams();
    TProjector system;
    applySystem(system);
    // The first point, both sides of 512 and the last of the 1000, so a failure must be noticed
    // wherever it falls.
    for (size_t bad : {size_t(0), size_t(511), size_t(512), size_t(999)}) {
        SCOPED_TRACE(testing::Message() << "bad point " << bad);
        std::vector<double> lon(1000, 30), lat(1000, 50);
        // Only this point is out of range; the other 999 are valid and must not hide the error.
        lat[bad] = 95;
        EXPECT_THROW(merc.GeoToPlane(lon.data(), lat.data(), lon.size()), VlmError);
        std::vector<double> x(1000, 6500000), y(1000, 5500000);
        x[bad] = y[bad] = 1e30;
        EXPECT_THROW(system.PlaneToGeo(x.data(), y.data(), x.size()), VlmError);
        // A value that is not a number, or infinite, fails as well.
        for (double odd :
             {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
            std::vector<double> lon2(1000, 30), lat2(1000, 50);
            lon2[bad] = odd;
            EXPECT_THROW(system.GeoToPlane(lon2.data(), lat2.data(), lon2.size()), VlmError);
        }
        // The same projector has just failed; good arrays must convert again, including at the
        // index that was bad.
        std::vector<double> x2(1000, 30), y2(1000, 50);
        merc.GeoToPlane(x2.data(), y2.data(), x2.size());
        EXPECT_TRUE(std::isfinite(x2[bad]) && std::isfinite(y2[bad]));
    }
    // The array form must also refuse to work when no parameters were ever applied.
    TProjector never;
    double a = 30, b = 50;
    EXPECT_THROW(never.GeoToPlane(&a, &b, 1), VlmError);
}

// Missing tools make the test fail instead of being skipped, so the comparison cannot drop out
// unnoticed.
TEST(Projector, AgreesWithProjAndCs2csOverUkraine) {
    const QString proj = QStandardPaths::findExecutable(QStringLiteral("proj"));
    const QString cs2cs = QStandardPaths::findExecutable(QStringLiteral("cs2cs"));
    if (proj.isEmpty() || cs2cs.isEmpty())
        FAIL() << "proj-bin is not installed: scripts/setup.sh installs it";
    TProjector p;
    applySystem(p);
    const std::vector<LonLat> grid = ukraineGrid();

    // The projector's own plane results become the input for the inverse runs, so both sides start
    // from the same coordinates up to the ten printed decimals.
    std::vector<std::pair<double, double>> geo, plane;
    for (const LonLat& g : grid) {
        geo.push_back({g.lon, g.lat});
        double x = 0, y = 0;
        p.GeoToPlane(x, y, g.lon, g.lat);
        plane.push_back({x, y});
    }
    const QStringList fmt = {QStringLiteral("-f"), QStringLiteral("%.10f")};
    const auto projFwd = runTool(proj, fmt + plusParams(), geo);
    const auto projInv = runTool(proj, QStringList{QStringLiteral("-I")} + fmt + plusParams(), plane);
    // Both sides of "+to" use the Krassowsky ellipsoid, so cs2cs does the projection alone, with
    // no change of ellipsoid mixed in.
    const QStringList toPlane =
        QStringList{QStringLiteral("+proj=longlat"), QStringLiteral("+ellps=krass"), QStringLiteral("+to")} +
        plusParams();
    const QStringList toGeo =
        plusParams() +
        QStringList{QStringLiteral("+to"), QStringLiteral("+proj=longlat"), QStringLiteral("+ellps=krass")};
    const auto csFwd = runTool(cs2cs, fmt + toPlane, geo);
    const auto csInv = runTool(cs2cs, fmt + toGeo, plane);
    // runTool may return fewer pairs than it was given; these checks stop the test before the loop
    // indexes past the end.
    ASSERT_EQ(projFwd.size(), grid.size());
    ASSERT_EQ(projInv.size(), grid.size());
    ASSERT_EQ(csFwd.size(), grid.size());
    ASSERT_EQ(csInv.size(), grid.size());
    for (size_t i = 0; i < grid.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "lon " << grid[i].lon << " lat " << grid[i].lat);
        // Plane values are in metres, so 1e-4 is 0.1 mm, well above the roughly 0.01 mm that
        // rounding the input to ten decimals can cause.
        EXPECT_NEAR(plane[i].first, projFwd[i].first, 1e-4);
        EXPECT_NEAR(plane[i].second, projFwd[i].second, 1e-4);
        EXPECT_NEAR(plane[i].first, csFwd[i].first, 1e-4);
        EXPECT_NEAR(plane[i].second, csFwd[i].second, 1e-4);
        double lon = 0, lat = 0;
        p.PlaneToGeo(lon, lat, plane[i].first, plane[i].second);
        EXPECT_NEAR(lon, projInv[i].first, 1e-9);
        EXPECT_NEAR(lat, projInv[i].second, 1e-9);
        EXPECT_NEAR(lon, csInv[i].first, 1e-9);
        EXPECT_NEAR(lat, csInv[i].second, 1e-9);
    }
}
