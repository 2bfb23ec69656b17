/*
 * Checks the dBASE table templates that VlmTypes keeps as hex text. One test decodes each template
 * and compares its header and field descriptors byte by byte with the list in templates(); a
 * second writes each one to a temporary directory and has ogrinfo read it back. Both walk the same
 * list, so a field changed in a template has to be changed there too. The last test covers the
 * failing write.
 */
#include "common/VlmTypes.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct Field {
    const char* name;
    char type;
    int length;
    int decimals;
};

struct Template {
    const char* what;
    const char* hex;
    // The raw header bytes. dBASE counts the year from 1900, so 105 means 2005.
    int year, month, day;
    // Covers the 32-byte file header, 32 bytes per field and the 0x0D terminator: 21 parcel fields
    // give 32 + 672 + 1 = 705.
    int headerLength;
    int recordLength;
    std::vector<Field> fields;
};

const std::vector<Template>& templates() {
    static const std::vector<Template> t = {
        {"parcel",
         VlmTypes::DbfParcelTemplate,
         105,
         4,
         23,
         705,
         976,
         {{"STATION", 'N', 6, 0},   {"SITE", 'C', 4, 0},     {"NAME", 'C', 80, 0},   {"PURPOSE", 'C', 50, 0},
          {"EXECUTOR", 'C', 30, 0}, {"FAMILY", 'C', 100, 0}, {"AREA", 'N', 16, 2},   {"CUTAREA", 'N', 16, 2},
          {"REGION", 'C', 100, 0},  {"ACCEPT", 'C', 100, 0}, {"KSP", 'C', 100, 0},   {"PRAVO", 'C', 100, 0},
          {"HOUSE", 'C', 100, 0},   {"GROUNDS", 'C', 25, 0}, {"NUMBER", 'C', 25, 0}, {"ZONE", 'C', 2, 0},
          {"QUARTER", 'C', 3, 0},   {"PART", 'C', 5, 0},     {"IDCODE", 'C', 10, 0}, {"DECDATE", 'D', 8, 0},
          {"DECNUM", 'C', 20, 0}}},
        {"building",
         VlmTypes::DbfBuildingTemplate,
         105,
         6,
         18,
         353,
         306,
         {{"STATION", 'N', 6, 0},
          {"IKN", 'C', 30, 0},
          {"NAME", 'C', 80, 0},
          {"LAND", 'C', 100, 0},
          {"MARK", 'C', 30, 0},
          {"FLOORS", 'N', 3, 0},
          {"COST", 'N', 16, 2},
          {"DATE", 'D', 8, 0},
          {"AREA", 'N', 16, 2},
          {"PERIMETR", 'N', 16, 2}}},
        {"valuation",
         VlmTypes::DbfValuationTemplate,
         105,
         6,
         18,
         417,
         287,
         {{"STATION", 'N', 6, 0},
          {"IKN", 'C', 30, 0},
          {"NAME", 'C', 80, 0},
          {"LAND", 'C', 50, 0},
          {"AGRO", 'N', 16, 2},
          {"KOF", 'N', 16, 2},
          {"COST", 'N', 16, 2},
          {"DATE", 'D', 8, 0},
          {"AVRAGRO", 'N', 16, 2},
          {"AVRCOST", 'N', 16, 2},
          {"AREA", 'N', 16, 2},
          {"PERIMETR", 'N', 16, 2}}},
        {"seed", VlmTypes::DbfSeedTemplate, 103, 3, 22, 65, 2, {{"VLM", 'N', 1, 0}}},
    };
    return t;
}

// Each byte goes through quint8 first, because a plain char may be signed and a byte such as 0xC1
// would then spread its sign over the result. Bytes C1 02 give 193 + 512 = 705.
int le16(const QByteArray& b, int at) {
    return quint8(b[at]) | (quint8(b[at + 1]) << 8);
}
} // namespace

TEST(VlmTypes, DbfTemplatesDecodeToTheirHeaders) {
    for (const Template& t : templates()) {
        SCOPED_TRACE(t.what);
        const QByteArray b = VlmTypes::DecodeDbfTemplate(t.hex);
        const int n = int(t.fields.size());
        // The two extra bytes are the terminator and the end-of-file mark, so the seed template
        // has 66 bytes although its header length is 65. This is an ASSERT because the indexing
        // below relies on the size.
        ASSERT_EQ(b.size(), 32 + 32 * n + 2);
        EXPECT_EQ(QByteArray(t.hex), QByteArray(t.hex).toUpper());
        EXPECT_EQ(quint8(b[0]), 3);
        EXPECT_EQ(quint8(b[1]), t.year);
        EXPECT_EQ(quint8(b[2]), t.month);
        EXPECT_EQ(quint8(b[3]), t.day);
        // The record count: a template holds no rows.
        EXPECT_EQ(b.mid(4, 4), QByteArray(4, '\0'));
        EXPECT_EQ(le16(b, 8), t.headerLength);
        EXPECT_EQ(le16(b, 10), t.recordLength);
        EXPECT_EQ(b.mid(12, 17), QByteArray(17, '\0'));
        EXPECT_EQ(quint8(b[29]), 0x57);
        EXPECT_EQ(b.mid(30, 2), QByteArray(2, '\0'));
        // Starts at 1 for the deletion flag that precedes the fields in each dBASE record.
        int fieldBytes = 1;
        for (int i = 0; i < n; ++i) {
            const QByteArray d = b.mid(32 + 32 * i, 32);
            const Field& f = t.fields[size_t(i)];
            SCOPED_TRACE(f.name);
            const QByteArray name(f.name);
            // A descriptor keeps its name in 11 bytes, filled up with zeros, so leftover bytes
            // after a short name would fail here.
            EXPECT_EQ(d.left(11), name + QByteArray(11 - name.size(), '\0'));
            EXPECT_EQ(d[11], f.type);
            EXPECT_EQ(d.mid(12, 4), QByteArray(4, '\0'));
            EXPECT_EQ(quint8(d[16]), f.length);
            EXPECT_EQ(quint8(d[17]), f.decimals);
            EXPECT_EQ(d.mid(18), QByteArray(14, '\0'));
            fieldBytes += f.length;
        }
        EXPECT_EQ(quint8(b[32 + 32 * n]), 0x0D);
        EXPECT_EQ(quint8(b[32 + 32 * n + 1]), 0x1A);
        // the parcel template declares more than its fields need
        if (std::string(t.what) == "parcel") {
            // The field lengths add up to 900, and the deletion flag makes 901, while the header
            // declares 976. Both numbers are pinned, so a change to either shows up.
            EXPECT_EQ(fieldBytes, 901);
        } else {
            EXPECT_EQ(fieldBytes, t.recordLength);
        }
    }
}

// A table written from each template opens in GDAL as an empty table with the listed fields.
TEST(VlmTypes, DbfTemplatesOpenInGdal) {
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    // A missing tool fails the test instead of skipping it, so the GDAL check cannot drop out
    // unnoticed.
    if (ogrinfo.isEmpty())
        FAIL() << "ogrinfo is not installed (package gdal-bin): scripts/setup.sh installs it";
    QTemporaryDir dir;
    for (const Template& t : templates()) {
        SCOPED_TRACE(t.what);
        const QString path = dir.filePath(QString::fromLatin1(t.what) + QStringLiteral(".dbf"));
        ASSERT_TRUE(VlmTypes::WriteDbfTemplate(path, t.hex));
        QProcess p;
        // Opens read-only and prints a summary of all layers, without listing features.
        p.start(ogrinfo, {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), path});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("Feature Count: 0"))) << out.toStdString();
        for (const Field& f : t.fields) {
            QString want;
            // The expected text follows how ogrinfo prints a field: N with no decimals is an
            // Integer, N with decimals a Real, such as "Real (16.2)". For a date only the type is
            // compared, not the width.
            if (f.type == 'C')
                want = QStringLiteral("String (%1.0)").arg(f.length);
            else if (f.type == 'D')
                want = QStringLiteral("Date (");
            else if (f.decimals == 0)
                want = QStringLiteral("Integer (%1.0)").arg(f.length);
            else
                want = QStringLiteral("Real (%1.%2)").arg(f.length).arg(f.decimals);
            // The leading line break ties the name to the start of a line; without it AREA would
            // also be found inside CUTAREA.
            EXPECT_TRUE(out.contains(QStringLiteral("\n%1: %2").arg(QLatin1String(f.name), want)))
                << f.name << "\n"
                << out.toStdString();
        }
    }
}

TEST(VlmTypes, WritingATemplateToAnUnwritablePlaceFails) {
    // The parent directory does not exist, so the file cannot be created, and the failure has to
    // come back as false.
    EXPECT_FALSE(
        VlmTypes::WriteDbfTemplate(QStringLiteral("/nonexistent-dir/x.dbf"), VlmTypes::DbfSeedTemplate));
}
