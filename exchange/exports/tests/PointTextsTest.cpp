// The ArcInfo polygon text and the point text of a parcel, from records and
// from a small register on both back ends.
#include "exchange/exports/PointTexts.h"
#include "common/GreedGauges.h"
#include "exchange/tests/ExchangeDb.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
TextExports::Vertex vertex(double x, double y, std::optional<double> z, double number, const char* name) {
    TextExports::Vertex v;
    v.X = x;
    v.Y = y;
    v.Z = z;
    v.Number = number;
    v.Name = u(name);
    return v;
}
} // namespace

TEST(PointTexts, LinesOfRecords) {
    Precision::PrecisionSettings three;
    TextExports::ParcelRecord p;
    p.Contours = {
        TextExports::Contour{u("17"),
                             {vertex(5432101.5, 301234.25, 12.5, 1, ""),
                              vertex(5432111, 301234.1256, {}, 2, "  "), vertex(1, 2, 3, 3, " A1 ")}}};
    // A contour gives its key, then its vertices with Y before X, then END. The third decimal is
    // rounded: 301234.1256 becomes 301234.126.
    EXPECT_EQ(PointTexts::GenerateLines(p, three),
              (QStringList{u("                 17"), u("      301234.250   5432101.500"),
                           u("      301234.126   5432111.000"), u("      2.000   1.000"), u("    END")}));
    // Here X comes before Y. A name that is empty or blank is replaced by the vertex number, while
    // " A1 " keeps its blanks; a missing height is written as 0.000.
    EXPECT_EQ(PointTexts::PointLines(p, three),
              (QStringList{u("1,5432101.500,301234.250,12.500,"), u("2,5432111.000,301234.126,0.000,"),
                           u(" A1 ,1.000,2.000,3.000,")}));
    Precision::PrecisionSettings two;
    two.Decimals[1] = 2;
    // 0.125 is exact in binary, so it is a true tie and goes to the even digit 2.
    EXPECT_EQ(PointTexts::CoordText(0.125, two), u("0.12")); // halves to even
    // A record without contours gives no line, not even END; the END that closes the file comes
    // from ExportGenerate.
    EXPECT_TRUE(PointTexts::GenerateLines(TextExports::ParcelRecord(), three).isEmpty());
}

VLM_BOTH_BACKENDS(PointTexts, FilesFromTheRegister, ExchangeDb& t) {
    QTemporaryDir dir;
    GreedGauges gauges;
    const Precision::PrecisionSettings precision;
    const int first = t.addParcel(u("1"), u("a"), {SquareRing(5000, 3000, 10)});
    const int second = t.addParcel(u("2"), u("b"), {SquareRing(6000, 3000, 10)});
    const int bare = t.addParcel(u("3"), u("c"), {});
    const QString path = dir.filePath(u("arc.txt"));
    PointTexts::Result r = PointTexts::ExportGenerate(t.conn, {first, bare, second}, path, precision, gauges);
    // A square has five vertices with the closing one, so a contour takes 1 + 5 + 1 = 7 lines. Two
    // of them and the file's final END make 15; the parcel without contours adds none.
    EXPECT_EQ(r.Lines, 15);
    const QList<QByteArray> lines = readAll(path).split('\n');
    // The text ends with a line feed, so split gives one empty piece more. The carriage returns
    // stay on the lines.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[1], QByteArray("      3000.000   5000.000\r"));
    EXPECT_EQ(lines[6], QByteArray("    END\r"));
    EXPECT_EQ(lines[14], QByteArray("    END\r"));
    EXPECT_FALSE(gauges.state().Visible);

    PointTexts::ExportGenerate(t.conn, {}, path, precision, gauges);
    EXPECT_EQ(readAll(path), QByteArray("    END\r\n"));

    const QString points = dir.filePath(u("points.txt"));
    r = PointTexts::ExportPoints(t.conn, first, points, precision, gauges);
    EXPECT_EQ(r.Lines, 5);
    EXPECT_TRUE(readAll(points).startsWith("1,5000.000,3000.000,0.000,\r\n2,5010.000,3000.000,0.000,\r\n"));
    // Written over the five lines from before, so an empty file shows that the old content was
    // replaced.
    PointTexts::ExportPoints(t.conn, bare, points, precision, gauges);
    EXPECT_TRUE(QFile::exists(points));
    EXPECT_TRUE(readAll(points).isEmpty());
}
