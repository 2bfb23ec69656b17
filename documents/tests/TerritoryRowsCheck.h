#pragma once
// The territory rows of a card (edNameObl, edNameRay, edNameAdvice,
// edNamePlace) against numbers typed into its cadastral-number box, over
// oblast 35, raion 101, council 55300 and its village 55301.
#include "data/Data2.h"
#include "data/tests/ModulesFixture.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/dataset/Dataset.h"

#include <QLineEdit>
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
