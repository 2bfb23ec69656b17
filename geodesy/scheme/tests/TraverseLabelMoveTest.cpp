// A traverse label dragged in the drawing editor: the entry's offset grows
// with a drag to the left and upward and its row takes the new offsets.
#include "geodesy/scheme/TraverseLabelMove.h"
#include "geodesy/tests/GeodeticFixture.h"

VLM_BOTH_BACKENDS(TraverseLabelMove, EntryOffsetAndItsRow, DbKind kind) {
    GeoProject g(kind);
    g.fixed(QStringLiteral("A"), 100, 200);
    const int station = g.m.value("Select Max(ID_Geostation) From Geostation").toInt();
    g.station(1, QStringLiteral("1"), 90, 10);
    const int traverse = g.m.value("Select Max(ID_Geoproject) From Geoproject").toInt();
    g.m.run("Update Geoproject Set mnX = 1, mnY = 2, mlX = 3, mlY = 4, mcX = 5, mcY = 6");
    g.m.run("Insert Into Geopoint (ID_Geoproject, SortNumber, NChildPoint, X, Y) Values (?, 1, 'п1', 1, 1)",
            {traverse});
    const int picket = g.m.value("Select Max(ID_Geopoint) From Geopoint").toInt();

    const struct {
        int kind, key, entry;
        const char* select; // the row's vertical and horizontal offsets
        double x, y;        // expected in the model and the row
    } cases[] = {
        {31, station, 0, "Select MoveX, MoveY From Geostation", -3, -4},
        {32, traverse, 1, "Select mnX, mnY From Geoproject", 1 - 3, 2 - 4},
        {33, picket, 0, "Select MoveX, MoveY From Geopoint", -3, -4},
        {34, traverse, 1, "Select mlX, mlY From Geoproject", 3 - 3, 4 - 4},
        {35, traverse, 1, "Select mcX, mcY From Geoproject", 5 - 3, 6 - 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QVector<VlmTypes::TMapObject> objects(2);
        objects[1].Stations.resize(2);
        VlmTypes::TMapStation& s = objects[1].Stations[c.entry];
        s.Key = c.key;
        s.mnX = c.kind == 32 ? 1 : 0;
        s.mnY = c.kind == 32 ? 2 : 0;
        s.mlX = 3, s.mlY = 4, s.mcX = 5, s.mcY = 6;
        // A drag of 4 pixels to the left and 3 up.
        EXPECT_TRUE(TraverseLabelMove::Apply(g.m.conn(), objects, c.kind, c.key, 1, c.entry, 4, 3));
        const bool name = c.kind <= 33, length = c.kind == 34;
        EXPECT_DOUBLE_EQ(name ? s.mnX : length ? s.mlX : s.mcX, c.x);
        EXPECT_DOUBLE_EQ(name ? s.mnY : length ? s.mlY : s.mcY, c.y);
        QSqlQuery q = g.m.run(QString::fromLatin1(c.select));
        ASSERT_TRUE(q.next());
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), c.x);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), c.y);
        g.m.run("Update Geoproject Set mnX = 1, mnY = 2, mlX = 3, mlY = 4, mcX = 5, mcY = 6");
    }

    // Nothing for another kind, an entry or object that does not exist, or
    // a key of no row; the model stays as it was.
    QVector<VlmTypes::TMapObject> objects(1);
    objects[0].Stations.resize(1);
    for (const auto& [k, key, object, entry] :
         {std::tuple{30, station, 0, 0}, std::tuple{36, station, 0, 0}, std::tuple{31, station, 1, 0},
          std::tuple{31, station, 0, 1}, std::tuple{31, station + 1000, 0, 0}}) {
        EXPECT_FALSE(TraverseLabelMove::Apply(g.m.conn(), objects, k, key, object, entry, 4, 3)) << k;
        EXPECT_EQ(objects[0].Stations[0].mnX, 0);
    }
    EXPECT_EQ(g.m.value("Select MoveX From Geostation").toDouble(), -3);
}
