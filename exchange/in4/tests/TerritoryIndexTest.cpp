// The exchange file reads the territorial directories once into memory; its
// answers must be those of the connection module's look-up and of the
// register's territory text over the same directories.
#include "data/AddressFromKoatu.h"
#include "data/tests/ModulesFixture.h"
#include "exchange/in4/In4Source.h"
#include "platform/dataset/Dataset.h"

namespace {
// Builds the one set of directory rows that both tests read, then reopens the module's tables over
// it. The names are awkward on purpose: suffixes after a slash, inner quotes, a blank name and a
// three-digit region number. Changing a row here changes what the tests below cover.
void fillTerritory(const Modules& m) {
    m.run("Insert Into TypePlace (ID_TypePlace, NameSmall, Name) Values (1, 'с', 'село')");
    m.run("Insert Into TypePlace (ID_TypePlace, NameSmall, Name) Values (2, 'м', 'місто')");
    m.run("Insert Into TypePlace (ID_TypePlace, NameSmall, Name) Values (3, 'т', 'селище')");
    m.run("Insert Into Area (ID_Area, Name) Values (32, 'Київська область')");
    m.run("Insert Into Area (ID_Area, Name) Values (5, 'Вінницька \"Поділля\"/обл.')");
    const char* regions[][2] = {{"1", "Баришівський район/р-н"},
                                {"110", "Біла Церква"},
                                {"2", " "},
                                {"3", "Переяслав-Хмельницький район"},
                                {"4", "Бровари м."}};
    // The pairs hold the region number as text, so it is turned into an integer before it is
    // bound.
    for (const auto& r : regions)
        m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (32, ?, ?)",
              {QString::fromUtf8(r[0]).toInt(), QString::fromUtf8(r[1])});
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (5, 1, 'Барський район')");
    struct Council {
        int code, region, advice;
        const char *name, *type;
    };
    // Councils 1 and 8 share number 80100 in regions 1 and 3, so a look-up that ignores the region
    // would mix up "Лукаші/с." and "Ковалин/с.". Types "р" and "х" have no TypePlace row, and "С"
    // differs from the stored "с" only in case.
    const Council councils[] = {
        {1, 1, 80100, "Лукаші/с.", "с"},      {2, 1, 80200, "Іван-Франкове", "С"},
        {3, 1, 80300, "Рай \"Сад\"/м.", "м"}, {4, 1, 80400, "Берізка", "р"},
        {5, 1, 80500, "Мала \"Вишня\"", "т"}, {6, 1, 80600, "Гора/с-Ще", "с"},
        {7, 1, 80700, "Яблунівка", "х"},      {8, 3, 80100, "Ковалин/с.", "с"},
    };
    for (const Council& c : councils)
        m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name, ID_TypePlace) "
              "Values (?, 32, ?, ?, ?, ?)",
              {c.code, c.region, c.advice, QString::fromUtf8(c.name), QString::fromUtf8(c.type)});
    struct Settlement {
        int code, advice, place;
        const char *name, *type;
    };
    // The second value is the ID_Code of the council and not its five-digit number: 8 leads to
    // "Ковалин/с.", 5 to "Мала "Вишня"". The statement below writes region 1 for each settlement,
    // also for the one under council 8, which belongs to region 3.
    const Settlement places[] = {
        {1, 1, 80101, "Лукаші", "с"}, {2, 1, 80102, "Нова-Гребля \"Х\"/стара", "С"},
        {3, 1, 80103, "Хутір", "х"},  {4, 8, 80101, "Ковалин", "т"},
        {5, 5, 80501, "Вишня", "м"},
    };
    for (const Settlement& p : places)
        m.run("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name, ID_TypePlace) "
              "Values (?, 32, 1, ?, ?, ?, ?)",
              {p.code, p.advice, p.place, QString::fromUtf8(p.name), QString::fromUtf8(p.type)});
    TDM2& dm = *m.dm2;
    // The rows were inserted by separate statements, so the tables are closed and opened again to
    // read them. Without this the look-ups through dm2 could still answer from what the tables
    // held before.
    for (Dataset* ds : {dm.TbTypePlace, dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace})
        ds->close();
    for (Dataset* ds : {dm.TbTypePlace, dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace})
        ds->open();
}
} // namespace

// Takes the expected values from the existing look-ups over the same rows instead of writing them
// down. A change that alters both sides alike therefore leaves this test passing; the literal
// names are checked in the next one.
VLM_BOTH_BACKENDS(In4Territory, SameAnswersAsTheDirectoryLookUps, DbKind kind) {
    Modules m(kind);
    fillTerritory(m);
    In4::TerritoryIndex index;
    // Loading has to follow fillTerritory, because the index answers from what it read here.
    index.Load(m.conn().database(), m.conn().dialect());
    // Covers codes cut short at several lengths, full codes with and without a matching row (no
    // settlement 80104 exists), separators, a leading minus, a longer number that starts with a
    // full code, and letters.
    const char* codes[] = {"",
                           "3",
                           "32",
                           "05",
                           "0501000000",
                           "3211000000",
                           "3201",
                           "32010",
                           "3201080",
                           "32010801",
                           "3201080100",
                           "3201080101",
                           "3201080102",
                           "3201080103",
                           "3201080104",
                           "3201080200",
                           "3201080300",
                           "3201080400",
                           "3201080500",
                           "3201080501",
                           "3201080600",
                           "3201080700",
                           "3202080100",
                           "3203080101",
                           "3204000000",
                           "32:01:080:101",
                           "-3201080101",
                           "3201080101:01:001:0017",
                           "ab"};
    for (const char* c : codes) {
        const QString code = QString::fromUtf8(c);
        SCOPED_TRACE(c);
        EXPECT_EQ(index.AddressText(code).toStdString(), AddressFromKoatu(*m.dm2, code).toStdString());
        // LocateKoatuu leaves its answer in the name fields of dm2, so it must run for this code
        // before the four comparisons read them.
        m.dm2->LocateKoatuu(code, 0);
        const In4::Territory t = index.Locate(code);
        EXPECT_EQ(t.Area.toStdString(), m.dm2->AreaName.toStdString());
        EXPECT_EQ(t.Region.toStdString(), m.dm2->RegionName.toStdString());
        EXPECT_EQ(t.Advice.toStdString(), m.dm2->AdviceName.toStdString());
        EXPECT_EQ(t.Place.toStdString(), m.dm2->PlaceName.toStdString());
    }
}

// Checks that names come back exactly as stored, slash suffixes and quotes included, and that a
// missing row differs from an empty name.
VLM_BOTH_BACKENDS(In4Territory, RawNamesByCode, DbKind kind) {
    Modules m(kind);
    fillTerritory(m);
    In4::TerritoryIndex index;
    index.Load(m.conn().database(), m.conn().dialect());
    struct Case {
        const char* code;
        const char *area, *region, *advice; // nullptr: no row
    };
    // The expected rows follow a split into two, three and five digits: "3200180600" is area 32,
    // region 1, council 80600, hence "Гора/с-Ще". Region 999 does not exist, so "3299980100" keeps
    // only its area. Area 99 is missing too, and "9900180100" finds nothing although region 1 and
    // council 80100 exist under area 32.
    const Case cases[] = {
        {"3200180100", "Київська область", "Баришівський район/р-н", "Лукаші/с."},
        {"3200180600", "Київська область", "Баришівський район/р-н", "Гора/с-Ще"},
        {"3200380100", "Київська область", "Переяслав-Хмельницький район", "Ковалин/с."},
        {"3200199900", "Київська область", "Баришівський район/р-н", nullptr},
        {"3211000000", "Київська область", "Біла Церква", nullptr},
        {"3299980100", "Київська область", nullptr, nullptr},
        {"0500100000", "Вінницька \"Поділля\"/обл.", "Барський район", nullptr},
        {"9900180100", nullptr, nullptr, nullptr},
        {"32", "Київська область", nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
    };
    // Both helpers write a missing name as "-", which no name in these rows equals, so a missing
    // row cannot pass for an empty text.
    const auto text = [](const std::optional<QString>& s) { return s ? s->toStdString() : std::string("-"); };
    const auto want = [](const char* s) { return s ? std::string(s) : std::string("-"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const In4::TerritoryIndex::Names n = index.NamesOf(QString::fromUtf8(c.code));
        EXPECT_EQ(text(n.Area), want(c.area));
        EXPECT_EQ(text(n.Region), want(c.region));
        EXPECT_EQ(text(n.Advice), want(c.advice));
    }
    // The same rows by their keys.
    EXPECT_FALSE(index.AdviceName(32, 1, 80100) == std::nullopt);
    // A missing row becomes an empty string here and fails the comparison instead of throwing.
    EXPECT_EQ(index.RegionName(32, 110).value_or(QString()).toStdString(), "Біла Церква");
}
