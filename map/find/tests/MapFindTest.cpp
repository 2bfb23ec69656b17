// The find window's statement, rows and locating, and the quick find's
// three forms, over shapefile fixtures made by ogr2ogr.
#include "map/find/MapFind.h"
#include "map/tests/MapFixture.h"
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// VLM_MAP_FIXTURES must expand to a string literal, because it is joined to "/find" at compile
// time.
const QString kFindFixtures = QStringLiteral(VLM_MAP_FIXTURES "/find");

// A document with the given layers opened and a search bound to it. Layers are opened in list
// order, so with the default list the tests rely on index 0 being houses and index 1 being roads.
struct FindFixture : MapFixture {
    // MapFind keeps a reference to the document. doc belongs to the base class, so it is built
    // before this member and destroyed after it.
    MapFind find{doc};
    explicit FindFixture(const QStringList& layers = {QStringLiteral("houses.shp"),
                                                      QStringLiteral("roads.shp")})
        : MapFixture(kFindFixtures) {
        for (const QString& l : layers)
            open(l);
        // The houses layer is searched by object, street and house.
        for (auto& l : doc.View.Project.Layers)
            if (l.FileName.startsWith(QLatin1String("houses"), Qt::CaseInsensitive)) {
                l.FieldNameObject = QStringLiteral("OBJ");
                // Lower case on purpose: the statements below are expected to say "STREET", so a
                // layer's field name has to be matched to the table's field ignoring case.
                l.FieldNameStreet = QStringLiteral("street");
                l.FieldNameHouse = QStringLiteral("HOUSE");
            }
        activate(0);
    }
    // ShowActiveLayer takes a position in ListLayers, not a layer index, so the position whose
    // entry refers to the layer is looked up first. An index with no entry leaves the active layer
    // as it was.
    void activate(int layer) {
        for (int p = 0; p < doc.ListLayers.size(); ++p)
            if (doc.ListLayers[p].Layer() == layer)
                doc.ShowActiveLayer(p);
    }
    // Split without dropping empty parts: a stray newline at the end of the statement would give
    // an extra empty line and fail the comparisons.
    QStringList lines() const { return find.SqlText.split(QLatin1Char('\n')); }
    // The rows' "ID" values in row order, counted from 1. The open query must have that column,
    // since its position is used as an index unchecked.
    QVector<int> ids() const {
        QVector<int> out;
        const int c = find.Rows().Column(QStringLiteral("ID"));
        for (const QVariantList& r : find.Rows().Values)
            out << r[c].toInt();
        return out;
    }
    // Object indexes in selection order, counted from 0, so the row with ID 5 appears here as 4.
    // The layer of each item is left out.
    QVector<int> selected() const {
        QVector<int> out;
        for (const TMapSelItem& s : doc.Selection)
            out << s.Object;
        return out;
    }
};
} // namespace

TEST(MapFind, StatementFollowsTheBoxesAndBindsTheValues) {
    const struct {
        const char *object, *street, *house;
        QStringList conditions;
        QVector<int> ids;
    } cases[] = {
        {"", "", "", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"ш",
         "Садова",
         "12",
         {"Where (\"OBJ\" Like \"%ш%\")", "And (\"STREET\" Like \"%Садова%\")",
          "And (\"HOUSE\" Like \"12%\")", "ORDER BY \"OBJ\",\"STREET\",\"HOUSE\""},
         {1}},
        {"", "", "12", {"Where (\"HOUSE\" Like \"12%\")", "ORDER BY \"HOUSE\""}, {1, 4, 10, 5, 7}},
        // The shown literal doubles the quotes; the bound value is as typed.
        {"", "Нова \"А\"", "", {"Where (\"STREET\" Like \"%Нова \"\"А\"\"%\")", "ORDER BY \"STREET\""}, {6}},
        {"", "", "\") or 1=1 --", {"Where (\"HOUSE\" Like \"\") or 1=1 --%\")", "ORDER BY \"HOUSE\""}, {}},
        {"", "", "1_", {"Where (\"HOUSE\" Like \"1_%\")", "ORDER BY \"HOUSE\""}, {}},
    };
    // Object and street match anywhere in the value, house only at its start. Rows follow the
    // ORDER BY, which is why ID 10 comes before 5 for house "12". As a wildcard, the underscore of
    // "1_" would match house "12" of ID 1; the empty result shows that it is taken literally.
    for (const auto& c : cases) {
        FindFixture f;
        f.find.Object = QString::fromUtf8(c.object);
        f.find.Street = QString::fromUtf8(c.street);
        f.find.House = QString::fromUtf8(c.house);
        // The boxes are filled before this call because showing the window builds the statement
        // from them and opens it.
        f.find.Show();
        const QStringList lines = f.lines();
        // Fatal, unlike the checks after it, because lines[0] and lines[1] are read next.
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], QStringLiteral("Select *"));
        EXPECT_EQ(lines[1], QStringLiteral("From \"houses.Dbf\""));
        // With all boxes empty nothing follows the From line: neither a condition nor an ORDER BY,
        // and the rows come in table order.
        EXPECT_EQ(lines.mid(2), c.conditions) << f.find.SqlText.toStdString();
        EXPECT_EQ(f.ids(), c.ids) << f.find.SqlText.toStdString();
    }
}

TEST(MapFind, BoxesShowOnlyForFieldsTheTableHas) {
    FindFixture f;
    f.doc.View.Project.Layers[0].FieldNameObject.clear();
    f.doc.View.Project.Layers[0].FieldNameHouse = QStringLiteral("NUMBER"); // not in the table
    // Text in a box whose field is missing: it must not reach the statement, or the query would
    // name a column the table lacks.
    f.find.House = QStringLiteral("12");
    f.find.Show();
    EXPECT_FALSE(f.find.BoxVisible(0));
    EXPECT_TRUE(f.find.BoxVisible(1));
    EXPECT_FALSE(f.find.BoxVisible(2));
    EXPECT_EQ(f.lines().size(), 2); // no condition on a missing field
    // Each value comes once and in order, however many rows hold it: "Садова" stands in four rows
    // of the table but is listed once.
    EXPECT_EQ(f.find.FillValueList(QStringLiteral("STREET")),
              (QStringList{QStringLiteral("Нова \"А\""), QStringLiteral("Польова"), QStringLiteral("Річна"),
                           QStringLiteral("Садова"), QStringLiteral("Шкільна")}));
    // A layer without search fields: no condition, every box hidden.
    f.activate(1);
    // The active layer has changed, so this call moves the search to roads and rebuilds the
    // statement. The house text "12" is still in its box but adds no condition.
    f.find.Show();
    EXPECT_EQ(f.lines(), (QStringList{QStringLiteral("Select *"), QStringLiteral("From \"roads.Dbf\"")}));
    for (int b = 0; b < 3; ++b)
        EXPECT_FALSE(f.find.BoxVisible(b));
}

TEST(MapFind, FindNextStopsOnTheLastRowAndShowingKeepsTheQuery) {
    FindFixture f;
    // The table holds "Садова" with a capital, so the comparison has to ignore case for Cyrillic
    // letters as well.
    f.find.Street = QStringLiteral("садова");
    f.find.Show();
    f.find.Find();
    EXPECT_EQ(f.ids(), (QVector<int>{1, 2, 5, 11}));
    EXPECT_EQ(f.selected(), (QVector<int>{0}));
    // Four rows, five steps: Current goes from 0 to 3 in three steps, and the other two must leave
    // it there instead of wrapping round or becoming -1.
    for (int i = 0; i < 5; ++i)
        f.find.FindNext();
    EXPECT_EQ(f.find.Current, 3);
    EXPECT_EQ(f.selected(), (QVector<int>{10}));
    // The view is centred on the object.
    EXPECT_DOUBLE_EQ(f.doc.View.CentreX, 1205);
    // The query still reads the active layer's table, so showing the window again must not rebuild
    // it; a rebuild would lose the current row.
    f.find.Show();
    EXPECT_EQ(f.find.Current, 3);
    EXPECT_EQ(f.ids(), (QVector<int>{1, 2, 5, 11}));
    // "Изменение": the rows' objects in selection order.
    EXPECT_TRUE(f.find.Edit({2, 0}));
    EXPECT_EQ(f.selected(), (QVector<int>{4, 0}));
    // The extents have to take in the boxes of both selected objects, not just the last one.
    EXPECT_EQ(f.doc.View.Extents.MinPoint.X, 1000);
    EXPECT_EQ(f.doc.View.Extents.MaxPoint.X, 1090);
}

TEST(MapFind, GridEditsReachTheFileOnlyForRowsOfTheTable) {
    FindFixture f;
    f.find.Show();
    ASSERT_TRUE(f.find.Editable());
    const int obj = f.find.Rows().Column(QStringLiteral("OBJ"));
    // With empty boxes the rows stand in table order, so row 1 is the record with ID 2.
    f.find.SetCell(1, obj, QStringLiteral("Крамниця"));
    EXPECT_EQ(f.find.Rows().Values[1][obj].toString(), QStringLiteral("Крамниця"));
    // Read through a separate reader, to show that the value is in the file and not only in the
    // rows held in memory. Records are counted from 1 here, hence 2 for grid row 1.
    DbaseReader r(f.path(QStringLiteral("houses.dbf")));
    EXPECT_EQ(r.Value(2, r.FieldIndex(QStringLiteral("OBJ"))), QStringLiteral("Крамниця"));
    r.Close();
    const auto before = folderState(f.dir.path());
    // A grouped row stands for several records, so there is no single record to write an edit back
    // to. SetCell must then leave the files alone.
    f.find.SqlText = QStringLiteral("Select KIND, Count(*) From \"houses.Dbf\" Group By KIND");
    f.find.OpenDatabase();
    EXPECT_FALSE(f.find.Editable());
    f.find.SetCell(0, 0, QStringLiteral("степ"));
    EXPECT_EQ(folderState(f.dir.path()), before);
    // "Выполнить запрос" writes through the table's sandbox; a DELETE is refused.
    f.find.SqlText = QStringLiteral("Update \"houses.Dbf\" Set KIND = 'степ' Where ID = 1");
    // For an UPDATE the result is the number of records changed; for the SELECTs further down it
    // is the number of rows shown.
    EXPECT_EQ(f.find.ExecuteQuery(), 1);
    f.find.SqlText = QStringLiteral("Delete From \"houses.Dbf\"");
    EXPECT_THROW(f.find.ExecuteQuery(), VlmError);
    DbaseReader again(f.path(QStringLiteral("houses.dbf")));
    EXPECT_EQ(again.Value(1, again.FieldIndex(QStringLiteral("KIND"))), QStringLiteral("степ"));
    // The refused DELETE must have left all eleven records in place.
    EXPECT_EQ(again.RecordCount(), 11u);
    again.Close();
    // A SELECT run by "Выполнить запрос" shows its rows, also of another
    // layer's table, and writes nothing.
    const auto unchanged = folderState(f.dir.path());
    f.find.SqlText = QStringLiteral("Select KIND From \"houses.Dbf\" Where ID = 1");
    EXPECT_EQ(f.find.ExecuteQuery(), 1);
    // value(0) gives an empty variant when there is no such row or column, so an empty result
    // fails the check instead of reading out of range.
    EXPECT_EQ(f.find.Rows().Values.value(0).value(0).toString(), QStringLiteral("степ"));
    // Houses is still the active layer: the table comes from the statement's own text. The
    // lower-case keyword must also be recognised as a SELECT.
    f.find.SqlText = QStringLiteral("select NAME from \"roads.Dbf\" where ID = 1");
    EXPECT_EQ(f.find.ExecuteQuery(), 1);
    EXPECT_EQ(f.find.Rows().Values.value(0).value(0).toString(), QStringLiteral("Шкільна"));
    EXPECT_EQ(folderState(f.dir.path()), unchanged);
}

// A statement the engine refuses is answered in the program's words, with
// the statement and the name it did not know.
TEST(MapFind, RefusedStatementsAnswerInTheProgramsWords) {
    FindFixture f;
    f.find.Show();
    const struct {
        const char* sql;
        const char* reason;
    } cases[] = {
        {"Select * From \"fields.Dbf\"", "Таблица не найдена: fields.Dbf"},
        {"Select NOPE From \"houses.Dbf\"", "Поле не найдено: NOPE"},
        {"Select From Where", "Ошибка в тексте запроса"},
    };
    for (const auto& c : cases) {
        f.find.SqlText = QString::fromUtf8(c.sql);
        // Both commands have to refuse the same text in the same way, so each statement is tried
        // through OpenDatabase and ExecuteQuery.
        for (const bool execute : {false, true}) {
            try {
                if (execute)
                    f.find.ExecuteQuery();
                else
                    f.find.OpenDatabase();
                // Reached only if nothing was thrown. The failure is not fatal, so the remaining
                // statements are still tried.
                ADD_FAILURE() << c.sql << " ran";
            } catch (const VlmError& e) {
                // The message repeats the statement exactly, and the comparison with SqlText also
                // requires that the refusal left the SQL box as typed.
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не можливо виконати SQL запрос:\n") +
                                                   f.find.SqlText))
                    << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message().toStdString();
                // The engine's own English wording must not show through the translated reason.
                EXPECT_FALSE(e.message().contains(QLatin1String("no such"))) << e.message().toStdString();
            }
        }
    }
}

TEST(QuickFind, StreetAndHouseItems) {
    {
        FindFixture f;
        const MapFind::QuickResult r = f.find.WMCopyData(QString());
        EXPECT_EQ(r.Found, 0);
        EXPECT_FALSE(r.Expanded);
        EXPECT_EQ(r.Status, QStringLiteral("Объекты не найдены !"));
    }
    {
        FindFixture f;
        // "#" separates the items and a comma separates street from house. The second item has no
        // house, yet its result shows "Шкільна, 3", the house of the row that was found.
        const MapFind::QuickResult r = f.find.WMCopyData(QStringLiteral("Садова, 12 # Шкільна"));
        ASSERT_EQ(f.find.SeekResults.size(), 2);
        EXPECT_EQ(f.find.SeekResults[0].MatchKind, 1);
        // ObjectID is the "ID" value counted from 1, so this result is object 0 in the selection
        // checked below.
        EXPECT_EQ(f.find.SeekResults[0].ObjectID, 1);
        EXPECT_EQ(f.find.SeekResults[1].Street, QStringLiteral("Шкільна"));
        ASSERT_EQ(r.Items.size(), 2);
        EXPECT_EQ(r.Items[0], (QStringList{QStringLiteral("houses.shp"), QStringLiteral("Садова, 12")}));
        EXPECT_EQ(r.Items[1], (QStringList{QStringLiteral("houses.shp"), QStringLiteral("Шкільна, 3")}));
        EXPECT_EQ(r.Status, QStringLiteral("Найдено объектов - 2"));
        EXPECT_TRUE(r.Expanded);
        // Only the item of street and house typed fits the kind of the layer.
        EXPECT_EQ(f.selected(), (QVector<int>{0}));
        EXPECT_DOUBLE_EQ(f.doc.View.CentreX, 1005);
        // A double-click on the second result selects its object alone; on no row, nothing.
        f.find.ChooseResult(1);
        EXPECT_EQ(f.selected(), (QVector<int>{2}));
        f.find.ChooseResult(-1);
        // With two results the valid positions are 0 and 1, so 2 is the first one past the end.
        f.find.ChooseResult(2);
        EXPECT_EQ(f.selected(), (QVector<int>{2}));
    }
    {
        FindFixture f;
        // What follows the second comma is left out of the search. The street and house read from
        // the text also end up in the search boxes.
        f.find.WMCopyData(QStringLiteral("Садова, 12, кв. 3"));
        EXPECT_EQ(f.find.Street, QStringLiteral("Садова"));
        EXPECT_EQ(f.find.House, QStringLiteral("12"));
        ASSERT_EQ(f.find.SeekResults.size(), 1);
        EXPECT_EQ(f.find.SeekResults[0].House, QStringLiteral("12"));
        EXPECT_EQ(f.selected(), (QVector<int>{0}));
    }
}

TEST(QuickFind, SqlTextReadsTheLayerItNamesOnly) {
    FindFixture f;
    const MapFind::QuickResult r =
        f.find.WMCopyData(QStringLiteral("select ID from \"houses.dbf\"\nwhere VAL <= 300 order by ID"));
    EXPECT_EQ(r.Status, QStringLiteral("Найдено объектов - 3"));
    EXPECT_EQ(f.selected(), (QVector<int>{0, 1, 2}));
    const MapTypes::TSelObjects& e = f.doc.View.Extents;
    // The extents are the union of the three objects' boxes, and the view's centre is its middle:
    // (1000 + 1050) / 2 = 1025.
    EXPECT_EQ(e.MinPoint, (MapTypes::TMapPoint{1000, 2000, 0}));
    EXPECT_EQ(e.MaxPoint, (MapTypes::TMapPoint{1050, 2050, 0}));
    EXPECT_EQ(e.MarkPoint, e.CentrePoint);
    EXPECT_DOUBLE_EQ(f.doc.View.CentreX, 1025); // zoomed to the union
    const auto before = folderState(f.dir.path());
    // Both texts contain a valid SELECT, once inside an UPDATE and once ahead of a second
    // statement. Each must be refused as a whole, before anything is written.
    for (const char* text : {"update \"houses.dbf\" set OBJ = (select 'x' from \"houses.dbf\")",
                             "select * from \"houses.dbf\"; delete from \"houses.dbf\""})
        EXPECT_THROW(f.find.WMCopyData(QString::fromUtf8(text)), VlmError) << text;
    EXPECT_EQ(folderState(f.dir.path()), before);
}

// Objects at, across and below the origin (a local grid): the found
// boxes' union takes every one of them in.
TEST(QuickFind, UnionOfBoxesRoundTheOrigin) {
    FindFixture f({QStringLiteral("grid.shp")});
    const MapFind::QuickResult r =
        f.find.WMCopyData(QStringLiteral("select ID from \"grid.dbf\" order by ID"));
    EXPECT_EQ(r.Status, QStringLiteral("Найдено объектов - 3"));
    EXPECT_EQ(f.selected(), (QVector<int>{0, 1, 2}));
    // The boxes of grid.csv: (0, 0)-(10, 10), (-20, -30)-(-5, -5), (5, -8)-(12, 0).
    const MapTypes::TSelObjects& e = f.doc.View.Extents;
    // Every box supplies an edge: the second gives both minimums, the third X 12 and the first Y
    // 10. The centre is then (-20 + 12) / 2 = -4 and (-30 + 10) / 2 = -10.
    EXPECT_EQ(e.MinPoint, (MapTypes::TMapPoint{-20, -30, 0}));
    EXPECT_EQ(e.MaxPoint, (MapTypes::TMapPoint{12, 10, 0}));
    EXPECT_DOUBLE_EQ(f.doc.View.CentreX, -4);
    EXPECT_DOUBLE_EQ(f.doc.View.CentreY, -10);
}

TEST(QuickFind, FieldForm) {
    const struct {
        const char* text;
        int found;
        int object; // -1 when nothing is selected
    } cases[] = {
        {"layer=roads,field=NAME,value=Садова", 1, 1},
        {"layer=roads, field=NAME,value=Садова", 0, -1}, // " field" is no name
        {"layer=roads,field=WIDTH,value=12.5", 1, 1},
        {"layer=roads,field=NOTE,value=12.5", 1, 1},     // the text 12,5
        {"layer=roads,field=NOTE,value=\"12.5\"", 1, 2}, // the text 12.5
        {"layer=roads,field=ID,value=№3", 1, 2},
        {"layer=roads,field=NAME,value=Садова\nlayer=houses,field=OBJ,value=пошта", 2, 1},
        {"layer=roads,field=NAME,value=Шкільна,a=1,b=2,c=3,d=4,e=5,f=6,g=7,value=Польова", 1, 0},
    };
    // An unquoted 12.5 also finds a text written with a decimal comma, while quotes keep the point
    // as typed. "№3" is read as 3, so object 2. Each line is a search of its own and the counts
    // add up. When value= is repeated the first one counts: "Шкільна" is object 0.
    for (const auto& c : cases) {
        FindFixture f;
        const MapFind::QuickResult r = f.find.WMCopyData(QString::fromUtf8(c.text));
        EXPECT_EQ(r.Found, c.found) << c.text;
        if (c.object >= 0) {
            // Fatal, because the first selected item is read next.
            ASSERT_FALSE(f.doc.Selection.isEmpty()) << c.text;
            EXPECT_EQ(f.doc.Selection[0].Layer, 1) << c.text;
            EXPECT_EQ(f.doc.Selection[0].Object, c.object) << c.text;
        } else {
            EXPECT_TRUE(f.doc.Selection.isEmpty()) << c.text;
        }
    }
}

TEST(QuickFind, FirstLayerOfTheDocumentWhoseNameOccurs) {
    // "road" occurs inside "roads", so both layers fit the text and their order in the document
    // decides. Layer 0 is expected both times, even when it is road.shp.
    for (const bool roadFirst : {true, false}) {
        FindFixture f(roadFirst ? QStringList{QStringLiteral("road.shp"), QStringLiteral("roads.shp")}
                                : QStringList{QStringLiteral("roads.shp"), QStringLiteral("road.shp")});
        const MapFind::QuickResult r =
            f.find.WMCopyData(QStringLiteral("layer=roads,field=NAME,value=Садова"));
        EXPECT_EQ(r.Found, 1);
        ASSERT_EQ(f.doc.Selection.size(), 1);
        EXPECT_EQ(f.doc.Selection[0].Layer, 0);
        EXPECT_EQ(f.doc.Selection[0].Object, 1);
        EXPECT_EQ(f.find.LayerNamedIn(QStringLiteral("from \"ROADS.dbf\"")), 0);
    }
}

TEST(QuickFind, LayersWithoutTheirTableAreLeftOut) {
    FindFixture f;
    // Removed after the layers were opened, so roads stays in the document but has no table to
    // search.
    QFile::remove(f.path(QStringLiteral("roads.dbf")));
    // With a street field set, roads would take part in the search; only its missing table keeps
    // it out.
    f.doc.View.Project.Layers[1].FieldNameStreet = QStringLiteral("NAME");
    // The houses' statement, left in the SQL box, is not taken for the roads'.
    const MapFind::QuickResult r = f.find.WMCopyData(QStringLiteral("Садова, 12"));
    EXPECT_EQ(r.Found, 1);
    ASSERT_EQ(f.find.SeekResults.size(), 1);
    EXPECT_EQ(f.find.SeekResults[0].Layer, 0);
    // Nothing to open is no error.
    f.activate(1);
    // Without a table file, showing the window opens whatever the SQL box holds, so the houses'
    // statement has to be cleared to leave nothing to open.
    f.find.SqlText.clear();
    f.find.Show();
    EXPECT_FALSE(f.find.IsOpen());
}
