// The dBASE III+ table of character fields: writing, reading back, what an
// outside reader sees, and the refusal of damaged files.
#include "platform/system/DbaseTable.h"
#include "platform/VlmError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// One record whose last text is longer than its field: 15 letters for a width of 8. The tests
// below write it, read it back or damage its bytes, so their offsets rest on these three fields: a
// header of 32 + 96 + 1 = 129 bytes and records of 1 + 5 + 20 + 8 = 34.
DbaseTable sample() {
    DbaseTable t;
    t.Fields = {{"polynum", 5}, {"name_obl1", 20}, {"Адр", 8}};
    t.Records = {{"12", "Київська Iвано", "вулиця Шевченка"}};
    return t;
}

// The marker returned when nothing is thrown matches none of the expected messages, so a missing
// refusal fails the check.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
} // namespace

TEST(DbaseTable, WritesAndReadsBackCutToWidth) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Vlm5.dbf");
    sample().Write(path);
    const DbaseTable back = DbaseTable::Read(path);
    ASSERT_EQ(back.Fields.size(), 3);
    EXPECT_EQ(back.Fields[1].Name, "name_obl1");
    EXPECT_EQ(back.Fields[1].Width, 20);
    EXPECT_EQ(back.Fields[2].Name, "Адр");
    ASSERT_EQ(back.Records.size(), 1);
    // "вулиця Ш" is exactly 8 letters, one byte each in code page 866.
    EXPECT_EQ(back.Records[0], (QStringList{"12", "Київська Iвано", "вулиця Ш"}));
    // Field names are found whatever their case.
    EXPECT_EQ(back.FieldIndex("NAME_OBL1"), 1);
    EXPECT_EQ(back.FieldIndex("none"), -1);

    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The raw bytes are checked too, since a writer and a reader sharing the same mistake would
    // still agree with each other.
    const QByteArray bytes = raw.readAll();
    EXPECT_EQ(quint8(bytes[0]), 0x03);
    // The driver byte and the .cpg must name the same page, 866, as other programs may look at
    // either.
    EXPECT_EQ(quint8(bytes[29]), 0x65);
    // The first field's name sits right after the header, untouched.
    EXPECT_EQ(bytes.mid(32, 7), "polynum");
    QFile cpg(dir.filePath("Vlm5.cpg"));
    ASSERT_TRUE(cpg.open(QIODevice::ReadOnly));
    EXPECT_EQ(cpg.readAll(), "866");
}

TEST(DbaseTable, AnOutsideReaderSeesTheFieldsAndCyrillicTexts) {
    const QString ogrinfo = QStandardPaths::findExecutable("ogrinfo");
    // A missing tool fails the test rather than skipping it.
    ASSERT_FALSE(ogrinfo.isEmpty()) << "ogrinfo is not installed: install gdal-bin (scripts/setup.sh does)";
    QTemporaryDir dir;
    const QString path = dir.filePath("Vlm5.dbf");
    sample().Write(path);
    QProcess p;
    p.start(ogrinfo, {"-al", path});
    // Waits at most 30 seconds for the tool to end.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains("Feature Count: 1")) << out.toStdString();
    EXPECT_TRUE(out.contains("polynum: String (5.0)")) << out.toStdString();
    EXPECT_TRUE(out.contains("name_obl1: String (20.0)")) << out.toStdString();
    EXPECT_TRUE(out.contains("name_obl1 (String) = Київська Iвано")) << out.toStdString();
}

// Names count as the same whatever their case, and the message quotes the second one. An 11-letter
// name is refused because the 11-byte slot would have no room for its closing zero.
TEST(DbaseTable, RefusesFieldsThatCannotBeWritten) {
    struct Case {
        const char* what;
        QList<DbaseField> fields;
        const char* message;
    } cases[] = {
        {"width 0", {{"a", 0}}, "Размер поля \"a\" (0)"},
        {"width 255", {{"a", 255}}, "Размер поля \"a\" (255)"},
        {"same name", {{"Area1", 5}, {"AREA1", 5}}, "Поле \"AREA1\" задано дважды"},
        {"long name", {{"abcdefghijk", 5}}, "Имя поля \"abcdefghijk\""},
        {"empty name", {{"", 5}}, "Имя поля \"\""},
        {"no fields", {}, "Таблица dBASE без полей"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DbaseTable t;
        t.Fields = c.fields;
        // Bytes() builds the table in memory, so these refusals come before any file is touched.
        // Only the start of each message is fixed here.
        EXPECT_TRUE(errorOf([&] { t.Bytes(); }).startsWith(QString::fromUtf8(c.message)));
    }
    // A file that cannot be written is named, and an existing one kept.
    QTemporaryDir dir;
    EXPECT_TRUE(
        errorOf([&] { sample().Write(dir.filePath("none/Vlm5.dbf")); }).contains(dir.filePath("none")));
}

TEST(DbaseTable, RefusesDamagedFilesByName) {
    const QByteArray good = sample().Bytes();
    // Overwrites bytes in a fresh copy of the good table and keeps its size, so each case has a
    // single fault.
    auto with = [&](int at, QByteArray bytes) {
        QByteArray b = good;
        b.replace(at, int(bytes.size()), bytes);
        return b;
    };
    // Numbers are low byte first: "\x21\x00" is 33, a header with room for no field, and
    // "\xff\x7f" is 32767, far past the end. A record length of 5 contradicts the 34 that the
    // fields add up to. The explicit sizes keep the zero bytes, which would otherwise end the
    // literal.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"header only in part", good.left(20)},
        {"another level", with(0, QByteArray(1, char(0x30)))},
        {"header longer than the file", with(8, QByteArray("\xff\x7f", 2))},
        {"header shorter than one field", with(8, QByteArray("\x21\x00", 2))},
        {"record length not the fields' sum", with(10, QByteArray("\x05\x00", 2))},
        {"more records than the file holds", with(4, QByteArray("\x02\x00\x00\x00", 4))},
        {"huge record count", with(4, QByteArray("\xff\xff\xff\xff", 4))},
        {"field of width 0", with(32 + 16, QByteArray(1, '\0'))},
        {"no terminator", with(32 + 3 * 32, QByteArray(1, ' '))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Parse gets only bytes; the name passed along serves the message.
        EXPECT_TRUE(errorOf([&] { DbaseTable::Parse(c.bytes, "x.dbf"); }).contains("x.dbf"));
    }
    // A deleted record is left out.
    QByteArray deleted = good;
    // Offset 129 is the first byte after the header, the deletion flag of the only record. Parse
    // drops such a record, whereas DbaseReader still counts it and reads it by number.
    deleted[32 + 3 * 32 + 1] = '*';
    EXPECT_TRUE(DbaseTable::Parse(deleted, "x.dbf").Records.isEmpty());
}
