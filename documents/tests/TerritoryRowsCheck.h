#pragma once
// The territory rows of a card (edNameObl, edNameRay, edNameAdvice,
// edNamePlace) against numbers typed into its cadastral-number box or
// picked through the territory lists, over oblast 35, raion 101, council
// 55300 and its village 55301.
#include "data/Data2.h"
#include "data/tests/ModulesFixture.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/dataset/Dataset.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

inline void SeedTerritory(const Modules& m) {
    m.run(u("Insert Into TypePlace (ID_TypePlace, NameSmall, Name) Values (1, 'с', 'село')"));
    m.run(u("Insert Into Area (ID_Area, Name) Values (35, 'Кіровоградська')"));
    m.run(u("Insert Into Region (ID_Area, ID_Region, Name) Values (35, 101, 'Кропивницький')"));
    m.run(u("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) "
            "Values (1, 35, 101, 55300, 'Лукашівська')"));
    m.run(u("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name, ID_TypePlace) "
            "Values (1, 35, 101, 1, 55301, 'Лука', 'с')"));
    for (Dataset* ds : {m.dm2->TbTypePlace, m.dm2->TbArea}) {
        ds->close();
        ds->open();
    }
}

// Each number typed anew shows its names; a level the territory lacks is
// empty, with the levels below it.
inline void ExpectTerritoryRows(QWidget* card, QLineEdit* number) {
    const struct {
        const char* typed;
        const char *area, *region, *advice, *place;
    } cases[] = {
        {"3510155301:01:001:0001", "Кіровоградська", "Кропивницький", "Лукашівська", "село Лука"},
        {"3510155300", "Кіровоградська", "Кропивницький", "Лукашівська", ""},
        {"3599900000", "Кіровоградська", "", "", ""},
        {"", "", "", "", ""},
        {"35101553", "Кіровоградська", "Кропивницький", "Лукашівська", ""},
    };
    for (const auto& c : cases) {
        number->selectAll();
        number->del();
        typeInto(number, QString::fromUtf8(c.typed));
        EXPECT_EQ(child<QLineEdit>(card, "edNameObl")->text(), u(c.area)) << c.typed;
        EXPECT_EQ(child<QLineEdit>(card, "edNameRay")->text(), u(c.region)) << c.typed;
        EXPECT_EQ(child<QLineEdit>(card, "edNameAdvice")->text(), u(c.advice)) << c.typed;
        EXPECT_EQ(child<QLineEdit>(card, "edNamePlace")->text(), u(c.place)) << c.typed;
    }
}

// The button's territory lists answered as a user choosing the village
// (each list stands on its row and answers "Ok"): the number becomes its
// code and the rows show its names.
inline void ExpectPickedVillage(QWidget* card, QPushButton* pick, QLineEdit* number) {
    TDM2& dm = *DM2;
    QStringList shown;
    TDM2::ShowTerritoryList = [&](const QString& list, const QString&) {
        shown << list;
        const struct {
            const char* list;
            Dataset* rows;
            const char* key;
            int value;
        } steps[] = {{"TListArea", dm.TbArea, "ID_Area", 35},
                     {"TListRegion", dm.TbRegion, "ID_Region", 101},
                     {"TListAdvice", dm.TbAdvice, "ID_Advice", 55300},
                     {"TListPlace", dm.TbPlace, "ID_Place", 55301}};
        for (const auto& s : steps)
            if (list == QLatin1String(s.list))
                return s.rows->locate(QString::fromLatin1(s.key), s.value) ? QStringLiteral("Ok")
                                                                           : QStringLiteral("Cancel");
        return QStringLiteral("Cancel");
    };
    pick->click();
    TDM2::ShowTerritoryList = nullptr;
    EXPECT_EQ(shown, QStringList({"TListArea", "TListRegion", "TListAdvice", "TListPlace"}));
    EXPECT_EQ(number->text(), QStringLiteral("3510155301"));
    EXPECT_EQ(child<QLineEdit>(card, "edNameObl")->text(), u("Кіровоградська"));
    EXPECT_EQ(child<QLineEdit>(card, "edNameRay")->text(), u("Кропивницький"));
    EXPECT_EQ(child<QLineEdit>(card, "edNameAdvice")->text(), u("Лукашівська"));
    EXPECT_EQ(child<QLineEdit>(card, "edNamePlace")->text(), u("село Лука"));
}
