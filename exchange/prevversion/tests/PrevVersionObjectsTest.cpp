// The parcel's drawing objects of the previous version: plan contours with
// building, floors and points, soil groups with points, roads, other objects
// and annotations; and what a second import with overwrite leaves.
#include "common/GreedGauges.h"
#include "exchange/prevversion/PrevVersionImport.h"
#include "exchange/prevversion/tests/PrevVersionFixture.h"
#include "exchange/prevversion/tests/Vlm5Folder.h"
#include "testsupport/ScriptedPrompt.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PrevVersionFixture;

namespace {
// The text starts with a comma because it continues the parcel's JSON after kParcel. Child rows
// hang on their owner's "Code": plan 11 owns the building, floor, label points and contour points,
// soil group 21 its point, annotation 32 its point. Changing one of these codes means changing the
// references too. Plans 12 and 13 and soil groups 22 and 23 leave most fields out, so they show
// what is stored for missing values.
const char* kObjects = R"(,
    "PLAN.Db": [
      {"Code": 11, "AliasPlan": 1, "NamePlan": "Будинок", "Groupe": 5, "S": 120.5, "P": 44, "Type6Zem": 499,
       "TypeUse6Zem": 3, "CentralPointY": 7, "Kof": 2, "OutText": "Ж", "TypePlan": 4, "Styles": 5, "Fonts": "Arial",
       "Color": 255},
      {"Code": 12, "AliasPlan": 1, "NamePlan": "Сарай", "Type6Zem": 500, "CentralPointY": 123456},
      {"Code": 13, "AliasPlan": 1, "NamePlan": "Навіс", "Type6Zem": 401}],
    "Buildings.Db": [{"Code": 1, "ID_Plan": 11, "Type": 1, "Wear": 35, "M_Walls": 2, "DateBuilding": "1985-06-01"}],
    "PLANNOTE.Db": [{"Code": 1, "AliasPlanNote": 11, "X": 105, "Y": 205}, {"Code": 2, "AliasPlanNote": 11, "X": 300, "Y": 1}],
    "Floors.Db": [{"Code": 1, "ID_Plan": 11, "ID_Type": 2, "Floor": 1, "Area": 60, "NameRoom": "Кухня", "Note": "ліва",
                   "Flag": "+"}],
    "SUBPLAN.Db": [
      {"Code": 1, "AliasSubPlan": 11, "SortNumber": "1.00", "Number": "7.00", "X": 100, "Y": 200, "Flag": "*"},
      {"Code": 2, "AliasSubPlan": 11, "SortNumber": "2.50", "X": 110, "Y": 200, "LenLine": 10}],
    "AGRO.Db": [
      {"Code": 21, "AliasAgro": 1, "NameAgro": "А1", "S": 0.1, "UseAgro": 5, "Flag": "-", "MoveX": 1, "MoveY": 2},
      {"Code": 22, "AliasAgro": 1, "NameAgro": "А2", "UseAgro": 1, "Flag": "+"},
      {"Code": 23, "AliasAgro": 1, "NameAgro": "А3"}],
    "SUBAGRO.Db": [{"Code": 1, "AliasSubAgro": 21, "SortNumber": "1.00", "Number": "1.00", "X": 1, "Y": 2, "Z": 3}],
    "Road.DB": [{"Code": 1, "AliasCode": 1, "X1": 100.25, "Y1": 200}, {"Code": 2, "AliasCode": 1, "X1": 1, "Y1": 2}],
    "Note.Db": [
      {"Code": 31, "SubVlm": 1, "Type": 1, "X": 50.5, "Y": 60, "PntTypes": 7},
      {"Code": 32, "SubVlm": 1, "Type": 2, "Note": "Напис", "X": 10, "Y": 20, "PntTypes": 9, "Fonts": "Times",
       "Size": 12, "S": 5, "P": 6}],
    "PntNote.Db": [{"Code": 1, "AliasNote": 32, "SortNumber": "1.00"}],
    "PntTypes.Db": [{"Code": 1, "PntTypes": 7, "Name": "Стовп", "TextSymbol": "o", "Buffer": 0.5}])";

// "Code" 1 is the value that "AliasPlan", "AliasAgro", "AliasCode" and "SubVlm" in kObjects refer
// to, so the two texts must change together.
const char* kParcel =
    R"({"Code": 1, "OK": "ю", "IdentificationCode": "4810136900:01:001:0001", "House": "Шкільна, 1"})";

} // namespace

// One import fills all the tables, then each is read back as text and compared. In the contour
// rows "Type6Zem" 499, 500 and 401 must come out as land kinds 100, 80 and 2. "CentralPointY" 7 is
// padded to 00:007, while 123456 gives 12:345, without its last digit. Plan 11 has two label
// points, and the first, 105 and 205, is the one expected.
VLM_BOTH_BACKENDS(PrevVersionObjects, PlanAndSoilGroupContours, DbKind kind) {
    Modules m(kind);
    startRegister(m, false);
    QTemporaryDir dir;
    // The empty second argument leaves the parcel without vertices of its own, so the drawing
    // objects must import without an outline.
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(), parcelWith(kParcel, "", kObjects)));
    const PrevVersion::Result r = importFolder(dir.path());
    // An unfinished import ends the test here, with its error text, since the comparisons below
    // would only repeat the failure.
    ASSERT_TRUE(r.Finished) << r.Error.toStdString();
    // Land kinds from "Type6Zem", the zone and block from "CentralPointY", the
    // label point, and the building's columns (Null without a building).
    EXPECT_EQ(
        joined(rows(
            m, u("Select Number, Name, Address, Coalesce(Area, 0), ID_TypeLand, Coalesce(IKN, '-'), "
                 "Coalesce(ID_TypeUses, "
                 "-1), Coalesce(Floors, 0), Text, ID_TypePlan, ID_TypeLine, Coalesce(ID_TypeFill, -1), "
                 "FontName, "
                 "Coalesce(ColorFill, -1), Coalesce(XCenter, -1), Coalesce(YCenter, -1), Coalesce(Wear, -1), "
                 "Coalesce(M_Walls, -1), Coalesce(Substr(Cast(DateBuilding As Varchar(30)), 1, 10), '-') "
                 "From Land Order By Number"))),
        joined((QStringList{u("1|Будинок|5|120.5|100|00:007|3|2|Ж|4|0|5|Arial|255|105|205|35|2|1985-06-01"),
                            u("2|Сарай||0|80|12:345|-1|0||0|0|-1||-1|-1|-1|-1|-1|-"),
                            u("3|Навіс||0|2|-|-1|0||0|0|-1||-1|-1|-1|-1|-1|-")})));
    // The join proves that the floor hangs on a stored contour, not on the source's code 11. Its
    // note is "NameRoom" and "Note" put together: "Кухня" and "ліва" give "Кухня ліва".
    EXPECT_EQ(
        joined(rows(
            m, u("Select F.Floor, F.ID_Type, F.Area, F.Note, F.Flag From Floor F Join Land L On L.ID_Land = "
                 "F.ID_Polygon"))),
        joined(QStringList{u("1|2|60|Кухня ліва|+")}));
    // The sort number 2.50 stays 2.5 and is not renumbered. The second point has no "Number" in
    // the source and is expected as 8, one above the 7 before it.
    EXPECT_EQ(
        joined(rows(
            m, u("Select SortNumber, Number, X, Y, Coalesce(LenLine, 0), Coalesce(Flag, '-') From LandPoint "
                 "Order By SortNumber"))),
        joined((QStringList{u("1|7|100|200|0|*"), u("2.5|8|110|200|10|-")})));
    // "UseAgro" 5 keeps the kind 7; "Flag" "-" is the area flag.
    EXPECT_EQ(rows(m, u("Select Number, Name, ID_TypeLand, Case When ID_TypeArea Then 1 Else 0 End, "
                        "Coalesce(Sx, 0), Coalesce(Sy, 0) From "
                        "Ground Order By Number")),
              (QStringList{u("1|А1|7|1|1|2"), u("2|А2|13|0|0|0"), u("3|А3|7|0|0|0")}));
    EXPECT_EQ(joined(rows(m, u("Select SortNumber, Number, X, Y, Z From GroundPoint"))),
              joined(QStringList{u("1|1|1|2|3")}));
    // Other objects take the point kind and its buffer; annotations the
    // source's kind number as it is, and none of their points.
    EXPECT_EQ(
        joined(rows(m, u("Select O.X, O.Y, T.Name, O.Area From Other O Join TypePoint T On T.ID_TypePoint = "
                         "O.ID_TypePoint"))),
        joined(QStringList{u("50.5|60|Стовп|0.5")}));
    // The annotation with code 32 gets sort number 1, its "Type" 2 goes to ID_Layer and its
    // "PntTypes" 9 to ID_Type. No point kind 9 exists in the source, so a lookup as for the other
    // objects would find nothing.
    EXPECT_EQ(joined(rows(
                  m, u("Select SortNumber, Note, ID_Layer, ID_Type, FontName, FontSize, Area, Perimetr, X, Y "
                       "From Note"))),
              joined(QStringList{u("1|Напис|2|9|Times|12|5|6|10|20")}));
    // The source does hold a point for annotation 32, so zero here means it was left out, not that
    // there was nothing to import.
    EXPECT_EQ(m.value(u("Select Count(*) From NotePoint")).toInt(), 0);
    // Ordering by X1 puts the source's second road first.
    EXPECT_EQ(joined(rows(m, u("Select X1, Y1 From Road Order By X1"))),
              joined((QStringList{u("1|2"), u("100.25|200")})));
}

// A second import with overwrite replaces the contours, floors and
// annotations, and adds no road or other object whose coordinates are there.
VLM_BOTH_BACKENDS(PrevVersionObjects, OverwriteKeepsOneSet, DbKind kind) {
    Modules m(kind);
    startRegister(m, true);
    QTemporaryDir dir;
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(), parcelWith(kParcel, "", kObjects)));
    // The first import has to finish, or the counts taken next would be no baseline for the
    // second.
    ASSERT_TRUE(importFolder(dir.path()).Finished);
    // All the counts come back as one row, in the order contours, floors, contour points, soil
    // groups, soil points, annotations, roads, other objects, parcels. The expected text below
    // follows that order.
    const QString counts =
        u("Select (Select Count(*) From Land), (Select Count(*) From Floor), (Select Count(*) "
          "From LandPoint), (Select Count(*) From Ground), (Select Count(*) From GroundPoint), "
          "(Select Count(*) From Note), (Select Count(*) From Road), (Select Count(*) From "
          "Other), (Select Count(*) From Object)");
    const QStringList once = rows(m, counts);
    // Checked against fixed numbers first, because two equally empty imports would also agree with
    // each other.
    EXPECT_EQ(once, QStringList{u("3|1|2|3|1|1|2|1|1")});
    const PrevVersion::Result r = importFolder(dir.path(), true);
    ASSERT_TRUE(r.Finished) << r.Error.toStdString();
    // The parcel is met again and counted as changed, while the Object count at the end of the row
    // must stay 1.
    EXPECT_EQ(r.Count.ParcelsChanged, 1);
    EXPECT_EQ(joined(rows(m, counts)), joined(once));
    // Equal counts would not show contours numbered on from the old ones as 4, 5, 6, so the
    // numbers themselves are checked to start again at 1.
    EXPECT_EQ(joined(rows(m, u("Select Number From Land Order By Number"))),
              joined((QStringList{u("1"), u("2"), u("3")})));
}
