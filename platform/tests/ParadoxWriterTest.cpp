// Writing Paradox tables: every writable type and Null, both code pages,
// chains of blocks and wide records, read back by our reader and by pxlib
// as the reference; what cannot be written is refused.
#include "platform/VlmError.h"
#include "platform/system/ParadoxTable.h"
#include "testsupport/ParadoxFixture.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>

namespace {
// Makes 1 January of year 1 day 1; 1 February 2003, Julian day 2452672, becomes 731247.
constexpr qint64 kJulianOffset = 1721425;

// The rows and the checks of the test below go by position, so a change of order here has to be
// made there too.
QList<ParadoxField> allTypes() {
    return {{QStringLiteral("Name"), ParadoxType::Alpha, 21, 0},
            {QStringLiteral("Day"), ParadoxType::Date, 0, 0},
            {QStringLiteral("Small"), ParadoxType::Short, 0, 0},
            {QStringLiteral("Count"), ParadoxType::Long, 0, 0},
            {QStringLiteral("Money"), ParadoxType::Currency, 0, 0},
            {QStringLiteral("Area"), ParadoxType::Number, 0, 0},
            {QStringLiteral("Done"), ParadoxType::Logical, 0, 0},
            {QStringLiteral("At"), ParadoxType::Time, 0, 0},
            {QStringLiteral("DateEdit"), ParadoxType::Timestamp, 0, 0}};
}

// Names the table after the file, "Types1251.db" giving "Types1251", and calls finish() before it
// returns the path, so that the readers meet a completed table.
QString write(const QString& folder, const QString& file, const QList<ParadoxField>& fields,
              const QList<QVariantList>& rows, int codePage) {
    const QString path = QDir(folder).filePath(file);
    ParadoxWriter w(path, QFileInfo(file).completeBaseName(), fields, codePage);
    for (const QVariantList& r : rows)
        w.append(r);
    w.finish();
    return path;
}
} // namespace

TEST(ParadoxWriter, TypesAndNullsReadBackByBothReaders) {
    QTemporaryDir dir;
    const QDateTime stamp(QDate(2003, 2, 1), QTime(10, 11, 12, 345));
    // In turn: ordinary values, zeros, a row of Nulls, and extremes such as a text longer than its
    // field. The lowest Long tried is -2147483647, one above the 32-bit minimum.
    const QList<QVariantList> rows = {
        {QString::fromUtf8("Київ, вул. Гонти"), QDate(2003, 2, 1), -7, 123456, 12.5, -0.25, true,
         QTime(23, 59, 58), stamp},
        {QString(), QVariant(), 0, 0, 0.0, -0.0, false, QTime(0, 0), QDateTime(QDate(1, 1, 1), QTime(0, 0))},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant()},
        {QString::fromUtf8("текст длиннее двадцати одного знака"), QDate(1899, 12, 30), 32767, -2147483647,
         -1e9, 1e300, true, QVariant(), QDateTime(QDate(2099, 12, 31), QTime(1, 2, 3))},
    };
    for (int codePage : {1251, 866}) {
        SCOPED_TRACE(codePage);
        const QString path =
            write(dir.path(), QStringLiteral("Types%1.db").arg(codePage), allTypes(), rows, codePage);
        const ParadoxTable t = ParadoxTable::Read(path);
        EXPECT_EQ(t.CodePage, codePage);
        EXPECT_EQ(t.Version, 0x0C);
        ASSERT_EQ(t.Fields.size(), 9);
        EXPECT_EQ(t.Fields[0].Size, 21);
        ASSERT_EQ(t.Records.size(), rows.size());
        const QVariantList& first = t.Records[0];
        EXPECT_EQ(first[0].toString(), QString::fromUtf8("Київ, вул. Гонти"));
        EXPECT_EQ(first[1].toDate(), QDate(2003, 2, 1));
        EXPECT_EQ(first[2].toInt(), -7);
        EXPECT_EQ(first[3].toInt(), 123456);
        EXPECT_DOUBLE_EQ(first[4].toDouble(), 12.5);
        EXPECT_DOUBLE_EQ(first[5].toDouble(), -0.25);
        EXPECT_TRUE(first[6].toBool());
        EXPECT_EQ(first[7].toTime(), QTime(23, 59, 58));
        EXPECT_EQ(first[8].toDateTime(), stamp);
        // Zeros are values, not Null; an empty text is Null.
        const QVariantList& zeros = t.Records[1];
        EXPECT_FALSE(zeros[0].isValid());
        // Starts at 2 because Day, column 1, was given as Null in this row.
        for (int i = 2; i <= 8; ++i)
            EXPECT_TRUE(zeros[i].isValid()) << i;
        // -0.0 was written; EXPECT_DOUBLE_EQ takes it as equal to 0.0, so the sign is not checked.
        EXPECT_DOUBLE_EQ(zeros[5].toDouble(), 0.0);
        for (const QVariant& v : t.Records[2])
            EXPECT_FALSE(v.isValid());
        // Cut at the field's size of 21: 5 + 1 + 7 + 1 + 7 letters and blanks. A letter takes one
        // byte in both code pages, so the cut cannot split one.
        EXPECT_EQ(t.Records[3][0].toString(), QString::fromUtf8("текст длиннее двадцат"));
        EXPECT_EQ(t.Records[3][1].toDate(), QDate(1899, 12, 30));

        // The second reader catches a mistake that our writer and our reader share, which would
        // cancel out between the two.
        const QJsonObject ref = ParadoxFixture::ReferenceRead(path);
        EXPECT_EQ(ref["codepage"].toInt(), codePage);
        const QJsonArray refRows = ref["rows"].toArray();
        ASSERT_EQ(refRows.size(), rows.size());
        const QJsonArray r0 = refRows[0].toArray();
        EXPECT_EQ(r0[0].toString(), QString::fromUtf8("Київ, вул. Гонти"));
        EXPECT_EQ(r0[1].toString(), QString::number(QDate(2003, 2, 1).toJulianDay() - kJulianOffset));
        EXPECT_EQ(r0[3].toString(), QStringLiteral("123456"));
        EXPECT_EQ(r0[5].toString().toDouble(), -0.25);
        EXPECT_EQ(r0[6].toBool(), true);
        EXPECT_TRUE(refRows[2].toArray()[3].isNull());
    }
}

// Records over many blocks and wide records in larger blocks, in order.
TEST(ParadoxWriter, BlockChainsHoldEveryRecord) {
    QTemporaryDir dir;
    // The first case is a table without records. In the last one twelve texts of 255 make 3060
    // characters a record, over six million in 2000 records.
    const struct { int width, rows; } cases[] = {{1, 0}, {10, 1}, {30, 1000}, {201, 333}, {255, 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        QList<ParadoxField> fields = {{QStringLiteral("ID"), ParadoxType::Long, 0, 0}};
        for (int i = 0; i < 12; ++i)
            fields.append({QStringLiteral("T%1").arg(i), ParadoxType::Alpha, c.width, 0});
        QList<QVariantList> rows;
        for (int r = 0; r < c.rows; ++r) {
            QVariantList row{r + 1};
            // The letter moves on by one with the row and with the column: the last text is of 'l'
            // in row 0 (0 + 11) and of 'k' in row 25 (36 % 26 = 10). Neighbouring records and
            // fields differ, so a shifted read shows.
            for (int i = 0; i < 12; ++i)
                row << QString(c.width, QLatin1Char('a' + (r + i) % 26));
            rows << row;
        }
        const QString path = write(dir.path(), QStringLiteral("W%1.db").arg(c.width), fields, rows, 1251);
        const ParadoxTable t = ParadoxTable::Read(path);
        ASSERT_EQ(t.Records.size(), c.rows);
        // Asserts stop at the first wrong record instead of reporting thousands. Column 12 is the
        // last field, so a wrong width of a field before it shows there.
        for (int r = 0; r < c.rows; ++r) {
            ASSERT_EQ(t.Records[r][0].toInt(), r + 1);
            ASSERT_EQ(t.Records[r][12].toString(), rows[r][12].toString());
        }
        const QJsonArray refRows = ParadoxFixture::ReferenceRead(path)["rows"].toArray();
        ASSERT_EQ(refRows.size(), c.rows);
        // last() needs an array that is not empty, and the first case has no rows. IDs run from 1,
        // so the last one equals the row count.
        if (c.rows) {
            EXPECT_EQ(refRows.last().toArray()[0].toString(), QString::number(c.rows));
        }
    }
}

TEST(ParadoxWriter, RefusesWhatItCannotWrite) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Bad.db"));
    // In turn: no fields, a memo, a text one character wider than the widest written above, a text
    // of no width, and a name of 27 characters.
    const QList<QList<ParadoxField>> refused = {
        {},
        {{QStringLiteral("Memo"), ParadoxType::Memo, 10, 0}},
        {{QStringLiteral("Wide"), ParadoxType::Alpha, 256, 0}},
        {{QStringLiteral("Empty"), ParadoxType::Alpha, 0, 0}},
        {{QStringLiteral("A_name_longer_than_25_chars"), ParadoxType::Long, 0, 0}},
    };
    for (const QList<ParadoxField>& fields : refused)
        EXPECT_THROW(ParadoxWriter(path, QStringLiteral("Bad"), fields), VlmError);
    // The constructor itself fails on a missing folder, before any row is given.
    EXPECT_THROW(ParadoxWriter(QStringLiteral("/nonexistent/folder/T.db"), QStringLiteral("T"),
                               {{QStringLiteral("ID"), ParadoxType::Long, 0, 0}}),
                 VlmError);
}
