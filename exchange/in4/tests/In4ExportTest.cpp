// The export driver over the working data module: which parcels, under which
// names, and what the parcel list looks like afterwards.
#include "exchange/in4/In4Export.h"
#include "In4ExportFixture.h"
#include "common/GreedGauges.h"
#include "platform/dataset/Dataset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

using namespace in4test;

namespace {
// Mode 0 is used below for the list and mode 1 for the current parcel under the typed name. The
// two options stay fixed, so a test varies just mode, separator and typed name.
In4::ExportRun runIn(const QString& folder, int mode, bool separator, const QString& typed = QString()) {
    In4::ExportRun r;
    r.Mode = mode;
    r.Folder = folder;
    r.Separator = separator;
    r.TypedName = typed;
    r.Options.AutoLandUse = false;
    r.Options.Boundaries = 1;
    return r;
}
} // namespace

VLM_BOTH_BACKENDS(In4Export, MarkedParcelsUnderTheirNumbers, DbKind kind) {
    // Each row gives number, mark and address. Five of the six are marked; 0018 is not and must
    // stay unwritten.
    Modules m(kind);
    start(m, {{"4810136900:01:001:0017", true, "a"},
              {"4810136900:01:001:0018", false, "b"},
              {"4810136900:01:001:0019", true, "c"},
              {"../../x:1", true, "d"},
              {"12/34", true, "e"},
              {"", true, "f"}});
    // Without the separator just the digits of a number remain: "../../x:1" gives 1 and "12/34"
    // gives 1234. With it, colons and slashes turn into underscores, so "../../x:1" gives
    // ".._.._x_1". The parcel with no number gets zeros in the shape of a cadastral number, ending
    // in 5, its place among the five marked ones.
    const struct {
        bool separator;
        QStringList expected;
    } cases[] = {
        {false,
         {u("0000000000000000005.In4"), u("1.In4"), u("1234.In4"), u("4810136900010010017.In4"),
          u("4810136900010010019.In4")}},
        {true,
         {u(".._.._x_1.In4"), u("0000000000_00_000_0005.In4"), u("12_34.In4"),
          u("4810136900_01_001_0017.In4"), u("4810136900_01_001_0019.In4")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.separator);
        QTemporaryDir dir;
        moveToSecond();
        // Taken after the list is moved and before the export, so the later comparison shows
        // whether the export, which walks the list, came back to the same row.
        const Position before = position();
        GreedGauges gauges;
        const QStringList written =
            In4::ExportParcels(*DM1, m.conn(), runIn(dir.path(), 0, c.separator), gauges);
        EXPECT_EQ(written.size(), 5);
        // The lists are compared element by element, so the expected names are brought into sorted
        // order first; the table may then keep them in any order.
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(files(dir.path()), expected);
        // The written paths must lie directly in the chosen folder: a number such as "../../x:1"
        // may not climb out of it.
        for (const QString& path : written)
            EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath())
                << path.toStdString();
        EXPECT_EQ(position(), before);
        EXPECT_FALSE(gauges.state().Visible);
        EXPECT_EQ(gauges.state().PBar.MaxValue, 5);
        EXPECT_EQ(gauges.state().PBar.Progress, 5);
    }
}

// A list the user filtered is written as it shows, marked or not, and keeps
// its filter.
VLM_BOTH_BACKENDS(In4Export, FilteredListWritesEveryRowItShows, DbKind kind) {
    Modules m(kind);
    // Parcel 44 is unmarked but shares the filtered address, so it tells the filter rule from the
    // mark rule; 22 fails the filter.
    start(m, {{"11", true, "a"}, {"22", false, "b"}, {"33", true, "a"}, {"44", false, "a"}});
    DM1->QbObject->setFilter(u("Address = 'a'"));
    DM1->QbObject->setFiltered(true);
    DM1->QbObject->last();
    const Position before = position();
    QTemporaryDir dir;
    GreedGauges gauges;
    In4::ExportParcels(*DM1, m.conn(), runIn(dir.path(), 0, false), gauges);
    EXPECT_EQ(files(dir.path()), (QStringList{u("11.In4"), u("33.In4"), u("44.In4")}));
    EXPECT_EQ(position(), before);
}

// The current parcel under the typed name.
VLM_BOTH_BACKENDS(In4Export, CurrentParcelUnderTheTypedName, DbKind kind) {
    Modules m(kind);
    start(m, {{"11", true, "a"}, {"4810136900:01:001:0018", false, "b"}});
    // The typed name goes through the same shaping as a number. "abc.In4" has no digits and ends
    // as 0; "x" with the separator falls back to the zero-filled form with ordinal 1. A typed
    // extension is dropped and ".In4" put in its place, whatever its case.
    const struct {
        const char* typed;
        bool separator;
        const char* file;
    } cases[] = {{"abc.In4", false, "0.In4"},
                 {"4810136900_01_001_0018.in4", true, "4810136900_01_001_0018.In4"},
                 {"x", true, "0000000000_00_000_0001.In4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QTemporaryDir dir;
        moveToSecond();
        const Position before = position();
        GreedGauges gauges;
        In4::ExportParcels(*DM1, m.conn(), runIn(dir.path(), 1, c.separator, u(c.typed)), gauges);
        EXPECT_EQ(files(dir.path()), QStringList{u(c.file)});
        EXPECT_EQ(position(), before);
        QFile f(dir.filePath(u(c.file)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The holder current now is the one the file begins from: it names them all.
        EXPECT_TRUE(f.readAll().contains("\r\nNM=\""));
    }
}

// A target that cannot be written stops the batch with the file's name;
// nothing is written and the list is as before.
VLM_BOTH_BACKENDS(In4Export, UnwritableTargetStopsAndRestores, DbKind kind) {
    Modules m(kind);
    start(m, {{"11", true, "a"}, {"22", true, "b"}});
    QTemporaryDir dir;
    // A folder that already bears the first target's name makes opening that file for writing fail
    // on either platform.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u("11.In4")));
    moveToSecond();
    const Position before = position();
    GreedGauges gauges;
    QString error;
    try {
        In4::ExportParcels(*DM1, m.conn(), runIn(dir.path(), 0, false), gauges);
    } catch (const VlmError& e) {
        error = e.message();
    }
    EXPECT_TRUE(error.contains(QDir(dir.path()).filePath(u("11.In4")))) << error.toStdString();
    // Parcel 22 could have been written, yet no file may exist: the batch stops at the first
    // failure instead of passing over it. The folder 11.In4 is still there, so files() has to
    // leave folders out.
    EXPECT_EQ(files(dir.path()), QStringList());
    EXPECT_EQ(position(), before);
    EXPECT_FALSE(gauges.state().Visible);
}

// Numbers that give the same name: each parcel gets a file of its own, the
// later ones with their ordinal in the run; no file of the run is replaced.
VLM_BOTH_BACKENDS(In4Export, CollidingNamesNeverOverwrite, DbKind kind) {
    Modules m(kind);
    start(m, {{"12:34", true, "a"},
              {"1:234", true, "b"},
              {"123:4", true, "c"},
              {"12/34", true, "d"},
              {"1234", true, "e"},
              {"12-34", true, "f"},
              {"1.2.3.4", true, "g"},
              {"a1b2c3d4", true, "h"}});
    // Without the separator all eight numbers reduce to 1234, and the second to the eighth take
    // _0002 to _0008. With it just "12:34" and "12/34" meet in 12_34, and the latter, fourth in
    // the run, becomes 12_34_0004.
    const struct {
        bool separator;
        QStringList expected;
    } cases[] = {
        {false,
         {u("1234.In4"), u("1234_0002.In4"), u("1234_0003.In4"), u("1234_0004.In4"), u("1234_0005.In4"),
          u("1234_0006.In4"), u("1234_0007.In4"), u("1234_0008.In4")}},
        {true,
         {u("12_34.In4"), u("1_234.In4"), u("123_4.In4"), u("12_34_0004.In4"), u("1234.In4"), u("12-34.In4"),
          u("1.2.3.4.In4"), u("a1b2c3d4.In4")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.separator);
        QTemporaryDir dir;
        GreedGauges gauges;
        const QStringList written =
            In4::ExportParcels(*DM1, m.conn(), runIn(dir.path(), 0, c.separator), gauges);
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(files(dir.path()), expected);
        EXPECT_EQ(written.size(), 8);
        // Every file holds its own parcel.
        QSet<QByteArray> contents;
        // Equal contents fall together in the set, so a size of eight means no parcel was written
        // twice under two names.
        for (const QString& path : written) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            contents.insert(f.readAll());
        }
        EXPECT_EQ(contents.size(), 8);
    }
}

TEST(In4Export, UniqueNamesWithinARun) {
    // The set is carried through the calls: UniqueBaseName records the name it returns, which is
    // why the second "1234" already meets the first.
    QSet<QString> taken;
    EXPECT_EQ(In4::UniqueBaseName(u("1234"), 1, taken), u("1234"));
    EXPECT_EQ(In4::UniqueBaseName(u("1234"), 2, taken), u("1234_0002"));
    // A number that already reads like a suffixed name.
    EXPECT_EQ(In4::UniqueBaseName(u("1234_0003"), 3, taken), u("1234_0003"));
    // Both 1234 and 1234_0003 are taken by now, so a further counter is added after the ordinal.
    EXPECT_EQ(In4::UniqueBaseName(u("1234"), 3, taken), u("1234_0003_2"));
    EXPECT_EQ(In4::UniqueBaseName(u("AB"), 4, taken), u("AB"));
    // Names differing just in case count as equal, because on a case-insensitive file system they
    // would be the same file.
    EXPECT_EQ(In4::UniqueBaseName(u("ab"), 5, taken), u("ab_0005"));
    EXPECT_EQ(In4::UniqueBaseName(u("x"), 12345, taken), u("x"));
    // The ordinal is filled to four digits but a longer one is not cut.
    EXPECT_EQ(In4::UniqueBaseName(u("x"), 12345, taken), u("x_12345"));
}
