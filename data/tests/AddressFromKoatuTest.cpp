// The territory text of a territorial code over a small set of oblasts,
// districts, councils and settlements.
#include "data/AddressFromKoatu.h"
#include "ModulesFixture.h"
#include "platform/dataset/Dataset.h"

namespace {
void fillTerritory(const Modules& m) {
    m.run("Insert Into TypePlace (ID_TypePlace, NameSmall, Name) Values (1, 'с', 'село')");
    m.run("Insert Into TypePlace (ID_TypePlace, NameSmall, Name) Values (2, 'м', 'місто')");
    const char* areas[][2] = {{"32", "Київська область"}, {"5", "Вінницька \"Поділля\"/обл."}};
    for (const auto& a : areas)
        m.run("Insert Into Area (ID_Area, Name) Values (?, ?)", {QString::fromUtf8(a[0]).toInt(), a[1]});
    const char* regions[][2] = {{"1", "Баришівський район/р-н"},
                                {"110", "Біла Церква"},
                                {"2", " "},
                                {"3", "Переяслав-Хмельницький район"},
                                {"4", "Бровари м."}};
    for (const auto& r : regions)
        m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (32, ?, ?)",
              {QString::fromUtf8(r[0]).toInt(), QString::fromUtf8(r[1])});
    struct Council {
        int code, advice;
        const char *name, *type;
    };
    const Council councils[] = {
        {1, 80100, "Лукаші/с.", "с"}, {2, 80200, "Іван-Франкове", "С"},  {3, 80300, "Рай \"Сад\"/м.", "м"},
        {4, 80400, "Берізка", "р"},   {5, 80500, "Мала \"Вишня\"", "с"}, {6, 80600, "Гора/с-Ще", "с"},
        {7, 80700, "Яблунівка", "х"},
    };
    for (const Council& c : councils)
        m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name, ID_TypePlace) "
              "Values (?, 32, 1, ?, ?, ?)",
              {c.code, c.advice, QString::fromUtf8(c.name), QString::fromUtf8(c.type)});
    struct Settlement {
        int code, place;
        const char *name, *type;
    };
    const Settlement places[] = {
        {1, 80101, "Лукаші", "с"},
        {2, 80102, "Нова-Гребля \"Х\"/стара", "с"},
        {3, 80103, "Хутір", "х"},
    };
    for (const Settlement& p : places)
        m.run("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name, ID_TypePlace) "
              "Values (?, 32, 1, 1, ?, ?, ?)",
              {p.code, p.place, QString::fromUtf8(p.name), QString::fromUtf8(p.type)});
    TDM2& dm = *m.dm2;
    for (Dataset* ds : {dm.TbTypePlace, dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace})
        ds->close();
    for (Dataset* ds : {dm.TbTypePlace, dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace})
        ds->open();
}
} // namespace

VLM_BOTH_BACKENDS(AddressFromKoatu, SmallestKnownUnit, DbKind kind) {
    Modules m(kind);
    fillTerritory(m);
    struct Case {
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"3", ""},
        {"ab3", ""},
        {"99", ""},
        // Oblast: from two digits on, until a district is known.
        {"32", "Київська область"},
        {"3200", "Київська область"},
        {"32999", "Київська область"},
        {"32002", "Київська область"},
        // An oblast's quotes were escaped on reading and are escaped again.
        {"05", "Вінницька \\\\\"Поділля\\\\\""},
        // District: cut at the slash; a district that is no raion is a city.
        {"32001", "Баришівський район"},
        {"32110", "м. Біла Церква"},
        {"32004", "Бровари м."},
        {"32003", "Переяслав-Хмельницький район"},
        {"3200399999", "Переяслав-Хмельницький район"},
        // Councils: by their marker, for 8, 9 or 10 digits ending in "00".
        {"32001801", "Лукаші сільська рада"},
        {"320018010", "Лукаші сільська рада"},
        {"3200180100", "Лукаші сільська рада"},
        {"32001806", "Гора селищна рада"},
        {"32001803", "Рай \\\\\"Сад\\\\\" міська рада"},
        // else by their type (any case), hyphens removed, escaped once.
        {"32001802", "с. ІванФранкове"},
        {"32001805", "с. Мала \\\"Вишня\\\""},
        // An unknown type leaves the name; a raion's council does not count.
        {"32001807", "Яблунівка"},
        {"32001804", "Баришівський район"},
        {"32001899", "Баришівський район"},
        // Settlements of the council.
        {"3200180101", "с. Лукаші"},
        {"32 001 801 01", "с. Лукаші"},
        {"-32-001-801-01", "с. Лукаші"},
        {"320018010100", "с. Лукаші"},
        {"3200180102", "с. НоваГребля \\\\\"Х\\\\\""},
        {"3200180103", "Хутір"},
        {"3200180199", "Лукаші сільська рада"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddressFromKoatu(*m.dm2, QString::fromUtf8(c.code)), QString::fromUtf8(c.text)) << c.code;
}
