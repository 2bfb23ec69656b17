/*
 * Checks settings kept in ini files and a registry that is itself stored as such a file, with one
 * section for each key. The tests put raw bytes on disk or write through the classes, then compare
 * what the classes return with the bytes left in the file. IniFile objects are separate views of
 * one path, and each write outside a batch reaches the disk at once. The registry is used through
 * static calls that share one file path and one kept copy of its contents, so a TestEnv is created
 * first in every test and read counts are compared as differences.
 */
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"
#include "platform/system/IniFile.h"
#include "platform/system/Registry.h"
#include "testsupport/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// A failed ASSERT returns from this helper only; the calling test continues.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// A file that cannot be opened gives empty bytes, so the comparison in the caller fails. ASSERT
// cannot be used here, as it needs a function returning void.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(IniFile, CaseInsensitiveSectionsAndKeysWithDefaults) {
    TestEnv env;
    const QString path = env.path("VLM.INI");
    writeBytes(path,
               QStringLiteral("[Интерфейс]\nКод участка=12\nEmpty=\n\n[Расчёты]\nScale=1,5\n").toUtf8());
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("интерфейс", "код УЧАСТКА", "x"), "12");
    EXPECT_EQ(ini.ReadInteger("ИНТЕРФЕЙС", "Код участка", 0), 12);
    EXPECT_EQ(ini.ReadString("Интерфейс", "Empty", "def"), ""); // present but empty is not missing
    EXPECT_EQ(ini.ReadString("Интерфейс", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Нет", "Key", "def"), "def");
    // The comma is taken as the decimal sign.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Расчёты", "Scale", 0), 1.5);
    // Empty text is no number, so the default comes back, although ReadString above returns the
    // empty text itself.
    EXPECT_EQ(ini.ReadInteger("Интерфейс", "Empty", 7), 7);
}

TEST(IniFile, WritesThroughAndKeepsOrder) {
    TestEnv env;
    const QString path = env.path("sub/a.ini");
    {
        IniFile ini(path);
        ini.WriteString("B", "k2", "v2");
        ini.WriteString("A", "k1", "v1");
        // The new value takes the place of the old one under the spelling first written, so no
        // second key or section appears.
        ini.WriteString("b", "K2", "changed"); // same key, other case
        ini.WriteInteger("B", "n", 5);
    }
    // Sections stay in the order of their first write, and n joins B although A was added in
    // between. A blank line closes each section.
    EXPECT_EQ(QString::fromUtf8(readBytes(path)), "[B]\nk2=changed\nn=5\n\n[A]\nk1=v1\n\n");
    // A new object, so the names come from the file and not from memory.
    IniFile again(path);
    EXPECT_EQ(again.ReadSections(), QStringList({"B", "A"}));
    EXPECT_EQ(again.ReadSection("b"), QStringList({"k2", "n"}));
    again.DeleteKey("B", "k2");
    again.EraseSection("A");
    EXPECT_EQ(QString::fromUtf8(readBytes(path)), "[B]\nn=5\n\n");
}

TEST(IniFile, ReadsWindows1251Files) {
    TestEnv env;
    const QString path = env.path("old.ini");
    // These bytes are not valid UTF-8, and the reader has to recognise them as 1251.
    writeBytes(path, CodePage::toCp1251(QStringLiteral("[Интерфейс]\r\nПуть=Дані\r\n")));
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Интерфейс", "Путь", ""), QStringLiteral("Дані"));
    ini.WriteString("Интерфейс", "Ещё", "1"); // written back as UTF-8
    // Had only the new line been written in UTF-8, the old 1251 bytes would not decode here.
    EXPECT_TRUE(QString::fromUtf8(readBytes(path)).contains(QStringLiteral("Путь=Дані")));
}

TEST(Registry, MissingKeyMissingValueAndWrite) {
    TestEnv env;
    const QString key = QStringLiteral("\\SOFTWARE\\Velmora 6");
    EXPECT_FALSE(Registry::keyExists(RegRoot::LocalMachine, key));
    // Without the key there is no value at all; a key that lacks the value gives empty text, as
    // shown below.
    EXPECT_FALSE(Registry::readValue(RegRoot::LocalMachine, key, "Version").has_value());

    ASSERT_TRUE(Registry::writeValue(RegRoot::LocalMachine, key, "Version", "6.0.3.5"));
    // Neither the case nor a leading or trailing backslash makes a different key.
    EXPECT_TRUE(Registry::keyExists(RegRoot::LocalMachine, "SOFTWARE\\velmora 6\\"));
    EXPECT_EQ(*Registry::readValue(RegRoot::LocalMachine, key, "VERSION"), "6.0.3.5");
    // An existing key without the value reads as empty text.
    const auto missing = Registry::readValue(RegRoot::LocalMachine, key, "MSSQLLoginPrompt");
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->isEmpty());
    // The two roots are apart.
    EXPECT_FALSE(Registry::keyExists(RegRoot::CurrentUser, key));
    // The section name is the root and the path joined by a single backslash, though the key was
    // given with one in front.
    EXPECT_TRUE(QString::fromUtf8(readBytes(env.registryFile()))
                    .contains(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora 6]")));
}

TEST(Registry, UnwritableFileReportsFalse) {
    TestEnv env;
    // No folder can be created under /proc, even by root. The registry answers with false where
    // IniFile throws.
    Registry::setFilePath(QStringLiteral("/proc/velmora-no/registry.ini"));
    EXPECT_FALSE(Registry::writeValue(RegRoot::CurrentUser, "Software\\x", "a", "b"));
}

TEST(IniFile, TwoObjectsOnOneFileKeepEachOthersKeys) {
    TestEnv env;
    const QString path = env.path("VLM.INI");
    IniFile a(path);
    IniFile b(path);
    a.WriteString("Интерфейс", "Код участка", "1");
    b.WriteString("Расчёты", "Точность", "2"); // b has not read a's key before this write
    EXPECT_EQ(b.ReadString("Интерфейс", "Код участка", ""), "1");
    // The object a was last in step with the file before b wrote; saving its own copy as it stood
    // would lose b's key.
    a.WriteString("Интерфейс", "Код субъекта права", "3");
    IniFile c(path);
    EXPECT_EQ(c.ReadString("Расчёты", "Точность", ""), "2");
    EXPECT_EQ(c.ReadString("Интерфейс", "Код участка", ""), "1");
    EXPECT_EQ(c.ReadString("Интерфейс", "Код субъекта права", ""), "3");
}

TEST(IniFile, BatchSavesOnceAtItsEnd) {
    TestEnv env;
    const QString path = env.path("VLM.INI");
    IniFile ini(path);
    {
        // The inner braces end the batch, and its destructor does the saving; until then the file
        // does not exist, but reads already see the new values.
        IniFile::Batch batch(ini);
        for (int i = 0; i < 50; ++i)
            ini.WriteInteger("S", QString("k%1").arg(i), i);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(ini.ReadInteger("S", "k7", -1), 7);
    }
    // A second object proves that the last key reached the disk.
    EXPECT_EQ(IniFile(path).ReadInteger("S", "k49", -1), 49);
}

// Look-ups by name stay right after removals shift the entries behind them.
TEST(IniFile, LookupsAfterDeletesAndErases) {
    TestEnv env;
    const QString path = env.path("VLM.INI");
    writeBytes(path,
               QStringLiteral("[A]\nk1=1\nk2=2\nk3=3\nK1=dup\n[B]\nx=b\n[Ёлка]\nІ=і\n[C]\ny=c\n").toUtf8());
    IniFile ini(path);
    // Removing k2 moves k3 up, and erasing B moves the two sections after it. An index of names
    // with the old positions would now find the wrong entry or none.
    ini.DeleteKey("a", "K2");
    ini.EraseSection("b");
    const struct {
        const char* section;
        const char* key;
        const char* value; // nullptr: missing
    } cases[] = {
        {"A", "k1", "1"}, // the first of two equal keys wins
        {"A", "k2", nullptr}, {"a", "K3", "3"}, {"B", "x", nullptr},
        {"ёЛКА", "і", "і"},   {"c", "Y", "c"},  {"C", "k1", nullptr},
    };
    // The default "-" occurs nowhere in the file, so a missing key cannot pass for a found one.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "/" << c.key);
        EXPECT_EQ(ini.ValueExists(QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
                  c.value != nullptr);
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "-"),
                  c.value ? QString::fromUtf8(c.value) : QStringLiteral("-"));
    }
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", QStringLiteral("Ёлка"), "C"}));
    ini.WriteString("C", "z", "new");
    ini.WriteString("a", "K3", "three");
    // The second K1 is gone: a repeated key is not written back. Blank lines now part the
    // sections, though the source had none.
    EXPECT_EQ(QString::fromUtf8(readBytes(path)),
              QStringLiteral("[A]\nk1=1\nk3=three\n\n[Ёлка]\nІ=і\n\n[C]\ny=c\nz=new\n\n"));
}

// A write that cannot be saved is not kept: later reads show the file.
TEST(IniFile, FailedSaveIsNotKept) {
    TestEnv env;
    IniFile ini(QStringLiteral("/proc/velmora-no/a.ini"));
    EXPECT_THROW(ini.WriteString("S", "k", "v"), VlmError);
    EXPECT_EQ(ini.ReadString("S", "k", "missing"), "missing");
    // The section made for the failed write must go too, not just its key.
    EXPECT_FALSE(ini.SectionExists("S"));
}

// The registry file is read once and kept: our own reads and writes do not
// read it again, another process's write is seen at the next read, and a
// write that fails is not kept.
TEST(Registry, ReadOnceUntilAnotherWriter) {
    TestEnv env;
    const QString key = QStringLiteral("\\SOFTWARE\\Velmora 6");
    ASSERT_TRUE(Registry::writeValue(RegRoot::LocalMachine, key, "Version", "1"));
    // Counted after the first write, so that the initial load is left out.
    const quint64 reads = Registry::timesRead();
    for (int i = 0; i < 20; ++i) {
        // Writes go to one root and the read below to the other, so each round would show a
        // needless reload or a mix-up of the two.
        ASSERT_TRUE(Registry::writeValue(RegRoot::CurrentUser, key, QString("k%1").arg(i), "v"));
        EXPECT_EQ(*Registry::readValue(RegRoot::LocalMachine, key, "Version"), "1");
        EXPECT_TRUE(Registry::keyExists(RegRoot::CurrentUser, key));
    }
    EXPECT_EQ(Registry::valueNames(RegRoot::CurrentUser, key).size(), 20);
    EXPECT_EQ(Registry::timesRead(), reads);

    // Another process writes the file (as IniFile does: a new file put in place).
    {
        IniFile other(env.registryFile());
        // sectionName gives the section the registry itself uses, so this changes the very value
        // it holds in memory.
        other.WriteString(Registry::sectionName(RegRoot::LocalMachine, key), "Version", "2");
    }
    EXPECT_EQ(*Registry::readValue(RegRoot::LocalMachine, key, "Version"), "2");
    // One reload for the change, and the second read below adds none.
    EXPECT_EQ(Registry::timesRead(), reads + 1);
    EXPECT_EQ(*Registry::readValue(RegRoot::LocalMachine, key, "Version"), "2");
    EXPECT_EQ(Registry::timesRead(), reads + 1);

    Registry::setFilePath(QStringLiteral("/proc/velmora-no/registry.ini"));
    EXPECT_FALSE(Registry::writeValue(RegRoot::CurrentUser, key, "a", "b"));
    // No value rather than empty text: not even the key of the failed write was kept.
    EXPECT_FALSE(Registry::readValue(RegRoot::CurrentUser, key, "a").has_value());
}
