// The imports write their vertices a chunk of rows at a time: whatever the
// chunk's size, every vertex is stored in order with its numbers, and a
// failure in a later chunk leaves nothing of the earlier ones.
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "exchange/cad/ImportedRun.h"
#include "exchange/cad/MifMid.h"
#include "exchange/gis/ShapeImport.h"
#include "exchange/points/PointSave.h"
#include "exchange/tests/ErrorText.h"
#include "exchange/tests/ImportModules.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/RegisterBuilder.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// "number/sort x y z" of the parcel's vertices by sort number and key.
QStringList vertices(Modules& m, int parcel) {
    QSqlQuery q = m.run(QStringLiteral("Select P.Number, P.SortNumber, P.X, P.Y, P.Z, P.Name From Point P "
                                       "Join Polygon G On G.ID_Polygon = P.ID_Polygon Where G.ID_Object = ? "
                                       "Order By P.SortNumber, P.ID_Point"),
                        {parcel});
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1/%2 %3 %4 %5 %6")
                   .arg(q.value(0).toDouble())
                   .arg(q.value(1).toDouble())
                   .arg(q.value(2).toDouble(), 0, 'f', 2)
                   .arg(q.value(3).toDouble(), 0, 'f', 2)
                   .arg(q.value(4).isNull() ? QStringLiteral("-") : q.value(4).toString())
                   .arg(q.value(5).toString());
    return out;
}

// A trigger that refuses a vertex row whose X is x.
void refuseX(Modules& m, double x) {
    QSqlQuery q(m.conn().database());
    if (m.isPg()) {
        ASSERT_TRUE(q.exec("CREATE OR REPLACE FUNCTION chunk_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN RAISE EXCEPTION 'injected failure'; END $$"));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER chunk_refuse BEFORE INSERT ON point FOR EACH ROW "
                                          "WHEN (NEW.x = %1) EXECUTE FUNCTION chunk_refuse()")
                               .arg(x, 0, 'f', 3)));
    } else {
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TRIGGER chunk_refuse BEFORE INSERT ON Point FOR EACH ROW "
                                  "WHEN NEW.X = %1 BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                       .arg(x, 0, 'f', 3)));
    }
}

void dropRefusal(Modules& m) {
    QSqlQuery q(m.conn().database());
    ASSERT_TRUE(q.exec(m.isPg() ? "DROP TRIGGER chunk_refuse ON point" : "DROP TRIGGER chunk_refuse"));
}

// Two regions, the second with a repeated point: nine rows.
const char* const kMif = "Version 300\nCharset \"WindowsCyrillic\"\nColumns 1\n  ID Integer\nData\n\n"
                         "Region  2\n  5\n300000.5 5400000.25\n300010.0 5400000.0\n300010.0 5400010.0\n"
                         "300000.0 5400010.0\n300000.5 5400000.25\n 4\n0 0\n1 0\n1 0\n0 1\n";
const char* const kMifRows = "1/1 5400000.25 300000.50 0 ,2/2 5400000.00 300010.00 0 ,"
                             "3/3 5400010.00 300010.00 0 ,4/4 5400010.00 300000.00 0 ,"
                             "1/5 5400000.25 300000.50 0 ,5/6 0.00 0.00 0 ,6/7 0.00 1.00 0 ,"
                             "7/9 1.00 0.00 0 ,5/10 0.00 0.00 0 ";
} // namespace

VLM_BOTH_BACKENDS(ImportedRunChunks, EveryVertexInOrderWhateverTheChunk, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    QTemporaryDir dir;
    const QString path = dir.filePath(u("regions.mif"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kMif);
    f.close();
    GreedGauges gauges;
    for (const int chunk : {1, 2, 4, 8, 9, 10, 2000}) {
        SCOPED_TRACE(chunk);
        DM1->VertexChunkRows = chunk;
        EXPECT_EQ(MifMid::Import(*DM1, m.conn(), path, gauges).Parcels, 1);
        const int id = DM1->QbObject->fieldByName(u("ID_Object")).AsInteger();
        EXPECT_EQ(vertices(m, id).join(QLatin1Char(',')), u(kMifRows));
        // The point list stands on the last vertex.
        EXPECT_EQ(DM1->TbPoint->fieldByName(u("SortNumber")).AsFloat(), 10);
    }
}

VLM_BOTH_BACKENDS(ImportedRunChunks, AFailureInALaterChunkStoresNothing, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    QTemporaryDir dir;
    const QString path = dir.filePath(u("regions.mif"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kMif);
    f.close();
    const QStringList objects = tableSnapshot(m, "Object");
    const QStringList polygons = tableSnapshot(m, "Polygon");
    const QStringList points = tableSnapshot(m, "Point");
    // The seventh row (X 0, Y 1) is in the fourth chunk of two.
    refuseX(m, 0);
    DM1->VertexChunkRows = 2;
    GreedGauges gauges;
    EXPECT_TRUE(
        errorOf([&] { MifMid::Import(*DM1, m.conn(), path, gauges); }).contains(u("injected failure")));
    EXPECT_EQ(tableSnapshot(m, "Object"), objects);
    EXPECT_EQ(tableSnapshot(m, "Polygon"), polygons);
    EXPECT_EQ(tableSnapshot(m, "Point"), points);
    EXPECT_EQ(DM1->QbObject->recordCount(), objects.size());
}

namespace {
MapTypes::TMapPoint at(double x, double y) {
    MapTypes::TMapPoint p;
    p.X = x;
    p.Y = y;
    return p;
}

// A record of an open three-point line and a closed ring of five points.
ShapeImport::Contents twoParts() {
    ShapeImport::Contents c;
    c.Records = {{u("ділянка"),
                  u("4810136900:01:001:0007"),
                  {{at(100, 200), at(110, 200), at(110, 210)},
                   {at(300, 400), at(310, 400), at(310, 410), at(300, 410), at(300, 400)}}}};
    return c;
}
} // namespace

VLM_BOTH_BACKENDS(ShapeImportChunks, EveryVertexInOrderWhateverTheChunk, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    GreedGauges gauges;
    const ShapeImport::Contents c = twoParts();
    // The line is closed by its first point; the ring's last point takes its first number.
    const QString expected = u("1/1 200.00 100.00 - ,2/2 200.00 110.00 - ,3/3 210.00 110.00 - ,"
                               "1/4 200.00 100.00 - ,2/5 400.00 300.00 - ,3/6 400.00 310.00 - ,"
                               "4/7 410.00 310.00 - ,5/8 410.00 300.00 - ,2/9 400.00 300.00 - ");
    for (const int chunk : {1, 2, 3, 8, 9, 2000}) {
        SCOPED_TRACE(chunk);
        DM1->VertexChunkRows = chunk;
        EXPECT_EQ(ShapeImport::Apply(*DM1, m.conn(), c, gauges).Parcels, 1);
        const int id = DM1->QbObject->fieldByName(u("ID_Object")).AsInteger();
        EXPECT_EQ(vertices(m, id).join(QLatin1Char(',')), expected);
    }
}

VLM_BOTH_BACKENDS(ShapeImportChunks, AFailureInALaterChunkStoresNothing, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    GreedGauges gauges;
    const QStringList objects = tableSnapshot(m, "Object");
    const QStringList points = tableSnapshot(m, "Point");
    // The seventh row (X 410) is in the third chunk of three.
    refuseX(m, 410);
    DM1->VertexChunkRows = 3;
    EXPECT_TRUE(errorOf([&] {
                    ShapeImport::Apply(*DM1, m.conn(), twoParts(), gauges);
                }).contains(u("injected failure")));
    EXPECT_EQ(tableSnapshot(m, "Object"), objects);
    EXPECT_EQ(tableSnapshot(m, "Point"), points);
}

namespace {
// A parcel without vertices, current in the working module.
int bareParcel(Modules& m) {
    const RegisterBuilder build(m.conn());
    static int made = 0;
    const int id =
        build.parcel({.IKN = QStringLiteral("4810136900:02:001:%1").arg(++made, 4, 10, QChar('0'))});
    DM1->QbObject->refresh();
    EXPECT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), id));
    return id;
}

PointPane paneOf(const QStringList& lines, PointPane::SaveOrder order) {
    PointPane p;
    p.Lines = lines;
    p.Order = order;
    p.Edit3 = QStringLiteral("0");
    return p;
}

// Seven point lines and a blank one among them.
const QStringList kLines = {"1 5000.5 6000.5 10.5 A", "2 5001.5 6001.5 11.5 B", "",
                            "3 5002.5 6002.5 12.5 C", "4 5003.5 6003.5 13.5 D", "5 5004.5 6004.5 14.5 E",
                            "6 5005.5 6005.5 15.5 F", "7 5006.5 6006.5 16.5 G"};
} // namespace

VLM_BOTH_BACKENDS(PointSaveChunks, EveryLineInOrderWhateverTheChunk, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    GreedGauges gauges;
    // After the last row, each line numbered by its place in the pane.
    const QString afterLast = u("1/1 5000.50 6000.50 10.5 A,2/2 5001.50 6001.50 11.5 B,"
                                "4/4 5002.50 6002.50 12.5 C,5/5 5003.50 6003.50 13.5 D,"
                                "6/6 5004.50 6004.50 14.5 E,7/7 5005.50 6005.50 15.5 F,"
                                "8/8 5006.50 6006.50 16.5 G");
    for (const int chunk : {1, 2, 3, 7, 2000}) {
        SCOPED_TRACE(chunk);
        DM1->VertexChunkRows = chunk;
        const int id = bareParcel(m);
        // The first save makes the contour; the second follows the first's last row.
        EXPECT_EQ(PointSave::Save(*DM1, m.conn(), paneOf(kLines, PointPane::SaveOrder::AfterLast),
                                  PointSave::Target::Parcel, gauges)
                      .Points,
                  7);
        EXPECT_EQ(vertices(m, id).join(QLatin1Char(',')), afterLast);
        EXPECT_EQ(PointSave::Save(*DM1, m.conn(),
                                  paneOf(kLines.mid(0, 2), PointPane::SaveOrder::AfterCurrent),
                                  PointSave::Target::Parcel, gauges)
                      .Points,
                  2);
        const QStringList all = vertices(m, id);
        ASSERT_EQ(all.size(), 9);
        EXPECT_EQ(all.mid(7).join(QLatin1Char(',')),
                  u("9/9 5000.50 6000.50 10.5 A,10/10 5001.50 6001.50 11.5 B"));
    }
}

VLM_BOTH_BACKENDS(PointSaveChunks, AFailureInALaterChunkStoresNothing, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    GreedGauges gauges;
    bareParcel(m);
    const QStringList polygons = tableSnapshot(m, "Polygon");
    const QStringList points = tableSnapshot(m, "Point");
    // The sixth line's row is in the third chunk of two.
    refuseX(m, 5005.5);
    DM1->VertexChunkRows = 2;
    EXPECT_TRUE(errorOf([&] {
                    PointSave::Save(*DM1, m.conn(), paneOf(kLines, PointPane::SaveOrder::AfterLast),
                                    PointSave::Target::Parcel, gauges);
                }).contains(u("injected failure")));
    EXPECT_EQ(tableSnapshot(m, "Polygon"), polygons);
    EXPECT_EQ(tableSnapshot(m, "Point"), points);
    dropRefusal(m);
}
