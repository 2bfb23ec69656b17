// Reading Paradox tables written by pxlib: every field type, Null values,
// both code pages, memos in and beyond the record, long block chains; and
// damaged files refused with the file named.
#include "platform/system/ParadoxTable.h"
#include "platform/VlmError.h"
#include "testsupport/ParadoxFixture.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The reference counts days from 1 January of year 1 as day 1, which is Julian day 1721426 in Qt.
// 3 February 2001 is Julian day 2451944 and so compares as 730519.
constexpr qint64 kJulianOffset = 1721425;

// The reference tool's text of one of our values (see ReferenceRead).
QJsonValue referenceForm(const ParadoxField& f, const QVariant& v) {
    // Null becomes JSON null, which no text, number or boolean equals, so a Null read as an empty
    // text or a zero fails the comparison.
    if (!v.isValid())
        return QJsonValue();
    // QJsonValue compares the kind as well as the content, so numbers must go out as text here and
    // the logical as a boolean.
    switch (f.Type) {
    case ParadoxType::Alpha:
        return v.toString();
    case ParadoxType::Date:
        return QString::number(v.toDate().toJulianDay() - kJulianOffset);
    case ParadoxType::Short:
    case ParadoxType::Long:
    case ParadoxType::AutoIncrement:
        return QString::number(v.toInt());
    case ParadoxType::Currency:
    case ParadoxType::Number:
        // Seventeen significant digits tell any two doubles apart, so comparing the texts loses
        // nothing; 12.5 stays "12.5".
        return QString::number(v.toDouble(), 'g', 17);
    case ParadoxType::Timestamp: {
        const QDateTime t = v.toDateTime();
        // Date and time of day in one count of milliseconds: 3 February 2001, 04:05:06.007 gives
        // 730519 * 86400000 + 14706007 = 63116856306007. That is below 2^53, so the double holds
        // it exactly.
        const double ms =
            double(t.date().toJulianDay() - kJulianOffset) * 86400000.0 + t.time().msecsSinceStartOfDay();
        return QString::number(ms, 'g', 17);
    }
    case ParadoxType::Time:
        return QString::number(v.toTime().msecsSinceStartOfDay());
    case ParadoxType::Logical:
        return v.toBool();
    case ParadoxType::Bytes:
        return QString::fromLatin1(v.toByteArray().toHex());
    // Memo and Bcd do not get here, as the test below compares them in its own way; another type
    // without a case shows up as "?".
    default:
        return QStringLiteral("?");
    }
}

// The tests share one set of generated tables and read it in place; a test that needs a changed
// file works on a copy in a folder of its own.
class ParadoxTableTest : public ::testing::Test {
protected:
    // Runs once, before the first test. The script's output is used twice: WriteJson gets it to
    // make the tables, and it is kept parsed so that memos can be compared with the texts asked
    // for.
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        const QString script = QStringLiteral(VLM_TEST_DATA "/paradox/tables.py");
        s_description =
            new QJsonObject(QJsonDocument::fromJson(ParadoxFixture::ScriptOutput(script, {})).object());
        ASSERT_TRUE(ParadoxFixture::WriteJson(QJsonDocument(*s_description).toJson(), s_dir->path()));
    }
    static void TearDownTestSuite() {
        delete s_dir;
        delete s_description;
    }
    static QString path(const QString& name) { return QDir(s_dir->path()).filePath(name); }
    static QJsonArray describedRows(const QString& file) {
        for (const QJsonValue& t : (*s_description)["tables"].toArray())
            if (t["file"].toString() == file)
                return t["rows"].toArray();
        return {};
    }

    static QTemporaryDir* s_dir;
    static QJsonObject* s_description;
};
QTemporaryDir* ParadoxTableTest::s_dir = nullptr;
QJsonObject* ParadoxTableTest::s_description = nullptr;

TEST_F(ParadoxTableTest, GivesPxlibsRowsForEveryFixtureTable) {
    for (const char* file : {"TYPES866.DB", "Types1251.db", "Memos.db", "MANY.DB"}) {
        SCOPED_TRACE(file);
        const ParadoxTable table = ParadoxTable::Read(path(QString::fromLatin1(file)));
        const QJsonObject ref = ParadoxFixture::ReferenceRead(path(QString::fromLatin1(file)));
        const QJsonArray described = describedRows(QString::fromLatin1(file));
        EXPECT_EQ(table.CodePage, ref["codepage"].toInt());
        const QJsonArray fields = ref["fields"].toArray();
        // Asserted, not just expected, since the loops below index our lists by the reference's
        // counts.
        ASSERT_EQ(table.Fields.size(), fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(table.Fields[i].Name, fields[i]["name"].toString());
            EXPECT_EQ(int(table.Fields[i].Type), fields[i]["type"].toInt());
        }
        const QJsonArray rows = ref["rows"].toArray();
        ASSERT_EQ(table.Records.size(), rows.size());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QJsonArray row = rows[r].toArray();
            for (qsizetype i = 0; i < row.size(); ++i) {
                const ParadoxField& f = table.Fields[i];
                const QVariant& ours = table.Records[r][i];
                if (f.Type == ParadoxType::Memo) {
                    // pxlib cannot read ".MB" files; the memo is what it wrote.
                    const QJsonValue written = described[r].toArray()[i];
                    // toString gives an empty text for Null and for an empty memo alike, so
                    // validity is compared first.
                    EXPECT_EQ(ours.isValid(), !written.isNull()) << "row " << r;
                    EXPECT_EQ(ours.toString(), written.toString()) << "row " << r;
                } else if (f.Type == ParadoxType::Bcd) {
                    // Both conversions below turn Null into 0, so a Null mistaken for a zero shows
                    // up here.
                    EXPECT_EQ(ours.isValid(), !row[i].isNull()) << "row " << r;
                    EXPECT_DOUBLE_EQ(ours.toDouble(), row[i].toString().toDouble()) << "row " << r;
                } else {
                    EXPECT_EQ(referenceForm(f, ours), row[i])
                        << "row " << r << " field " << f.Name.toStdString();
                }
            }
        }
    }
}

TEST_F(ParadoxTableTest, DecodesValuesAsTheirTypes) {
    const ParadoxTable t = ParadoxTable::Read(path(QStringLiteral("Types1251.db")));
    ASSERT_EQ(t.Records.size(), 4);
    const QVariantList& r = t.Records[0];
    // Looked up by its Cyrillic name, which works only when field names are decoded from the code
    // page as the values are.
    EXPECT_EQ(r[t.FieldIndex(QStringLiteral("назва"))].toString(), QStringLiteral("Іванов"));
    EXPECT_EQ(r[1].toDate(), QDate(2001, 2, 3));
    EXPECT_EQ(r[2].toInt(), -5);
    EXPECT_EQ(r[3].toInt(), 123456);
    // 12.5 and -3.25 are exact in binary and can be compared as they are; -12.34 below is not, so
    // that check allows for rounding.
    EXPECT_EQ(r[4].toDouble(), 12.5);
    EXPECT_EQ(r[5].toDouble(), -3.25);
    EXPECT_EQ(r[6].toBool(), true);
    EXPECT_EQ(r[8].toTime(), QTime(1, 0));
    EXPECT_EQ(r[9].toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 7)));
    EXPECT_DOUBLE_EQ(r[11].toDouble(), -12.34);
    EXPECT_EQ(r[12].toByteArray(), QByteArray::fromHex("0102030405ff"));
    // A text keeps its blanks; a logical false is a value, not Null.
    EXPECT_EQ(t.Records[3][0].toString(), QStringLiteral("  пробіли  "));
    // toBool of an invalid variant is false too, so this line is the one that tells false from
    // Null.
    EXPECT_TRUE(t.Records[2][6].isValid());
    EXPECT_FALSE(t.Records[2][6].toBool());
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12})
        EXPECT_FALSE(t.Records[1][i].isValid()) << i;
    EXPECT_EQ(t.FieldIndex(QStringLiteral("nothing")), -1);
}

// Each damage is made on a copy of a good table; the message names the file.
TEST_F(ParadoxTableTest, RefusesDamagedTablesNamingTheFile) {
    struct Case {
        const char* what;
        const char* table;
        std::function<void(QByteArray& db, QByteArray& mb)> damage;
        const char* expected;
    };
    // Low byte first: 30000 is 0x7530, so 0x30 goes to at and 0x75 to at + 1.
    auto le16 = [](QByteArray& b, int at, int v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char((v >> 8) & 0xFF);
    };
    // Where the first block of MANY.DB starts; the offsets below hold for this header size.
    const int header = 0x800;
    const Case cases[] = {
        {"header cut short", "MANY.DB", [](QByteArray& db, QByteArray&) { db.truncate(60); }, "88"},
        {"data cut short", "MANY.DB", [](QByteArray& db, QByteArray&) { db.truncate(db.size() / 2); },
         "записей не помещаются"},
        {"header size past the end", "MANY.DB",
         [&](QByteArray& db, QByteArray&) {
             // The header claims 61440 bytes in a file cut to 4096.
             le16(db, 2, 0xF000);
             db.truncate(0x1000);
         },
         "размер заголовка"},
        {"version 5 header shorter than its field descriptions", "MANY.DB",
         [&](QByteArray& db, QByteArray&) {
             // Header size and file length agree at 88 bytes, so the fault is left to the field
             // descriptions, whose type bytes start at 0x78 = 120, beyond the header.
             le16(db, 2, 0x58);
             db.truncate(0x58);
         },
         "описание полей выходит за заголовок"},
        {"block chain loops", "MANY.DB",
         [&](QByteArray& db, QByteArray&) {
             // Byte 5 gives the block size in units of 1024; were it 2, block 2 would start at
             // 2048 + 2048 = 4096. The first two bytes of a block are its link to the next one.
             const int block = (quint8(db[5])) * 1024;
             le16(db, header + block, 1); // block 2 leads back to block 1
         },
         "зациклена"},
        {"block link past the end", "MANY.DB", [&](QByteArray& db, QByteArray&) { le16(db, header, 30000); },
         "за концом файла"},
        {"record count in a block", "MANY.DB", [&](QByteArray& db, QByteArray&) { le16(db, header + 4, 7); },
         "неверная длина данных"},
        {"unknown field type", "MANY.DB", [](QByteArray& db, QByteArray&) { db[0x78] = 0x07; },
         "неизвестного типа"},
        {"record size disagrees", "MANY.DB", [&](QByteArray& db, QByteArray&) { le16(db, 0, 12); },
         "длина записи"},
        {"memo past the .MB end", "Memos.db",
         [](QByteArray&, QByteArray& mb) { mb.truncate(mb.size() - 100); }, "за концом файла .MB"},
        {"memo block of another kind", "Memos.db", [](QByteArray&, QByteArray& mb) { mb[4096] = 9; },
         "блок .MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no memo file of an earlier case lies beside the
        // table.
        QTemporaryDir dir;
        QFile in(path(QString::fromLatin1(c.table)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray db = in.readAll();
        QByteArray mb;
        // "Memos.db" gives "Memos.mb". Without such a file mb stays empty and none is written
        // beside the copy.
        const QString mbName = QString::fromLatin1(c.table).chopped(3) + QStringLiteral(".mb");
        QFile mbIn(path(mbName));
        if (QFile::exists(path(mbName)) && mbIn.open(QIODevice::ReadOnly))
            mb = mbIn.readAll();
        c.damage(db, mb);
        const QString target = dir.filePath(QString::fromLatin1(c.table));
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(db);
        // Closed before the read, so that the bytes are in the file; mbOut is closed by the end of
        // its block.
        out.close();
        if (!mb.isEmpty()) {
            QFile mbOut(dir.filePath(mbName));
            ASSERT_TRUE(mbOut.open(QIODevice::WriteOnly));
            mbOut.write(mb);
        }
        try {
            ParadoxTable::Read(target);
            // Does not end the test, so the remaining damages are still tried.
            ADD_FAILURE() << "no error";
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.table))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected))) << e.message().toStdString();
        }
    }
}

TEST(ParadoxFiles, FoundIgnoringLetterCase) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("SubVlm.DB")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The answer has the spelling found on disk, not the one asked for.
    EXPECT_EQ(FindFileIgnoringCase(dir.path(), QStringLiteral("SUBVLM.db")),
              dir.filePath(QStringLiteral("SubVlm.DB")));
    // The whole name must match: "Vlm.DB" is merely the end of "SubVlm.DB".
    EXPECT_TRUE(FindFileIgnoringCase(dir.path(), QStringLiteral("Vlm.DB")).isEmpty());
}

} // namespace
