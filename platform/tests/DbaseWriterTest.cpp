// A typed table written front to back from a template: the template's
// header kept but for the record count, values laid out by type, texts in
// the chosen code page, refusals naming the field.
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"
#include "platform/system/DbaseTable.h"

#include <QBuffer>
#include <QDate>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// Name, width, type and decimals. A record takes 1 + 6 + 8 + 10 + 8 = 33 bytes, and the tests
// below use the positions 0 to 3 directly, so a change of order or width changes their numbers as
// well.
const QList<DbaseField> kFields = {
    {QStringLiteral("STATION"), 6, 'N', 0},
    {QStringLiteral("NAME"), 8, 'C', 0},
    {QStringLiteral("AREA"), 10, 'N', 2},
    {QStringLiteral("DECDATE"), 8, 'D', 0},
};

// Only VlmError is turned into text; another exception type fails the test.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
} // namespace

TEST(DbaseWriter, EmptyTableHeaderAsLaidOut) {
    const QByteArray t = DbaseEmptyTable(kFields, QDate(2005, 4, 23), 0x57);
    // 161 bytes of header and the end mark 0x1A: 162 in all, with no records.
    ASSERT_EQ(t.size(), 32 + 4 * 32 + 2);
    EXPECT_EQ(t[0], '\x03');
    // The year is stored less 1900: 2005 gives 105.
    EXPECT_EQ(quint8(t[1]), 105);
    EXPECT_EQ(quint8(t[2]), 4);
    EXPECT_EQ(quint8(t[3]), 23);
    // 161 does not fit a signed char, so without the quint8 cast it would turn negative before the
    // bytes are joined.
    EXPECT_EQ(quint8(t[8]) | quint8(t[9]) << 8, 161);
    EXPECT_EQ(quint8(t[10]) | quint8(t[11]) << 8, 33);
    EXPECT_EQ(quint8(t[29]), 0x57);
    EXPECT_EQ(t.mid(32, 11), QByteArray("STATION\0\0\0\0", 11));
    EXPECT_EQ(t[32 + 11], 'N');
    // Byte 17 of the third descriptor, the decimals of AREA.
    EXPECT_EQ(quint8(t[32 + 2 * 32 + 17]), 2);
    EXPECT_EQ(t.right(2), QByteArray("\r\x1A"));
}

TEST(DbaseWriter, WritesTypedRecordsAndKeepsTheTemplate) {
    const QByteArray t = DbaseEmptyTable(kFields, QDate(2005, 6, 18), 0x57);
    // Values to set and the 33 bytes expected, less the leading flag. Numbers go to the right and
    // texts to the left of their field. 1234567 needs 7 places in a width of 6, so it becomes
    // asterisks and SetNumber returns false; -0.001 rounds to "0.00" without a minus; an invalid
    // date leaves blanks.
    struct Row {
        double station;
        const char* name;
        double area;
        QDate date;
        const char* bytes; // the record as written
        bool fits;
    };
    const Row rows[] = {
        {15, "Ділянка", 1234.5, QDate(2004, 3, 5),
         "    15"
         "Ділянка "
         "   1234.50"
         "20040305",
         true},
        {0, "", 0, QDate(),
         "     0"
         "        "
         "      0.00"
         "        ",
         true},
        {1234567, "довга назва", -0.001, QDate(1999, 12, 31),
         "******"
         "довга на"
         "      0.00"
         "19991231",
         false},
    };
    for (DbaseCodePage page : {DbaseCodePage::Cp1251, DbaseCodePage::Cp866}) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::ReadWrite);
        DbaseWriter w(out, t, page, QStringLiteral("land.dbf"));
        for (const Row& r : rows) {
            // Append starts a record, the setters fill it and Post ends it; Finish comes once,
            // after the last Post.
            w.Append();
            EXPECT_EQ(w.SetNumber(w.FieldIndex(QStringLiteral("station")), r.station), r.fits);
            w.SetText(w.FieldIndex(QStringLiteral("NAME")), QString::fromUtf8(r.name));
            w.SetNumber(2, r.area);
            w.SetDate(3, r.date);
            // A field the table lacks is passed over without an error, and the record keeps its 33
            // bytes.
            w.SetText(w.FieldIndex(QStringLiteral("MISSING")), QStringLiteral("ignored"));
            w.Post();
        }
        w.Finish();
        // The first record takes the place of the template's end mark and a new one closes the
        // file: 161 + 3 * 33 + 1 = 261.
        ASSERT_EQ(bytes.size(), t.size() + 3 * 33);
        EXPECT_EQ(bytes.left(4), t.left(4));
        // Bytes 4 to 7, the record count, are skipped, and so is the template's last byte, where
        // the records begin.
        EXPECT_EQ(bytes.mid(8, t.size() - 9), t.mid(8, t.size() - 9));
        EXPECT_EQ(quint8(bytes[4]), 3);
        EXPECT_EQ(bytes.back(), '\x1A');
        for (int i = 0; i < 3; ++i) {
            const QByteArray rec = bytes.mid(t.size() - 1 + 33 * i, 33);
            const QString expected = QString::fromUtf8(rows[i].bytes);
            EXPECT_EQ(rec, ' ' + (page == DbaseCodePage::Cp866 ? CodePage::toCp866(expected)
                                                               : CodePage::toCp1251(expected)))
                << i;
        }
        // Read back by the reader of tables (866 has no Ukrainian "і").
        if (page == DbaseCodePage::Cp866)
            continue;
        // The page is passed in, as bytes in memory have no .cpg beside them.
        const DbaseTable back = DbaseTable::Parse(bytes, QStringLiteral("land.dbf"), page);
        ASSERT_EQ(back.Records.size(), 3);
        EXPECT_EQ(back.Records[0], (QStringList{"15", QString::fromUtf8("Ділянка"), "1234,5", "05.03.2004"}));
        // The asterisks of a number that did not fit read back as empty.
        EXPECT_EQ(back.Records[2][0], QString());
    }
}

TEST(DbaseWriter, RefusesWhatTheFieldCannotHold) {
    const QByteArray t = DbaseEmptyTable(kFields, QDate(2005, 6, 18), 0x57);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::ReadWrite);
    DbaseWriter w(out, t, DbaseCodePage::Cp1251, QStringLiteral("land.dbf"));
    // The refusals below all meet the same open record, which is never posted.
    w.Append();
    // The whole message is compared, so both the file and the field have to be in it.
    EXPECT_EQ(errorOf([&] { w.SetNumber(2, std::numeric_limits<double>::quiet_NaN()); }),
              QString::fromUtf8("Файл land.dbf, поле AREA: значение не является конечным числом"));
    EXPECT_TRUE(errorOf([&] { w.SetNumber(0, -INFINITY); }).contains(QStringLiteral("STATION")));
    EXPECT_TRUE(errorOf([&] { w.SetText(0, QStringLiteral("x")); }).contains(QStringLiteral("STATION")));
    EXPECT_TRUE(errorOf([&] { w.SetDate(1, QDate(2000, 1, 1)); }).contains(QStringLiteral("NAME")));
    // Four bytes cannot hold even the 32-byte fixed header, so the constructor has to throw. The
    // wording is left open; it is enough that an error came.
    EXPECT_NE(errorOf([] {
                  QByteArray b;
                  QBuffer o(&b);
                  o.open(QIODevice::ReadWrite);
                  DbaseWriter bad(o, QByteArray("\x03xyz"), DbaseCodePage::Cp1251, QStringLiteral("t.dbf"));
              }),
              QStringLiteral("<no error>"));
}
