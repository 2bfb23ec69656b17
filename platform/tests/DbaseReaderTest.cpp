// Reading dBASE tables written by other programs: field types as text, the
// code page from the ".cpg" or the language driver, and records read one
// at a time.
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"
#include "platform/system/DbaseTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// One column of a table to be built; its values go into the 32-byte field descriptor as they
// stand. The name has 11 bytes before the type letter, so up to 10 characters leave it ending in a
// zero.
struct RawField {
    const char* name;
    char type;
    int width;
    int decimals;
};

// A dBASE III table of the fields with the records given as their raw
// bytes, each padded with blanks to its field's width.
QByteArray table(const std::vector<RawField>& fields, const std::vector<std::vector<QByteArray>>& records,
                 quint8 driver = 0) {
    // A fixed part of 32 bytes, 32 more for each field and the closing '\r': the five fields of
    // the first test give 32 + 160 + 1 = 193.
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    // Starts at 1 for the deletion flag before the fields: widths 10, 12, 8, 1 and 8 make a record
    // of 40 bytes.
    int recordLength = 1;
    for (const RawField& f : fields)
        recordLength += f.width;
    QByteArray out(headerLength, '\0');
    out[0] = 0x03;
    // Only the low byte of the count is set, which is enough for up to 255 records.
    out[4] = char(records.size());
    // Both lengths are stored low byte first.
    out[8] = char(headerLength & 0xFF);
    out[9] = char(headerLength >> 8);
    out[10] = char(recordLength & 0xFF);
    out[11] = char(recordLength >> 8);
    out[29] = char(driver);
    int at = 32;
    for (const RawField& f : fields) {
        out.replace(at, int(qstrlen(f.name)), f.name);
        out[at + 11] = f.type;
        out[at + 16] = char(f.width);
        out[at + 17] = char(f.decimals);
        at += 32;
    }
    // The loop has left at on 32 + 32 * n, the last byte of the header.
    out[at] = '\r';
    for (const auto& r : records) {
        out.append(' ');
        // A record needs a value for every field, since r is indexed by field; a value longer than
        // its width is cut.
        for (size_t i = 0; i < fields.size(); ++i)
            out.append(r[i].leftJustified(fields[i].width, ' ', true));
    }
    out.append('\x1A');
    return out;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed ASSERT leaves only this helper and the test goes on. The QFile closes as it goes
    // out of scope, so the bytes are on disk before a reader opens the path.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives the message of the VlmError thrown by f, or a marker that contains none of the file names
// looked for. Other exceptions pass through and fail the test.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
} // namespace

TEST(DbaseReader, ReadsFieldTypesAsText) {
    const std::vector<RawField> fields = {
        {"NUM", 'N', 10, 2}, {"FLT", 'F', 12, 3}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NAME", 'C', 8, 0}};
    // Numbers lose padding and needless zeros and get a decimal comma, "12.50" becoming "12,5",
    // while an exponent is kept. "2021-1-1" fills the 8 bytes but is not eight digits, so it reads
    // as empty, as do a zero date, asterisks and a logical "?".
    const struct {
        const char* what;
        std::vector<QByteArray> raw;
        QStringList expected;
    } cases[] = {
        {"plain values",
         {"     12.50", "       7.000", "20200304", "T", "  ab"},
         {"12,5", "7", "04.03.2020", "True", "  ab"}},
        {"signs and zeros",
         {"     -0.50", "      -0.000", "00000000", "n", ""},
         {"-0,5", "0", "", "False", ""}},
        {"overflow and blanks", {"**********", "            ", "        ", "?", "x"}, {"", "", "", "", "x"}},
        {"exponent and leading zeros",
         {"      0007", "     1.5e+03", "2021-1-1", "y", "z"},
         {"7", "1,5e+03", "", "True", "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DbaseTable t = DbaseTable::Parse(table(fields, {c.raw}), "x.dbf");
        ASSERT_EQ(t.Records.size(), 1);
        EXPECT_EQ(t.Records[0], c.expected);
    }
    // Without records the field descriptions must still be read.
    const DbaseTable t = DbaseTable::Parse(table(fields, {}), "x.dbf");
    EXPECT_EQ(t.Fields[0].Type, 'N');
    EXPECT_EQ(t.Fields[0].Decimals, 2);
    EXPECT_EQ(t.Fields[3].Type, 'L');
}

// The order tried is the .cpg, then the driver byte, then 1251. Rows where both are given make
// them disagree, so that taking the wrong one garbles the text.
TEST(DbaseReader, CodePageFromCpgThenDriverThen1251) {
    const QString text = QStringLiteral("Дорога і ріка");
    // 11 Cyrillic letters of two bytes and 2 blanks take 24 bytes, within the field's 30; a
    // narrower field would cut the text.
    const QByteArray utf8 = text.toUtf8();
    const QByteArray cp1251 = CodePage::toCp1251(text);
    const QByteArray cp866 = CodePage::fromUnicode(QStringLiteral("Дорога"), CodePage::Page::Cp866);
    const struct {
        const char* what;
        const char* cpgName; // nullptr: no .cpg
        QByteArray cpg;
        quint8 driver;
        QByteArray raw;
        QString expected;
    } cases[] = {
        {"UTF-8 named", "roads.cpg", "UTF-8", 0, utf8, text},
        {"the .cpg over the driver", "roads.cpg", "CP1251\r\n", 0x65, cp1251, text},
        {"upper-case .CPG", "roads.CPG", "1251", 0x65, cp1251, text},
        {"OEM 866 named", "roads.cpg", "OEM 866", 0xC9, cp866, QStringLiteral("Дорога")},
        {"driver 0x65", nullptr, "", 0x65, cp866, QStringLiteral("Дорога")},
        {"driver 0x26", nullptr, "", 0x26, cp866, QStringLiteral("Дорога")},
        {"driver 0xC9", nullptr, "", 0xC9, cp1251, text},
        {"unknown page names fall to the driver", "roads.cpg", "ISO-8859-5", 0x65, cp866,
         QStringLiteral("Дорога")},
        {"nothing named", nullptr, "", 0x57, cp1251, text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no .cpg of an earlier one is found beside the table.
        QTemporaryDir dir;
        const QString path = dir.filePath("roads.dbf");
        write(path, table({{"NAME", 'C', 30, 0}}, {{c.raw}}, c.driver));
        if (c.cpgName)
            write(dir.filePath(c.cpgName), c.cpg);
        // value() gives an empty text for a missing record, which fails the comparison instead of
        // stopping the run.
        EXPECT_EQ(DbaseTable::Read(path).Records.value(0).value(0), c.expected);
        DbaseReader reader(path);
        // The reader counts records from 1, the list in DbaseTable from 0; both must choose the
        // same code page.
        EXPECT_EQ(reader.Value(1, 0), c.expected);
    }
}

TEST(DbaseReader, ReadsOneRecordAtATime) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.dbf");
    std::vector<std::vector<QByteArray>> records;
    for (int i = 1; i <= 50; ++i)
        records.push_back({QByteArray::number(i), "name" + QByteArray::number(i)});
    QByteArray bytes = table({{"ID", 'N', 6, 0}, {"Name", 'C', 20, 0}}, records);
    const int headerLength = 32 + 2 * 32 + 1;
    // A record is 1 + 6 + 20 = 27 bytes, so the flag of record 4 is at 97 + 81 = 178.
    bytes[headerLength + 27 * 3] = '*'; // record 4 deleted: still record 4
    write(path, bytes);

    DbaseReader reader(path);
    EXPECT_EQ(reader.RecordCount(), 50u);
    EXPECT_EQ(reader.FieldIndex("NAME"), 1);
    EXPECT_EQ(reader.FieldIndex("none"), -1);
    // Opening reads the header alone.
    EXPECT_EQ(reader.BytesRead(), headerLength);
    EXPECT_EQ(reader.Value(37, 1), "name37");
    EXPECT_EQ(reader.Value(37, 0), "37");
    // Two fields of record 37 cost one read of 27 bytes: the record is kept between calls.
    EXPECT_EQ(reader.BytesRead(), headerLength + 27);
    EXPECT_EQ(reader.Value(4, 1), "name4");
    EXPECT_EQ(reader.Value(0, 1), "");
    EXPECT_EQ(reader.Value(51, 1), "");
    EXPECT_EQ(reader.Value(1, 2), "");
    // Record 4 added the second 27 bytes. Records 0 and 51 and field 2 are out of range and give
    // empty text without a read.
    EXPECT_EQ(reader.BytesRead(), headerLength + 2 * 27);
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());

    // A table cut short names the file when it is opened.
    write(path, bytes.left(headerLength + 27 * 10));
    // The header still promises 50 records while only 10 are there.
    EXPECT_TRUE(errorOf([&] { DbaseReader r(path); }).contains(path));
    EXPECT_TRUE(errorOf([&] { DbaseReader r(dir.filePath("none.dbf")); }).contains("none.dbf"));
}
