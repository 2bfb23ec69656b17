/*
 * Checks how numbers and dates turn into text and back, and how stored date values become field
 * values. Numbers are written with a decimal comma, and a display format decides grouping,
 * rounding and sign. Most tests run a table of cases, each under a trace that names the failing
 * one. The stored-date test has no table of expected results: it reads every value a second,
 * slower way and demands the same outcome, so a change to the fast reading has to keep in step
 * with the general one.
 */
#include "platform/dataset/DatasetFormat.h"

#include "platform/VlmError.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetInternal.h"
#include "platform/sql/SqlDialect.h"

#include <gtest/gtest.h>

using namespace DatasetFormat;

TEST(DatasetFormat, FloatThroughDisplayFormats) {
    struct Case {
        // Up to three sections divided by semicolons: the second serves negative numbers and
        // writes its own sign, so -3 gives (3,00), and the third serves zero. A comma between the
        // digit signs groups every three digits, while the blank in "0 000.000" stands at one
        // place only: 5432123.4567 gives 5432 123,457.
        const char* format;
        // Halves that binary holds exactly go to the even digit: 2.5 gives 2, 3.5 gives 4 and
        // 0.125 gives 0,12. For dms the fraction becomes minutes and seconds: 0.26 of a degree is
        // 936 seconds, or 15'36". Rounding carries upward, so 179.99999, which is 3599.964 seconds
        // past 179, becomes 180°00'00" and never shows 60 seconds.
        long double value;
        // A number that rounds to zero loses its minus, as -0.001 does under two decimals.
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
        {"dms", 90.0L, "90°00'00\""},
        {"dms", 89.98888888888889L, "89°59'20\""},
        {"dms", 179.99999L, "180°00'00\""},
        {"dms", -30.26L, "-30°15'36\""},
        {"dms", 0.0L, "0°00'00\""},
        {"dms.0", 45.2525L, "45°15'09,0\""},
        {"dms.00", 359.9999999L, "360°00'00,00\""},
        {"dms.00", 12.000125L, "12°00'00,45\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatFloat(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text));
    }
}

// Without a format a number gets at most 15 significant digits, as one third shows, and that keeps
// 0.1 from trailing binary noise. Negative zero is written without its sign, and very large or
// small values take an exponent.
TEST(DatasetFormat, FloatTextBothWays) {
    EXPECT_EQ(floatToText(12.5), "12,5");
    EXPECT_EQ(floatToText(0.1), "0,1");
    EXPECT_EQ(floatToText(100), "100");
    EXPECT_EQ(floatToText(-0.0), "0");
    EXPECT_EQ(floatToText(1e20), "1E20");
    EXPECT_EQ(floatToText(1.5e-7), "1,5E-7");
    EXPECT_EQ(floatToText(1.0 / 3), "0,333333333333333");

    // Typed numbers may use a comma or a point, blanks between digits and no digit before the
    // separator. A second separator, a unit after the number or an empty text is refused.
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
        // Starts as the opposite of the expected answer, so the check fails if the call leaves the
        // flag untouched.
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
    // An invalid date gives an empty text whatever the format.
    EXPECT_EQ(formatDateTime(QDateTime(), "dd.mm.yyyy"), "");
    // The default text writes the hour without a leading zero and drops the time altogether at
    // midnight, as the next check shows.
    EXPECT_EQ(dateTimeToText(t), "02.01.2024 9:05:07");
    EXPECT_EQ(dateTimeToText(QDateTime(QDate(2024, 1, 2), QTime(0, 0))), "02.01.2024");

    // Dots, slashes and the ISO form are all accepted, and the year 24 means 2024. The date and
    // time have to exist: 31 February and 25 o'clock are refused, not carried over into the next
    // month or day.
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

// Stored dates are read digit by digit when they have the fixed ISO form;
// every value, its type and its time spec are those the general readers
// (the date parser of the dialect, then the field's normalisation) give,
// whatever the text.
TEST(DatasetFormat, StoredDatesReadAsTheGeneralReadersReadThem) {
    // The slow reading used as the yardstick: a null skips the dialect's parser and goes straight
    // to the field's normalisation.
    const auto general = [](const DatasetField& f, QVariant v) {
        if (!DatasetInternal::isNull(v))
            v = SqlDialect::dateFromDb(v);
        try {
            return f.normalize(v);
        } catch (const VlmError&) {
            // When normalisation refuses the value, the result of the dialect's parser stands, and
            // the fast reading has to return that too.
            return v;
        }
    };
    // Many of the texts are one step away from the fixed form, such as a one-digit month, a stray
    // blank or a fraction of one or four digits, to catch a fast reader that accepts too much.
    const QVariant values[] = {
        QVariant(),
        QVariant(QMetaType(QMetaType::QString)),
        "2024-01-02",
        "2024-01-02 09:05:07",
        "2024-01-02T09:05:07",
        "2024-01-02 09:05:07.250",
        "2024-01-02T23:59:59.999",
        "1899-12-30 00:00:00",
        "0001-01-01 00:00:00",
        "9999-12-31 23:59:59",
        "2024-02-29 12:00:00",
        // Skipped or passed twice where the zone changes its offset (Kyiv,
        // New York, Lord Howe, Apia), and times close to those changes.
        "2024-10-25 03:30:00",
        "2024-03-31 03:30:00",
        "2024-10-27 03:30:00",
        "2024-10-27 02:59:59",
        "2024-10-27 03:00:00",
        "2024-10-27 04:00:00",
        "2024-10-28 03:30:00",
        "2024-03-10 02:30:00",
        "2024-11-03 01:30:00",
        "2024-04-07 01:45:00",
        "2024-10-06 02:15:00",
        "2011-12-30 12:00:00",
        "2011-12-30",
        // Left to the general reader.
        "2024-01-02 09:05:07.5",
        "2024-01-02 09:05:07.1234",
        " 2024-01-02 09:05:07",
        "2024-01-02 09:05:07 ",
        "2024-01-02 09:05",
        "2024-01-02Z",
        "2024-01-02 09:05:07Z",
        "2024-01-02 09:05:07+02:00",
        "2023-02-29 00:00:00",
        "2024-13-01",
        "2024-01-02 24:00:00",
        "2024-01-02 23:59:60",
        "0000-01-01",
        "2024/01/02",
        "2024-1-2",
        "02.01.2024",
        "+024-01-02",
        "20240102",
        "",
        "вчора",
        QDateTime(QDate(2024, 1, 2), QTime(9, 5, 7, 250)),
        QDateTime(QDate(2024, 1, 2), QTime(9, 5), Qt::UTC),
        QDateTime(),
        QDate(2024, 1, 2),
        QDate(),
        qlonglong(45000),
    };
    // The entries near clock changes are special only when the tests run in one of those zones;
    // elsewhere they are ordinary times.
    for (const FieldType type : {FieldType::Date, FieldType::DateTime, FieldType::Time}) {
        const DatasetField f(nullptr, "D", FieldKind::Data, type, 0);
        for (const QVariant& v : values) {
            SCOPED_TRACE(
                QString("%1 %2 %3").arg(int(type)).arg(v.typeName()).arg(v.toString()).toStdString());
            const QVariant fast = DatasetInternal::fromDb(f, v);
            QVariant slow = general(f, v);
            // A date alone is the date written even where the local zone
            // skips that wall time (the general reader gives the moment
            // after the change there, which can be the next day).
            QDate date;
            QTime time;
            // In Apia 30 December 2011 was skipped entirely, so the general reader would move that
            // text to the 31st, while a Date field must keep the 30th.
            if (type == FieldType::Date && v.metaType().id() == QMetaType::QString &&
                isoDateTime(v.toString(), date, time) && !QDateTime(date, time).isValid())
                slow = date;
            // A differing type ends the test here, because the checks below pick their comparison
            // by the type of the slow value alone.
            ASSERT_STREQ(fast.typeName(), slow.typeName());
            EXPECT_EQ(fast, slow);
            if (slow.metaType().id() == QMetaType::QDateTime) {
                // QDateTime equality compares moments, so a UTC value and a local one can be
                // equal; the time spec needs its own check.
                EXPECT_EQ(fast.toDateTime().timeSpec(), slow.toDateTime().timeSpec());
                // In Kyiv 03:30 on 27 October 2024 came twice, an hour apart, and both readers
                // must pick the same one.
                EXPECT_EQ(fast.toDateTime().toMSecsSinceEpoch(), slow.toDateTime().toMSecsSinceEpoch());
            }
        }
    }
    // Typed dates read the same through the fixed form.
    for (const QVariant& v : values) {
        if (v.metaType().id() != QMetaType::QString)
            continue;
        SCOPED_TRACE(v.toString().toStdString());
        QDateTime general;
        // Tried in turn until one pattern fits the whole trimmed text, so a time with milliseconds
        // fails the first and is taken by the second.
        for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                              "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd"}) {
            general = QDateTime::fromString(v.toString().trimmed(), QLatin1String(f));
            if (general.isValid())
                break;
        }
        // Texts that fit none of the patterns, such as 02.01.2024, are left out here.
        if (!general.isValid())
            continue;
        bool ok = false;
        const QDateTime typed = textToDateTime(v.toString(), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(typed, general);
        EXPECT_EQ(typed.timeSpec(), general.timeSpec());
    }
}
