// The import pane without its window: selections, reversing, offsets and
// the lines read from the current parcel's points.
#include "exchange/points/PointPane.h"
#include "exchange/tests/ErrorText.h"
#include "geometry/GeometryRounding.h"
#include "platform/VlmError.h"

#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// A point line with its code text from column 50.
QString pl(int number, const QString& code) {
    return Geometry::FormatPointLine(QString::number(number), code, 100 + number, 200 + number, 0,
                                     Precision::PrecisionSettings());
}
} // namespace

TEST(PointPane, SelectionByLetter) {
    // Code texts: a letter third ("12A34" keeps for "A"), a four-character
    // code given its "1", a code without letters, a short code.
    const QStringList pane = {"header",       pl(1, "12A34"), pl(2, "2B34"),
                              pl(3, "12345"), pl(4, "X"),     pl(5, "12C34")};
    const struct {
        const char* edit4;
        const char* edit3;
        QStringList kept;
    } cases[] = {
        {"", "0", pane},
        // An empty selection keeps every line from the start line on.
        {"", "2", pane.mid(2)},
        {" A ", "1", {pl(1, "12A34"), pl(3, "12345"), pl(4, "X")}},
        {"BC", "1", {pl(2, "2B34"), pl(3, "12345"), pl(4, "X"), pl(5, "12C34")}},
        // A start line past the last line empties the pane.
        {"", "9", {}},
        {"A", "9", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edit4) + "/" + c.edit3);
        PointPane p;
        p.Lines = pane;
        p.Edit4 = QString::fromLatin1(c.edit4);
        p.Edit3 = QString::fromLatin1(c.edit3);
        p.SelectByLetter();
        EXPECT_EQ(p.Lines, c.kept);
        EXPECT_EQ(p.Edit3, "0");
    }
}

TEST(PointPane, SelectionByName) {
    const QStringList pane = {"1 100 200 0 межа", "2 100 200 0", "3 100 200 0 поле", "4 100 200 0",
                              "5 100 200 0 межа2"};
    const struct {
        const char* edit4;
        const char* edit3;
        QStringList kept;
    } cases[] = {
        // A line without a name follows the line before it.
        {"межа", "0", {pane[0], pane[1], pane[4]}},
        // The first line looked at without a name is dropped.
        {"межа", "1", {pane[4]}},
        {"поле", "0", {pane[2], pane[3]}},
        // An empty selection occurs in no name.
        {"", "0", {}},
        {"межа", "7", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edit4) + "/" + c.edit3);
        PointPane p;
        p.Lines = pane;
        p.Edit4 = u(c.edit4);
        p.Edit3 = QString::fromLatin1(c.edit3);
        p.SelectByName();
        EXPECT_EQ(p.Lines, c.kept);
        EXPECT_EQ(p.Edit3, "0");
    }
}

TEST(PointPane, ReverseKeepsTheLinesWithoutAnEmptyFirstOne) {
    PointPane p;
    p.SetText(QStringLiteral("a 1\r\nb 2\r\nc 3\r\n"));
    ASSERT_EQ(p.Lines.size(), 3);
    p.Reverse();
    EXPECT_EQ(p.Lines, (QStringList{"c 3", "b 2", "a 1"}));
    p.Lines = {"x", "y", ""};
    p.Reverse();
    EXPECT_EQ(p.Lines, (QStringList{"y", "x"}));
    p.Lines.clear();
    p.Reverse();
    EXPECT_TRUE(p.Lines.isEmpty());
}

TEST(PointPane, FieldsAndOffsets) {
    PointPane p;
    long double x = -5, y = 7;
    p.ApplyOffsets(x, y);
    EXPECT_EQ(double(x), 999995.0);
    EXPECT_EQ(double(y), 7.0);
    p.Offsets = PointPane::Offset::Given;
    p.Edit1 = QStringLiteral(" 1000000");
    p.Edit2 = QStringLiteral("0");
    x = 5;
    y = 7;
    p.ApplyOffsets(x, y);
    EXPECT_EQ(double(x), 1000005.0);
    EXPECT_EQ(double(y), 7.0);
    const struct {
        QString PointPane::*field;
        const char* text;
        const char* named;
    } bad[] = {
        {&PointPane::Edit1, "1,5", "Смещение Х"},
        {&PointPane::Edit2, "", "Смещение Y"},
        {&PointPane::Edit3, "a", "Операции со строки"},
        {&PointPane::Edit3, "-1", "Операции со строки"},
    };
    for (const auto& b : bad) {
        PointPane q;
        q.Offsets = PointPane::Offset::Given;
        q.*(b.field) = QString::fromLatin1(b.text);
        EXPECT_TRUE(errorOf([&] {
                        long double a = 0, c = 0;
                        q.ApplyOffsets(a, c);
                        q.StartLine();
                    }).startsWith(u(b.named)))
            << b.text;
    }
    // A selection that fails leaves the pane as it was.
    PointPane s;
    s.Lines = {"a"};
    s.Edit3 = QStringLiteral("x");
    EXPECT_THROW(s.SelectByLetter(), VlmError);
    EXPECT_EQ(s.Lines, QStringList{"a"});
}

TEST(PointPane, PointsAppendedWithTheirCodeTexts) {
    const Precision::PrecisionSettings precision;
    PointPane p;
    p.Lines = {"kept"};
    p.Edit3 = QStringLiteral("4");
    const QVector<PointPane::SourcePoint> points = {
        {1, 2, 3, QStringLiteral(" Іваненко "), {QStringLiteral("Іваненко"), QStringLiteral(" Петренко ")}},
        // An empty base gets ten blanks before the second segment's text.
        {4, 5, 6, QString(), {QStringLiteral("a"), QStringLiteral("b")}},
        // A blank first segment adds nothing; neither does a single one.
        {7, 8, 9, QStringLiteral("x"), {QStringLiteral(" "), QStringLiteral("b")}},
        {7, 8, 9, QStringLiteral("y"), {QStringLiteral("z")}},
        {7, 8, 9, QStringLiteral("twelve chars"), {QStringLiteral("a"), QStringLiteral("b")}},
    };
    p.AppendPoints(points, precision);
    auto line = [&](const char* number, const QString& code, long double x, long double y, long double h) {
        return Geometry::FormatPointLine(QString::fromLatin1(number), code, x, y, h, precision);
    };
    EXPECT_EQ(p.Lines,
              (QStringList{"kept", line("1", u("Іваненко   Петренко"), 1, 2, 3),
                           line("2", QString(), 4, 5, 6) + QString(10, ' ') + "b", line("3", "x", 7, 8, 9),
                           line("4", "y", 7, 8, 9), line("5", "twelve charsb", 7, 8, 9)}));
    EXPECT_EQ(p.Edit3, "0");
    // After an empty base the name stands at column 60.
    EXPECT_EQ(p.Lines.at(2).mid(49), QString(10, ' ') + "b");
}
