// The pane's lines as ArcView comma text (read back by GDAL's CSV driver)
// and as SDR33 text, and the marked parcels' vertices as a Prism points
// file.
#include "exchange/points/PointConversions.h"
#include "common/GreedGauges.h"
#include "exchange/points/PointPane.h"
#include "exchange/tests/ExchangeDb.h"
#include "exchange/tests/TextPrint.h"
#include "geometry/GeometryRounding.h"
#include "platform/VlmError.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
QString pl(const char* number, double x, double y, double h, const char* code) {
    return Geometry::FormatPointLine(QString::fromLatin1(number), u(code), x, y, h, {});
}
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(PointConversions, ArcViewText) {
    PointPane pane;
    pane.Lines = {u("header"), pl("1", 5400000.125, 300000.5, 101.25, "Б А"), pl("2", -10, -20, 0, "")};
    pane.Edit3 = QStringLiteral("1");
    // With "Да" no offsets; with "Нет" the window's (negatives gain 1000000).
    QStringList text = PointConversions::ArcViewText(pane, false);
    ASSERT_EQ(text.size(), 3);
    EXPECT_EQ(text[0], u("\"Z_coord\",\"Y_coord\",\"X_coord\",\"Site\",\"CD\""));
    EXPECT_EQ(text[1], u("101.25,5400000.125,300000.5,Б,А"));
    EXPECT_EQ(text[2], u("0,-10,-20,, "));
    EXPECT_EQ(PointConversions::ArcViewText(pane, true)[2], u("0,999990,999980,, "));

    // GDAL's CSV driver reads the same values.
    QTemporaryDir dir;
    const QString path = dir.filePath(u("points.csv"));
    PointConversions::SaveLines(path, text);
    QProcess ogr;
    ogr.start(QStringLiteral("ogrinfo"),
              {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), QStringLiteral("--config"),
               QStringLiteral("GDAL_SKIP"), QString(), QStringLiteral("-oo"),
               QStringLiteral("AUTODETECT_TYPE=YES"), path});
    if (!ogr.waitForStarted(5000))
        GTEST_SKIP() << "ogrinfo not available";
    ASSERT_TRUE(ogr.waitForFinished(20000));
    const QString info = QString::fromUtf8(ogr.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QStringLiteral("Z_coord (Real) = 101.25"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Y_coord (Real) = 5400000.125"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("X_coord (Real) = -20"))) << info.toStdString();
}

TEST(PointConversions, Sdr33Text) {
    PointPane pane;
    pane.Lines = {u("00007 5400000,12 300000,5 101,250 Б код"), u("00012 10 20"),
                  u("00003 1,5 2,5 3,5 Верх! x шостий сьомий")};
    const QStringList text = PointConversions::Sdr33Text(pane, u("вул. Нова 1234567890"));
    ASSERT_EQ(text.size(), 5);
    EXPECT_EQ(text[0], QStringLiteral("00NMSDR33  V04-04.26    17-Feb-00 20:56 111111"));
    // A 20-character address: its first 15 and a blank.
    EXPECT_EQ(text[1], u("10NMвул. Нова 12345 121112"));
    // A one-letter name alone; no name: characters 2 to 5 of the number.
    EXPECT_EQ(text[2], u("08TP            Б5400000.12000000300000.50000000101.25000000код"));
    EXPECT_EQ(text[3], u("08TP            001210.0000000020.000000000.00000000"));
    // "!" becomes a blank; words past the sixth are left out.
    EXPECT_EQ(text[4], u("08TP            Верх1.500000002.500000003.50000000x"));
    EXPECT_EQ(PointConversions::Sdr33Value(QStringLiteral("1.123456789")), QStringLiteral("1.123456789"));
}

VLM_BOTH_BACKENDS(PrismExport, ShiftsAndHeader, ExchangeDb& t) {
    const int a = t.addParcel(u("1"), u("a"), {{{1, 600000, 300000}, {2, 400000, 300000}}});
    QTemporaryDir dir;
    const QString path = dir.filePath(u("prism.pts"));
    GreedGauges gauges;
    // No marked parcel: the header, the column line and the final empty line.
    PointConversions::PrismExport(t.conn, {}, path, true, {}, gauges);
    QByteArray header;
    for (const QString& l : PointConversions::PrismHeader())
        header += l.toLatin1() + "\r\n";
    EXPECT_EQ(readAll(path), header + "\r\n");
    EXPECT_TRUE(header.contains("ZONE:              Z100      100       Zona100\r\n"));

    const auto r = PointConversions::PrismExport(t.conn, {a}, path, true, {}, gauges);
    EXPECT_EQ(r.Points, 2);
    const QList<QByteArray> lines = readAll(path).split('\n');
    const int polygon =
        t.value(QStringLiteral("Select ID_Polygon From Polygon Where ID_Object = ?"), {a}).toInt();
    EXPECT_EQ(QString::fromLatin1(lines[14]).trimmed(),
              PointConversions::PrismLine(1, polygon, 600000, 300000, 0, true, {}).trimmed());
    EXPECT_TRUE(lines[14].contains("-400000.000") && lines[14].contains("-700000.000"))
        << lines[14].toStdString();
    EXPECT_TRUE(lines[15].contains("400000.000") && !lines[15].contains('-')) << lines[15].toStdString();
    // Unshifted with "Нет".
    EXPECT_TRUE(PointConversions::PrismLine(1, 7, 600000, 300000, 1.5, false, {})
                    .contains(QStringLiteral("600000.000")));
}
