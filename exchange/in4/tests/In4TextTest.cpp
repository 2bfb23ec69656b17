/*
 * Checks how values become the text of an exchange file, from the smallest piece to the file's
 * name. Single values are formatted and escaped first, then gathered into lists and point lines,
 * then encoded as Windows or DOS bytes. Most tests are tables of input and exact expected text,
 * because the output must match character by character. Only the point register and the list
 * builder carry state between calls, so the order of calls in their tests matters.
 */
#include "exchange/in4/In4Text.h"
#include "platform/system/CodePage.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace In4;

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// Sets the decimals of coordinates alone; the other settings keep their defaults.
Geometry::PrecisionSettings coordDecimals(int d) {
    Geometry::PrecisionSettings p;
    p.Decimals[Geometry::Coordinates] = d;
    return p;
}
} // namespace

// Stands outside the unnamed namespace on purpose: GoogleTest finds PrintTo by argument-dependent
// lookup in QString's own namespace, the global one. Without it a failed comparison would not show
// the string as plain text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Text values are quoted and numbers are bare, and both end in a comma. Escaping turns a wholly
// blank text into "-" but keeps the blanks around a real one. A bar passes through unchanged.
TEST(In4Values, LinesAndEscaping) {
    EXPECT_EQ(TextLine(u("SZ"), u("га.")), u("SZ=\"га.\","));
    EXPECT_EQ(NumberLine(u("AB"), u("2500.00")), u("AB=2500.00,"));
    EXPECT_EQ(CommentLine(u("Участок 1")), u("# Участок 1"));
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{"", "-"},      {"   ", "-"},   {"Сад \"Мир\"", "Сад \\\"Мир\\\""},
                 {" a ", " a "}, {"\"", "\\\""}, {"a|b", "a|b"}};
    for (const auto& c : cases)
        EXPECT_EQ(Escaped(u(c.text)), u(c.expected)) << c.text;
}

TEST(In4Values, NumberForms) {
    // Unit 1 divides by 10000 and keeps up to four decimals without trailing zeros, whatever the
    // decimals argument says: 12345.6 becomes 1.23456 and then "1.2346". Units 0 and 2 leave the
    // value undivided and write exactly the decimals asked for.
    const struct {
        double area;
        int type;
        int decimals;
        const char* expected;
    } areas[] = {{2500, 1, 2, "0.25"},      {10000, 1, 2, "1"},
                 {12345.4, 1, 2, "1.2345"}, {12345.6, 1, 2, "1.2346"},
                 {2500, 0, 2, "2500.00"},   {2500.456, 0, 3, "2500.456"},
                 {0.5, 0, 2, "0.50"},       {1234567.891, 2, 2, "1234567.89"}};
    for (const auto& c : areas)
        EXPECT_EQ(AreaText(c.area, c.type, c.decimals), u(c.expected)) << c.area << " unit " << c.type;

    // An exact tie goes to the even digit, so -3.125 gives "-3.12". The plain form drops needless
    // zeros and must not turn to an exponent for large values such as 1234567.5.
    const struct {
        double value;
        const char* two;
        const char* plain;
    } numbers[] = {{12.5, "12.50", "12.5"},          {0, "0.00", "0"},
                   {123.4567, "123.46", "123.4567"}, {12, "12.00", "12"},
                   {-3.125, "-3.12", "-3.125"},      {1234567.5, "1234567.50", "1234567.5"}};
    for (const auto& c : numbers) {
        EXPECT_EQ(TwoDecimals(c.value), u(c.two)) << c.value;
        EXPECT_EQ(PlainNumber(c.value), u(c.plain)) << c.value;
    }

    // A small negative value that rounds to nothing loses its sign: -0.0004 is "0.000", not
    // "-0.000". 0.125 is another exact tie and gives "0.12".
    const struct {
        double value;
        int decimals;
        const char* expected;
    } coords[] = {{125.5, 3, "125.500"},
                  {123.456, 2, "123.46"},
                  {5432109.8764, 3, "5432109.876"},
                  {-0.0004, 3, "0.000"},
                  {7, 0, "7"},
                  {0.125, 2, "0.12"}};
    for (const auto& c : coords)
        EXPECT_EQ(CoordinateText(c.value, coordDecimals(c.decimals)), u(c.expected)) << c.value;
}

TEST(In4Values, DatesAndIntegers) {
    // Midnight means a date without a time, so the time is written only when it is not 0:00. The
    // hour has no leading zero, while minutes and seconds do.
    EXPECT_EQ(DateText(QDateTime(QDate(2004, 3, 5), QTime(0, 0))), u("05.03.2004"));
    EXPECT_EQ(DateText(QDateTime(QDate(2004, 3, 5), QTime(9, 5, 7))), u("05.03.2004 9:05:07"));
    EXPECT_EQ(DateText(QDate(1999, 12, 31)), u("31.12.1999"));
    // A null gives an empty string here, not "-"; the dash is put in later, by escaping or by the
    // list builder.
    EXPECT_EQ(DateText(QVariant()), QString());
    EXPECT_EQ(IntegerText(QVariant()), QString());
    EXPECT_EQ(IntegerText(QVariant(42)), u("42"));
}

TEST(In4Values, ListBuilder) {
    // Three records feed the items in step; an item blank as a whole is "-".
    ListBuilder au(3);
    // Records come in as rows and go out as columns: the first item collects "a", nothing and "c"
    // as "a||c". The empty middle value keeps its bars, so a position still tells which record it
    // belongs to.
    au.AddRecord({u("a"), u(""), u("x")});
    au.AddRecord({u(""), u(""), u("")});
    au.AddRecord({u("c"), u(""), u("z")});
    EXPECT_EQ(au.Text(), u("a||c,||,x||z"));

    ListBuilder one(4);
    one.AddRecord({u("Н"), u(""), u("12.00")}); // a short record leaves the rest empty
    EXPECT_EQ(one.Text(), u("Н,-,12.00,-"));

    ListBuilder none(3);
    // With no records each item still has its place, so a reader that counts fields finds all
    // three.
    EXPECT_EQ(none.Text(), u("-,-,-"));
    EXPECT_EQ(none.Records(), 0);

    ListBuilder blanks(2);
    blanks.AddRecord({u(" "), u("b")});
    EXPECT_EQ(blanks.Text(), u("-,b"));
}

TEST(In4Points, LinesAndFinalComma) {
    // The flag decides the final comma: true writes it, and false leaves it off, as on the last
    // point. The precision applies to X, Y and H, while MX, MY and MH keep two decimals even when
    // it is 3.
    const auto p = coordDecimals(3);
    EXPECT_EQ(PointLine(1, 17, 5432109.1234, 1234567.5, 0, true, p),
              u("N=1,NP=\"17\",X=5432109.123,Y=1234567.500,H=0.000,MX=0.00,MY=0.00,MH=0.00,"));
    EXPECT_EQ(PointLine(12, 3, 1, 2, 101.25, false, p),
              u("N=12,NP=\"3\",X=1.000,Y=2.000,H=101.250,MX=0.00,MY=0.00,MH=0.00"));
    EXPECT_EQ(PointLine(1, 1, 123.456, 0, 0, false, coordDecimals(2)),
              u("N=1,NP=\"1\",X=123.46,Y=0.00,H=0.00,MX=0.00,MY=0.00,MH=0.00"));
}

TEST(In4Points, NumberPoint) {
    // Numbers depend on everything given since the last Clear, so these calls cannot be reordered.
    In4PointRegister r;
    // A new point takes its key.
    EXPECT_EQ(r.NumberPoint(10, 1.0, 2.0, 0), 10);
    // The same X and Y keep their number whatever the height and key.
    EXPECT_EQ(r.NumberPoint(99, 1.0, 2.0, 55.5), 10);
    // Only exactly equal coordinates are the same place.
    EXPECT_EQ(r.NumberPoint(11, 1.0, 2.0000001, 0), 11);
    // A key already given as a number moves past the largest.
    EXPECT_EQ(r.NumberPoint(10, 3.0, 4.0, 0), 12);
    // A free key is used as it is, even below the largest number given. The next call asks for 12,
    // which was handed out above, and so gets 13.
    EXPECT_EQ(r.NumberPoint(5, 5.0, 6.0, 0), 5);
    EXPECT_EQ(r.NumberPoint(12, 7.0, 8.0, 0), 13);
    // Zero and negative zero are the same place.
    EXPECT_EQ(r.NumberPoint(40, 0.0, 0.0, 0), 40);
    // The two zeros differ in their bits though they compare equal, so a lookup by raw bytes would
    // split this place in two.
    EXPECT_EQ(r.NumberPoint(41, -0.0, 0.0, 0), 40);
    // Nine calls made six places: 10, 11, 12, 5, 13 and 40.
    EXPECT_EQ(r.Count(), 6);

    r.Clear();
    EXPECT_EQ(r.Count(), 0);
    // After Clear the place that had been 12 gets its key 10, since neither coordinates nor
    // numbers are remembered.
    EXPECT_EQ(r.NumberPoint(10, 3.0, 4.0, 0), 10);
}

TEST(In4Bytes, WindowsAndDosForms) {
    const QStringList lines{u("BL,"), u("NM=\"Петренко| Ґава?\","), u("AD=\"с. Іванівка сільська\",")};
    const QByteArray ansi = EncodeLines(lines);
    // Each line ends in CR LF, the last one too.
    EXPECT_EQ(ansi.count("\r\n"), 3);
    EXPECT_TRUE(ansi.endsWith("\r\n"));
    EXPECT_EQ(CodePage::fromCp1251(ansi), lines.join(u("\r\n")) + u("\r\n"));

    const QByteArray dos = EncodeLinesDos(lines);
    EXPECT_EQ(dos.count("\r\n"), 3);
    // "і" is a Latin "i", "І", "Ґ" and the name's "?" are "I"; Cyrillic stays.
    EXPECT_EQ(CodePage::fromCp866(dos),
              u("BL,\r\nNM=\"Петренко| Iава") + u("I\",\r\nAD=\"с. Iванiвка сiльська\",\r\n"));
    // A line far beyond 255 characters is converted whole.
    const QString longLine = QString(1000, QChar(0x0456)) + u("ж");
    const QByteArray longDos = EncodeLinesDos({longLine});
    EXPECT_EQ(longDos, QByteArray(1000, 'i') + CodePage::toCp866(u("ж")) + "\r\n");
    // A character Windows-1251 lacks is "?" there and so "I" in DOS.
    EXPECT_EQ(EncodeLines({u("a€b✓")}), QByteArray("a\x88"
                                                   "b?\r\n"));
    EXPECT_EQ(EncodeLinesDos({u("a✓")}), QByteArray("aI\r\n"));
}

TEST(In4Names, FileNames) {
    // Without separators only digits are kept, and "abc", having none, gives "0". With separators
    // each unsuitable character, slashes included, becomes one underscore, so the result holds no
    // directory part. An empty or one-letter text gives way to a zero pattern ending in the
    // ordinal, padded to four digits but never cut: 12345 stays whole.
    const struct {
        const char* text;
        int ordinal;
        bool separator;
        const char* expected;
    } cases[] = {
        {"4810136900:01:001:0017", 1, false, "4810136900010010017"},
        {"4810136900:01:001:0017", 1, true, "4810136900_01_001_0017"},
        {"", 5, false, "0000000000000000005"},
        {"", 5, true, "0000000000_00_000_0005"},
        {"x", 12345, true, "0000000000_00_000_12345"},
        {"abc", 1, false, "0"},
        {"../../x:1", 1, true, ".._.._x_1"},
        {"12/34", 1, true, "12_34"},
        {"a\\b c*?", 1, true, "a_b_c__"},
        {"Ділянка-1.2", 1, true, "Ділянка-1.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileBaseName(u(c.text), c.ordinal, c.separator), u(c.expected)) << c.text;

    // The extension goes before the digits are picked, in any letter case and even when doubled.
    // Otherwise its own 4 would join the name: "abc.In4" would give "4", and "5.in4 copy" would
    // give "54".
    const struct {
        const char* typed;
        bool separator;
        const char* expected;
    } typed[] = {{"abc.In4", false, "0"},  {"12:34.IN4", true, "12_34"}, {"a", false, "0000000000000000001"},
                 {"x.in4.in4", true, "x"}, {"123", false, "123"},        {"5.in4 copy", false, "5"}};
    for (const auto& c : typed)
        EXPECT_EQ(TypedBaseName(u(c.typed), c.separator), u(c.expected)) << c.typed;

    EXPECT_EQ(ProposedFileName(u("4810136900:01:001:0017"), false), u("4810136900010010017.In4"));
    EXPECT_EQ(ProposedFileName(u("4810136900:01:001:0017"), true), u("4810136900_01_001_0017.In4"));
    // The directory may end in a slash or not; the path has exactly one before the name.
    EXPECT_EQ(FilePath(u("/tmp/out"), u("12")), u("/tmp/out/12.In4"));
    EXPECT_EQ(FilePath(u("/tmp/out/"), u("12")), u("/tmp/out/12.In4"));
}
