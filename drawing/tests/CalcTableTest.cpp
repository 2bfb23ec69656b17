// The calculation table's rows: its end, its objects, re-pack, insert and delete.
#include "drawing/DrawingDocument.h"

#include <gtest/gtest.h>

using namespace VlmTypes;

namespace {
// Each test builds its own Table, so rows put by one case can't leak into the next.
struct Table {
    EditorHost host;
    // doc is built on host, and members are initialised in declaration order, so host must stay
    // declared above it.
    DrawingDocument doc{host};
    // Point rows: X in column 6, Y in 7, Z in 8, a name in 12.
    void put(int row, double x, double y, double z = 0, const QString& name = {}) {
        // Writes straight into the grid as text, replacing whatever the four cells held; the row's
        // other columns keep their content.
        auto& r = host.StringGrid1[size_t(row)];
        // QString::number writes a decimal point, so it is swapped for the comma the table's cells
        // use: 100.12345 becomes "100,12345" and 2 becomes "2,00000". The five decimals let a test
        // tell an untouched cell from one the document has rewritten.
        r[6] = QString::number(x, 'f', 5).replace(QLatin1Char('.'), QLatin1Char(','));
        r[7] = QString::number(y, 'f', 5).replace(QLatin1Char('.'), QLatin1Char(','));
        // Z keeps its decimal point, so 1.5 goes in as "1.5"; the re-pack test relies on this to
        // see it come back as "1,5".
        r[8] = QString::number(z);
        r[12] = name;
    }
    QString cell(int row, int col) const { return host.StringGrid1[size_t(row)][size_t(col)]; }
    // Both ends are included, so column6(2, 4) gives three cells.
    QStringList column6(int from, int to) const {
        QStringList r;
        for (int i = from; i <= to; ++i)
            r << cell(i, 6);
        return r;
    }
};
} // namespace

// A gap shorter than five rows is bridged: with rows 2, 3, 4, 7 and 8 only 5 and 6 are empty, so
// the answer is 8. With 2, 3, 4 and 10 the rows 5 to 9 are empty and the scan stops at 4. An empty
// table gives 0.
TEST(CalcTable, LastCalcRow) {
    const struct {
        std::vector<int> rows;
        int last;
    } cases[] = {
        {{}, 0},  {{2, 3, 4, 7, 8}, 8}, {{2, 3, 4, 10}, 4}, // five empty rows end the scan
        {{1}, 1}, {{999}, 0},
    };
    for (const auto& c : cases) {
        Table t;
        for (int r : c.rows)
            t.put(r, r, r);
        EXPECT_EQ(t.doc.LastCalcRow(), c.last) << c.rows.size();
    }
    Table t;
    // With no gap anywhere the scan has to stop at the grid's own last row, GridRows - 1.
    for (int r = 2; r < EditorHost::GridRows; ++r)
        t.put(r, r, r);
    EXPECT_EQ(t.doc.LastCalcRow(), EditorHost::GridRows - 1);
}

TEST(CalcTable, ObjectsCloseAndRound) {
    Table t;
    // The padded name must come out trimmed, and X must come out rounded to three decimals.
    t.put(2, 100.12345, 200, 1, QStringLiteral(" 7 "));
    t.put(3, 110, 200);
    t.put(4, 110, 210);
    t.put(6, 0, 0);
    t.put(7, 5, 5);
    t.put(8, 0, 0);

    TArrObjects open;
    t.doc.CalcTableToObjects(false, open);
    ASSERT_EQ(open.Items.size(), 2);
    // Objects are named by their order in the table, not by the point names in column 12.
    EXPECT_EQ(open.Items[0].Name, QStringLiteral("1"));
    EXPECT_EQ(open.Items[1].Name, QStringLiteral("2"));
    EXPECT_EQ(open.Items[0].LayerKind, LayerCalcTable);
    // The first run is finished with its closing copy; the last stays open.
    ASSERT_EQ(open.Items[0].Points.size(), 4);
    EXPECT_DOUBLE_EQ(open.Items[0].Points[0].X, 100.123);
    EXPECT_EQ(open.Items[0].Points[0].Name, QStringLiteral("7"));
    EXPECT_EQ(open.Items[0].Points[3].Name, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(open.Items[0].Points[3].X, 100.123);
    // SortNumber counts from 1 within the object, so the third point has 3.
    EXPECT_DOUBLE_EQ(open.Items[0].Points[2].SortNumber, 3);
    EXPECT_GT(open.Items[0].Area, 0);
    EXPECT_EQ(open.Items[1].Points.size(), 3); // already ends on its first point

    TArrObjects closed;
    // Row 8 no longer repeats row 6, so the last run is now open and passing true has to add a
    // fourth point equal to (0, 0).
    t.put(8, 1, 1);
    t.doc.CalcTableToObjects(true, closed);
    ASSERT_EQ(closed.Items.size(), 2);
    EXPECT_EQ(closed.Items[1].Points.size(), 4);
    EXPECT_DOUBLE_EQ(closed.Items[1].Points[3].X, 0);
}

TEST(CalcTable, RepackDropsGapsAndExtraColumns) {
    Table t;
    t.put(1, 9, 9); // the station row goes too
    t.put(3, 100, 200, 1.5);
    t.put(4, 110, 200);
    t.put(5, 110, 210);
    t.put(12, 50.5, 60);
    t.put(13, 55, 60);
    // Column 1 is outside the point's own columns; the text must be gone once row 3 has moved up
    // to row 2.
    t.host.StringGrid1[3][1] = QStringLiteral("12,5");
    t.doc.FillCalcTable();
    // The first run moves to rows 2 to 4 and gets its closing copy in row 5. Row 6 separates the
    // runs, and the last run fills rows 7 and 8 without a closing copy.
    EXPECT_EQ(t.column6(1, 10), (QStringList{"", "100", "110", "110", "100", "", "50,5", "55", "", ""}));
    EXPECT_EQ(t.cell(2, 8), QStringLiteral("1,5"));
    EXPECT_EQ(t.cell(2, 1), QString());
    EXPECT_EQ(t.cell(2, 9), QString());
    // Columns 9, 10 and 11 hold X, Y and Z of the row before, so row 3 shows row 2's 100 here.
    EXPECT_EQ(t.cell(3, 9), QStringLiteral("100"));
    EXPECT_EQ(t.cell(3, 11), QStringLiteral("1,5"));
    EXPECT_EQ(t.cell(7, 9), QString()); // an object's first row has no back point
    EXPECT_EQ(t.cell(8, 10), QStringLiteral("60"));
}

TEST(CalcTable, InsertAndDeleteRows) {
    Table t;
    for (int r = 2; r <= 8; ++r)
        t.put(r, r, r);
    // Column 0 gets the row index less one, to show later whether it travels with the points.
    for (int r = 0; r < 12; ++r)
        t.host.StringGrid1[size_t(r)][0] = QString::number(r - 1);

    // With false the new row goes below the given one, here into row 6. Its coordinates are
    // rounded to three decimals without padding: "5432,123" and "1234,5".
    t.doc.InsertCalcRow(5, false, 5432.12345, 1234.5, 0);
    EXPECT_EQ(t.column6(2, 9), (QStringList{"2,00000", "3,00000", "4,00000", "5,00000", "5432,123", "6,00000",
                                            "7,00000", "8,00000"}));
    EXPECT_EQ(t.cell(6, 7), QStringLiteral("1234,5"));
    EXPECT_EQ(t.cell(6, 9), QStringLiteral("5432,123"));
    EXPECT_EQ(t.cell(6, 12), QString());
    // Point 6 moved from row 6 to row 7; had column 0 moved along, this cell would read "5".
    EXPECT_EQ(t.cell(7, 0), QStringLiteral("6")); // row numbers stay

    // With true the new row takes the given place and pushes the old row 2 down.
    t.doc.InsertCalcRow(2, true, 1, 1, 0);
    EXPECT_EQ(t.column6(2, 4), (QStringList{"1", "2,00000", "3,00000"}));

    // The second argument is a count, not a last row: rows 2 to 5 go, holding 1, 2, 3 and 4, and 5
    // moves up to row 2.
    t.doc.DeleteCalcRows(2, 4);
    EXPECT_EQ(t.column6(2, 7), (QStringList{"5,00000", "5432,123", "6,00000", "7,00000", "8,00000", ""}));
    // Never above row 2; past the end reads as empty.
    t.put(1, 1, 1);
    // Row 0 is raised to 2, so the point 5 is removed and the station in row 1 stays.
    t.doc.DeleteCalcRows(0, 1);
    EXPECT_EQ(t.cell(1, 6), QStringLiteral("1,00000"));
    EXPECT_EQ(t.cell(2, 6), QStringLiteral("5432,123"));
    t.doc.DeleteCalcRows(2, EditorHost::GridRows);
    EXPECT_EQ(t.doc.LastCalcRow(), 1);

    // The last row of the grid falls off when a row is inserted above it.
    Table full;
    full.put(EditorHost::GridRows - 1, 1, 1);
    full.put(EditorHost::GridRows - 2, 2, 2);
    full.doc.InsertCalcRow(EditorHost::GridRows - 2, true, 3, 3, 0);
    EXPECT_EQ(full.cell(EditorHost::GridRows - 1, 6), QStringLiteral("2,00000"));
    // There is no row below the last one, so the insertion leaves the grid's last row as it was.
    full.doc.InsertCalcRow(EditorHost::GridRows - 1, false, 4, 4, 0);
    EXPECT_EQ(full.cell(EditorHost::GridRows - 1, 6), QStringLiteral("2,00000"));
}
