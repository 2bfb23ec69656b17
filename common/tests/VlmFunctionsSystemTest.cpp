#include "common/MapFunctions.h"
#include "common/VlmFunctions.h"
#include "platform/system/SysInfo.h"
#include "testsupport/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace VlmFunctions;

namespace {
const QString kKey = QStringLiteral("\\SOFTWARE\\Velmora 6");

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// A dBASE header as the engine leaves it: 32 bytes, a blank driver name, a record.
QByteArray dbfBytes(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char('A' + i % 26);
    return b;
}
} // namespace

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

TEST(VlmFunctionsSystem, RegistryMissingKeyAndMissingValue) {
    TestEnv env;
    EXPECT_EQ(RegReadString(RegRoot::LocalMachine, kKey, "Database", "def"), "def");
    ASSERT_TRUE(RegWriteString(RegRoot::LocalMachine, kKey, "Server", "srv"));
    // The key exists now: a value missing from it reads as empty text.
    EXPECT_EQ(RegReadString(RegRoot::LocalMachine, kKey, "Database", "def"), "");
    EXPECT_EQ(RegReadString(RegRoot::LocalMachine, kKey, "Server", "def"), "srv");
    EXPECT_EQ(RegReadString(RegRoot::CurrentUser, kKey, "Server", "def"), "def");
}

TEST(VlmFunctionsSystem, MapRegistryBlankGivesDefault) {
    TestEnv env;
    EXPECT_EQ(MapFunctions::RegReadString(kKey, "LastMap", "def"), "def");
    ASSERT_TRUE(MapFunctions::RegWriteString(kKey, "LastMap", "   "));
    EXPECT_EQ(MapFunctions::RegReadString(kKey, "LastMap", "def"), "def");
    EXPECT_EQ(MapFunctions::RegReadString(kKey, "Missing", "def"), "def");
    ASSERT_TRUE(MapFunctions::RegWriteString(kKey, "TempPath", " /tmp/x "));
    EXPECT_EQ(MapFunctions::RegReadString(kKey, "TempPath", "def"), " /tmp/x ");
    // Always under HKEY_LOCAL_MACHINE.
    EXPECT_EQ(VlmFunctions::RegReadString(RegRoot::LocalMachine, kKey, "TempPath", ""), " /tmp/x ");
}

TEST(VlmFunctionsSystem, PhysicalMemoryText) {
    const QChar nb(0x00A0);
    const struct {
        quint64 bytes;
        QString text;
    } cases[] = {
        {0, "0 KB"},
        {1023, "0 KB"}, // the rest below a kilobyte is dropped
        {1024, "1 KB"},
        {999 * 1024ull, "999 KB"},
        {1000 * 1024ull, QString("1") + nb + "000 KB"},
        {123456 * 1024ull + 1023, QString("123") + nb + "456 KB"},
        {16710123520ull, QString("16") + nb + "318" + nb + "480 KB"},
        {1ull << 50, QString("1") + nb + "099" + nb + "511" + nb + "627" + nb + "776 KB"},
        {~0ull, QString("18") + nb + "014" + nb + "398" + nb + "509" + nb + "481" + nb + "983 KB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPhysicalMemoryTextFor(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(GetPhysicalMemoryText(), GetPhysicalMemoryTextFor(SysInfo::physicalMemoryBytes()));
}

TEST(VlmFunctionsSystem, MetafileSizeByScreen) {
    const struct {
        QSize screen;
        bool nt;
        qint32 width;
        qint32 height;
    } cases[] = {
        {{640, 480}, true, 24952, 24952},   {{800, 600}, true, 19946, 19946},
        {{1024, 768}, true, 15647, 15647},  {{1152, 864}, true, 13824, 13824},
        {{1280, 1024}, true, 12493, 11898}, // 11898 * 1.05 = 12492.9
        {{1920, 1080}, true, 17325, 15750}, {{1920, 1080}, false, 13229, 13229},
    };
    for (const auto& c : cases) {
        TMetafileExtent r;
        CalcMetafileSizeFor(r, 1.0, 1, 1, c.screen, c.nt);
        EXPECT_EQ(r.Width, c.width) << c.screen.width();
        EXPECT_EQ(r.Height, c.height) << c.screen.width();
        EXPECT_EQ(r.IsNT, c.nt);
        EXPECT_EQ(r.Size, 1.0);
    }
    // KX = 1 and KY = 0 leave both undivided; 6614.5 rounds to even.
    TMetafileExtent r;
    CalcMetafileSizeFor(r, 0.5, 0, 1, {1024, 768}, false);
    EXPECT_EQ(r.Width, 6614);
    EXPECT_EQ(r.Height, 6614);
    CalcMetafileSizeFor(r, 2.0, 4, 2, {800, 600}, true);
    EXPECT_EQ(r.Width, 19946);
    EXPECT_EQ(r.Height, 9973);

    // This platform is of the NT family and uses the real screen.
    TMetafileExtent here;
    CalcMetafileSize(here, 1.5, 1, 1);
    TMetafileExtent expected;
    CalcMetafileSizeFor(expected, 1.5, 1, 1, SysInfo::screenSize(), true);
    EXPECT_TRUE(here.IsNT);
    EXPECT_EQ(here.Width, expected.Width);
    EXPECT_EQ(here.Height, expected.Height);
}

TEST(VlmFunctionsSystem, StandardAliasesFromRegistryInFileOrder) {
    TestEnv env;
    QStringList list{"stale"};
    GetStandardAliases(list);
    EXPECT_TRUE(list.isEmpty());
    ASSERT_TRUE(RegWriteString(RegRoot::LocalMachine, AliasesKey, "Zeta", "/data/z"));
    ASSERT_TRUE(RegWriteString(RegRoot::LocalMachine, kKey, "Other", "x"));
    ASSERT_TRUE(RegWriteString(RegRoot::LocalMachine, AliasesKey, "Alpha", "/data/a"));
    GetStandardAliases(list);
    EXPECT_EQ(list, QStringList({"Zeta", "Alpha"}));
}

// The table keeps every byte but the language driver id (byte 29, 0x26 for
// code page 866); the field descriptors from byte 32 on stay as they are, and
// a ".cpg" file beside the table names the code page.
TEST(VlmFunctionsSystem, FixDbfHeaderSetsTheCodePage) {
    TestEnv env;
    const QByteArray original = dbfBytes(100);
    QByteArray expected = original;
    expected[29] = char(0x26);
    const struct {
        const char* file;     // written
        const char* argument; // passed
        const char* temp;     // the copy made of it on the way
        const char* cpg;      // expected beside it
    } cases[] = {
        {"merge.Dbf", "merge", "merge.Tmp", "merge.cpg"}, // a name without extension: the name plus ".Dbf"
        {"Vlm5.dbf", "Vlm5.dbf", "Vlm5.Tmp", "Vlm5.cpg"},
        {"BASE.DBF", "base.dbf", "base.Tmp", "BASE.cpg"}, // names differing in case only: the same table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeBytes(env.path(c.file), original);
        writeBytes(env.path(c.temp), "old temporary file");
        EXPECT_TRUE(FixDbfHeader(env.path(c.argument), "1"));
        EXPECT_EQ(readBytes(env.path(c.file)), expected);
        EXPECT_EQ(readBytes(env.path(c.cpg)), "866");
        EXPECT_FALSE(QFile::exists(env.path(c.temp)));
    }
    EXPECT_FALSE(QFile::exists(env.path("base.dbf")));

    // A header of 32 bytes is enough; a shorter file is no table and stays.
    writeBytes(env.path("header.dbf"), dbfBytes(32));
    EXPECT_TRUE(FixDbfHeader(env.path("header.dbf"), "1"));
    EXPECT_EQ(readBytes(env.path("header.dbf")).at(29), char(0x26));
    writeBytes(env.path("short.dbf"), dbfBytes(31));
    EXPECT_FALSE(FixDbfHeader(env.path("short.dbf"), "1"));
    EXPECT_EQ(readBytes(env.path("short.dbf")), dbfBytes(31));
    EXPECT_FALSE(QFile::exists(env.path("short.cpg")));

    // No table: nothing is created.
    EXPECT_FALSE(FixDbfHeader(env.path("none.dbf"), "1"));
    EXPECT_FALSE(QFile::exists(env.path("none.dbf")));
    EXPECT_FALSE(QFile::exists(env.path("none.Tmp")));
    EXPECT_FALSE(QFile::exists(env.path("none.cpg")));
}
