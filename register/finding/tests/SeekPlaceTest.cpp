// The settlement search: cities of district rank, then settlements, with
// their ten-digit codes; the window's choice.
#include "register/finding/FSeekPlace.h"
#include "register/finding/SeekPlaceLogic.h"
#include "register/tests/RegisterFixture.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Loads a small territory and searches it twice over: directly through SeekPlace::Find on both
// backends, and through the TSeekPlace window on SQLite. Both tests call this before db.start().
// The names share the beginning "Бар" in differing letter case, with an apostrophe, a slash and
// "район" names among them, so one short search text meets the accepted and the rejected kinds
// together. Places are inserted in the reverse of the order expected for "бар", so insertion order
// cannot pass for sorting.
void territory(RegisterDb& db) {
    db.m.run("Insert Into Area (ID_Area, Name) Values (5, 'Вінницька')");
    db.m.run("Insert Into Area (ID_Area, Name) Values (32, 'Київська')");
    db.m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (5, 101, 'Бар')");
    db.m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (5, 201, 'Барський район')");
    db.m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (32, 7, 'Бар/Сел')");
    db.m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (32, 220, 'Броварський РАЙОН')");
    struct Place {
        int code, area, region, place;
        const char* name;
        const char* kind;
    } places[] = {
        {4, 5, 201, 12, "Барок", "с"}, {3, 5, 201, 7, "барвінок", "т"}, {2, 32, 220, 301, "Бар'єр", "щ"},
        {1, 5, 201, 1, "Бар", "м"},    {5, 5, 201, 9, "Барилів", "х"},  {6, 32, 220, 5, "Броди", "с"},
    };
    for (const Place& p : places)
        db.m.run("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Place, Name, ID_TypePlace) "
                 "Values (?, ?, ?, ?, ?, ?)",
                 {p.code, p.area, p.region, p.place, QString::fromUtf8(p.name), QString::fromUtf8(p.kind)});
}

// Joins the four fields with '|', which keeps an empty field visible: the city row ends in
// "м.Бар|" because its settlement is empty.
QStringList lines(const QList<SeekPlace::Row>& rows) {
    QStringList r;
    for (const SeekPlace::Row& x : rows)
        r << QStringList{x.Code, x.Oblast, x.District, x.Settlement}.join('|');
    return r;
}

VLM_BOTH_BACKENDS(SeekPlace, CitiesOfDistrictRankThenSettlements, DbKind kind) {
    RegisterDb db(kind);
    territory(db);
    db.start();
    // The codes are area in two digits, region in three and place in five, zero-padded: 5, 201, 12
    // gives 0520100012, and a city row has place 00000. "Барилів" of kind "х" and the region
    // "Бар/Сел" match the text "бар" yet are not expected. "%" and "_ар" would find rows if they
    // worked as LIKE patterns.
    struct Case {
        const char* text;
        QStringList found;
    } cases[] = {
        {"бар",
         {"0510100000|Вінницька|м.Бар|", "0520100001|Вінницька|Барський район|м. Бар",
          "3222000301|Київська|Броварський РАЙОН|селище Бар'єр",
          "0520100007|Вінницька|Барський район|смт барвінок",
          "0520100012|Вінницька|Барський район|с. Барок"}},
        {"Бров", {}}, // only a "район" name
        {"бар'", {"3222000301|Київська|Броварський РАЙОН|селище Бар'єр"}},
        {"%", {}},
        {"_ар", {}},
        {"'; DELETE FROM Place; --", {}},
    };
    // The lists are compared element by element, so the order of the rows is checked along with
    // their content.
    for (const Case& c : cases)
        EXPECT_EQ(lines(SeekPlace::Find(QString::fromUtf8(c.text))), c.found) << c.text;
    // All six places are still there after the search text that contains a DELETE.
    EXPECT_EQ(db.m.value("Select Count(*) From Place").toInt(), 6);
}

TEST(GuiSeekPlace, ChooseReturnsTheCode) {
    RegisterDb db(DbKind::SQLite);
    territory(db);
    db.start();
    TSeekPlace w;
    w.show();
    EXPECT_TRUE(w.Hint.isEmpty());
    // Only "район" names: an empty grid without headings; Enter does nothing.
    w.Edit1->setText("Бров");
    // Enter in the edit box runs the search, as the button does further down.
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    EXPECT_EQ(w.StringGrid1->rowCount(), 1);
    EXPECT_EQ(w.StringGrid1->item(0, 0), nullptr);
    // With nothing found, Enter in the grid must neither set Hint nor close the window.
    QTest::keyClick(w.StringGrid1, Qt::Key_Return);
    EXPECT_TRUE(w.Hint.isEmpty());
    EXPECT_TRUE(w.isVisible());

    w.Edit1->setText("Барок");
    w.sbFindKuatu->click();
    // Row 0 holds the headings, so one found settlement makes two rows.
    ASSERT_EQ(w.StringGrid1->rowCount(), 2);
    EXPECT_EQ(w.StringGrid1->item(0, 0)->text(), "КУАТУ");
    EXPECT_EQ(w.StringGrid1->item(1, 3)->text(), "с. Барок");
    // The current cell must be on a found row before Enter, since the choice is taken from there.
    w.StringGrid1->setCurrentCell(1, 0);
    QTest::keyClick(w.StringGrid1, Qt::Key_Return);
    EXPECT_EQ(w.Hint, "Ok");
    EXPECT_EQ(w.KoatuuCode(), "0520100012");
    EXPECT_FALSE(w.isVisible());

    // Shown again: Hint empty; Esc leaves it empty.
    w.show();
    // The "Ok" of the previous choice must be gone, or a cancelled window would look like a
    // choice.
    EXPECT_TRUE(w.Hint.isEmpty());
    QTest::keyClick(w.Edit1, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.Hint.isEmpty());
}
} // namespace
