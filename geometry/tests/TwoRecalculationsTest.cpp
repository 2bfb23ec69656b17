// Two workstations recalculating parcels of one register at the same time.
#include "GeometryDbFixture.h"

#include <thread>

using namespace Geometry;

// Each recalculation waits for the other's write instead of failing with
// "database is locked"; both end with their parcel recalculated.
VLM_BOTH_BACKENDS(TwoRecalculations, AtOnceBothSucceed, GeoDb& t) {
    const int parcels[] = {t.parcel({}), t.parcel({.Address = QStringLiteral("вул. Садова, 2")})};
    for (int i = 0; i < 2; ++i) {
        const int contour = t.addContour(parcels[i]);
        t.points(VertexTable::Parcel(), contour, SquareRing(5400000 + 100 * i, 1300000, 20 + i, true));
    }
    const ConnectionTarget target = t.conn.target();
    const QString user = t.isPg() ? t.pg->user() : QStringLiteral("sa");
    QString errors[2];
    int done[2] = {0, 0};
    constexpr int rounds = 15;
    // A thread's connection belongs to that thread.
    auto work = [&](int i) {
        try {
            DbConnection own;
            own.open(target, user, QString());
            for (int r = 0; r < rounds; ++r) {
                if (Db::RecalcContours(own, parcels[i], t.settings).Recalculated)
                    ++done[i];
            }
        } catch (const VlmError& e) {
            errors[i] = e.message();
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(errors[i].isEmpty()) << errors[i].toStdString();
        EXPECT_EQ(done[i], rounds);
        const double side = 20 + i;
        EXPECT_DOUBLE_EQ(
            t.value(QStringLiteral("Select Area From Object Where ID_Object = ?"), {parcels[i]}).toDouble(),
            side * side);
    }
}
