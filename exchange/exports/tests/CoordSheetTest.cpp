// The coordinate sheet: its fixed columns, the direction angle's parts, the
// closing lines, and the sheets of a small register on both back ends, with
// and without the recalculation kept.
#include "exchange/exports/CoordSheet.h"
#include "common/GreedGauges.h"
#include "exchange/tests/ExchangeDb.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// Positions of the column bars, so that two lines can be compared by layout whatever their cells
// hold.
QList<int> bars(const QString& line) {
    QList<int> out;
    for (int i = 0; i < line.size(); ++i)
        if (line[i] == QLatin1Char('|'))
            out << i;
    return out;
}
// A file that cannot be opened reads as empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(CoordSheet, ColumnsOfTheVertexLine) {
    const QStringList header = CoordSheet::HeaderLines();
    ASSERT_EQ(header.size(), 3);
    for (const QString& line : header)
        EXPECT_EQ(line.size(), 74) << line.toStdString();
    EXPECT_EQ(CoordSheet::RuleLine(), QString(74, QLatin1Char('-')));

    // The cells between the eight bars are 5, 5, 4, 15, 15, 8 and 14 characters wide, 66 in all,
    // which with the bars makes the 74 of the header and the rule.
    const QString line = CoordSheet::VertexLine(3, 12, u("А"), u("5432 101,250"), u("1 234,500"), u("12,5"),
                                                90, 30, u("0,00"));
    EXPECT_EQ(line, u("|   3 |  12 | А  |  5432 101,250 |     1 234,500 |   12,5 |  90 30  0,00 |"));
    EXPECT_EQ(line.size(), 74);
    EXPECT_EQ(bars(line), bars(header[2]));
    // No letter: two blanks; a longer text pushes the bars.
    EXPECT_EQ(CoordSheet::VertexLine(1, 1, QString(), u("1"), u("2"), QString(), 0, 0, u("0,00")).mid(12, 5),
              u("|    "));
    // Widths are minimums. Fifteen digits do not fit the coordinate cell with its blanks, so the
    // line grows from 74 to 76 instead of losing digits.
    EXPECT_EQ(CoordSheet::VertexLine(1, 1, u("АБ"), u("123456789012345"), u("2"), QString(), 0, 0, u("0,00"))
                  .size(),
              76);

    // Seconds are rounded to two decimals before the parts are final. In the second row 59.9999
    // becomes 60.00, which carries into minute 59 and then into degree 10, giving 11 0 0,00. The
    // third row carries the same way and ends at 360, not wrapped to 0.
    const struct {
        double degrees;
        int d, m;
        const char* s;
    } angles[] = {
        {90.5, 90, 30, "0,00"},
        {10 + 59.0 / 60 + 59.9999 / 3600, 11, 0, "0,00"},
        {359 + 59.0 / 60 + 59.996 / 3600, 360, 0, "0,00"},
        {45.25 + 1.5 / 3600, 45, 15, "1,50"},
    };
    for (const auto& a : angles) {
        // Starting at -1 makes an output that was never set fail the comparison.
        int d = -1, m = -1;
        QString s;
        CoordSheet::AngleParts(a.degrees, d, m, s);
        EXPECT_EQ(d, a.d) << a.degrees;
        EXPECT_EQ(m, a.m) << a.degrees;
        EXPECT_EQ(s, u(a.s)) << a.degrees;
    }
}

TEST(CoordSheet, BlockWithoutContoursAndTheAreaLine) {
    CoordSheet::Parcel p;
    p.Address = u("вул. Садова, 1");
    p.Holder = u("Іваненко");
    p.Perimetr = 632.5;
    p.Area = 25000;
    p.Area_Type = 1;
    CoordSheet::Options o;
    QStringList lines = CoordSheet::Block(p, o);
    // A parcel without contours still has its 11 fixed lines; the vertex lines would stand before
    // the rule at index 7.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], u("  вул. Садова, 1"));
    EXPECT_EQ(lines[1], u("  Землекористувач: Іваненко"));
    EXPECT_EQ(lines[7], CoordSheet::RuleLine());
    EXPECT_EQ(lines[8], u("Периметр 632,5 м"));
    EXPECT_EQ(lines[9], u("Площа    2,50 га"));
    EXPECT_EQ(lines[10], QString());
    // Area_Type picks the unit: with 1 the 25000 is divided by 10000 and shown as 2,50 га, with 0
    // it stays in square metres.
    p.Area_Type = 0;
    EXPECT_EQ(CoordSheet::Block(p, o)[9], u("Площа    25000,00 кв.м"));
}

VLM_BOTH_BACKENDS(CoordSheet, SheetsOfTheMarkedParcels, ExchangeDb& t) {
    QTemporaryDir dir;
    GreedGauges gauges;
    const int first =
        t.addParcel(u("1"), u("вул. Садова, 1"),
                    {{{1, 5000, 3000}, {2, 5100, 3000}, {3, 5100, 3100}, {1, 5000, 3000}},
                     {{4, 6000, 3000}, {5, 6100, 3000}, {6, 6100, 3100}, {7, 6000, 3100}, {4, 6000, 3000}}});
    const int second = t.addParcel(u("2"), u("вул. Садова, 2"), {});
    t.holder({.ID_Object = first, .ID_Type = 2, .NameUser = u("Іваненко"), .DateFirst = t.date(2019, 1, 1)});
    // The tables whose snapshots tell whether a recalculation was kept or undone.
    const QStringList tables{u("Point"), u("Polygon"), u("Object")};
    QStringList before;
    for (const QString& table : tables)
        before << t.snapshot(table);

    CoordSheet::Options o;
    const QString kept = dir.filePath(u("kept.txt")), undone = dir.filePath(u("undone.txt"));
    CoordSheet::Result r = CoordSheet::Export(t.conn, {first, second}, undone, false, o, gauges);
    EXPECT_EQ(r.Parcels, 2);
    QStringList after;
    for (const QString& table : tables)
        after << t.snapshot(table);
    EXPECT_EQ(after, before);

    CoordSheet::Export(t.conn, {first, second}, kept, true, o, gauges);
    // The store flag decides what stays in the database, never what the sheet says.
    EXPECT_EQ(readAll(kept), readAll(undone));
    QStringList stored;
    for (const QString& table : tables)
        stored << t.snapshot(table);
    EXPECT_NE(stored, before); // distances, angles, areas written

    QString text = CodePage::fromCp1251(readAll(kept));
    ASSERT_TRUE(text.endsWith(u("\r\n")));
    // The last line break is cut off first, otherwise split would add an empty line at the end.
    text.chop(2);
    const QStringList lines = text.split(u("\r\n"));
    // The first parcel has 11 fixed lines plus 4 and 5 vertices, closing ones included; the second
    // has no contours and just the 11.
    ASSERT_EQ(lines.size(), 11 + 9 + 11);
    EXPECT_EQ(lines[1], u("  Землекористувач: Іваненко"));
    // Numbering runs on from the first contour into the second, 1 to 9, without starting again.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(lines[7 + i].left(5), QStringLiteral("|%1").arg(i + 1, 4)) << i;
        EXPECT_EQ(lines[7 + i].size(), 74) << lines[7 + i].toStdString();
    }
    EXPECT_EQ(lines[7].mid(6, 11), u("|   1 |    "));
    EXPECT_EQ(lines[7].mid(17, 16), u("|     5 000,000 "));
    EXPECT_EQ(lines[19], QString());
    EXPECT_EQ(lines[20], u("  вул. Садова, 2"));
    EXPECT_EQ(lines[21], u("  Землекористувач: "));
    EXPECT_EQ(lines[27], CoordSheet::RuleLine());
    EXPECT_EQ(lines[30], QString());

    // A recalculation that fails stops the run with its message: the parcel
    // before it stays recalculated, the previous file stays.
    const int broken =
        t.addParcel(u("3"), u("вул. Садова, 3"), {{{1, 0, 0}, {2, 1.5e308, 0}, {3, -1.5e308, 1}, {1, 0, 0}}});
    const int third = t.addParcel(u("4"), u("вул. Садова, 4"), {SquareRing(7000, 3000, 10)});
    const QByteArray previous = readAll(kept);
    const QStringList thirdBefore = t.snapshot(u("Point"));
    // The broken parcel's coordinates span 1.5e308 to -1.5e308, and their difference of 3e308 is
    // beyond the range of a double. The good parcel goes first, so that its stored recalculation
    // can be seen after the throw.
    EXPECT_THROW(CoordSheet::Export(t.conn, {third, broken}, kept, true, o, gauges), VlmError);
    EXPECT_EQ(readAll(kept), previous);
    EXPECT_NE(t.snapshot(u("Point")), thirdBefore);
    // The progress window has to be closed on the way out of a failure too.
    EXPECT_FALSE(gauges.state().Visible);
}
