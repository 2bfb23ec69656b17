#include "platform/dataset/DatasetFormat.h"

#include <gtest/gtest.h>

using namespace DatasetFormat;

TEST(DatasetFormat, FloatThroughDisplayFormats) {
    struct Case {
        const char* format;
        long double value;
        const char* text;
    } cases[] = {
        {"0.00", 12.5L, "12,50"},
        {"0.00", -12.5L, "-12,50"},
        {"0.00", -0.001L, "0,00"},
        {"0 000.000", 5432123.4567L, "5432 123,457"},
        {"0 000.000", 5.1L, "0 005,100"},
        {"0 000.00000", 6543210.123456L, "6543 210,12346"},
        {"#,##0.00", 1234567.891L, "1 234 567,89"},
        {"#,##0.00", 12.0L, "12,00"},
        {"0.###", 2.5L, "2,5"},
        {"0.###", 2.0L, "2"},
        {"#.##", 0.5L, ",5"},
        {"0", 2.5L, "2"},
        {"0", 3.5L, "4"},
        {"0.00", 0.125L, "0,12"},
        {"0.00;(0.00)", -3.0L, "(3,00)"},
        {"0.00;-0.00;'ноль'", 0.0L, "ноль"},
        {"0.00 \"га\"", 1.5L, "1,50 га"},
        {"0.00E+00", 12345.0L, "1,23E+04"},
        {"0.0E-0", 0.00025L, "2,5E-4"},
        {"", 12.5L, "12,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatFloat(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text));
    }
}

TEST(DatasetFormat, FloatTextBothWays) {
    EXPECT_EQ(floatToText(12.5), "12,5");
    EXPECT_EQ(floatToText(0.1), "0,1");
    EXPECT_EQ(floatToText(100), "100");
    EXPECT_EQ(floatToText(-0.0), "0");
    EXPECT_EQ(floatToText(1e20), "1E20");
    EXPECT_EQ(floatToText(1.5e-7), "1,5E-7");
    EXPECT_EQ(floatToText(1.0 / 3), "0,333333333333333");

    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12,5", true, 12.5}, {" 1 234.5 ", true, 1234.5}, {"-,5", true, -0.5}, {"1e3", true, 1000},
        {"1,2,3", false, 0},  {"abc", false, 0},           {"", false, 0},      {"12,5 га", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = !c.ok;
        const long double v = textToFloat(QString::fromUtf8(c.text), &ok);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(double(v), c.value);
        }
    }
}

TEST(DatasetFormat, DatesBothWays) {
    const QDateTime t(QDate(2024, 1, 2), QTime(9, 5, 7));
    EXPECT_EQ(formatDateTime(t, "dd.mm.yyyy"), "02.01.2024");
    EXPECT_EQ(formatDateTime(t, "d.m.yy"), "2.1.24");
    EXPECT_EQ(formatDateTime(t, "hh:nn:ss"), "09:05:07");
    EXPECT_EQ(formatDateTime(t, "dd/mm/yyyy hh:mm"), "02.01.2024 09:05") << "m after h is minutes";
    EXPECT_EQ(formatDateTime(t, "yyyy \"р.\""), "2024 р.");
    EXPECT_EQ(formatDateTime(QDateTime(), "dd.mm.yyyy"), "");
    EXPECT_EQ(dateTimeToText(t), "02.01.2024 9:05:07");
    EXPECT_EQ(dateTimeToText(QDateTime(QDate(2024, 1, 2), QTime(0, 0))), "02.01.2024");

    struct Case {
        const char* text;
        QDateTime value; // invalid: refused
    } cases[] = {
        {"2.1.2024", QDateTime(QDate(2024, 1, 2), QTime(0, 0))},
        {"02.01.24", QDateTime(QDate(2024, 1, 2), QTime(0, 0))},
        {"02.01.2024 9:05", QDateTime(QDate(2024, 1, 2), QTime(9, 5))},
        {"02/01/2024 09:05:07", t},
        {"2024-01-02 09:05:07", t},
        {"31.02.2024", QDateTime()},
        {"02.01.2024 25:00", QDateTime()},
        {"вчора", QDateTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = false;
        const QDateTime v = textToDateTime(QString::fromUtf8(c.text), &ok);
        EXPECT_EQ(ok, c.value.isValid());
        if (c.value.isValid()) {
            EXPECT_EQ(v, c.value);
        }
    }
}
