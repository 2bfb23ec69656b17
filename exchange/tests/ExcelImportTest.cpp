// Vertex rows of a worksheet, read from a grid of cells held here.
#include "exchange/ExcelImport.h"
#include "exchange/tests/ImportModules.h"
#include "platform/VlmError.h"
#include "testsupport/RegisterBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <utility>

namespace {

using Grid = std::map<std::pair<int, int>, QVariant>;

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The lambda holds its own copy of the grid, so it stays valid after a temporary grid is gone. A
// cell not in the map reads as an invalid QVariant, the same as an empty cell.
ExcelImport::CellSource source(const Grid& grid) {
    return [grid](int row, int column) {
        const auto it = grid.find({row, column});
        return it == grid.end() ? QVariant() : it->second;
    };
}

// Rows of six cells from row 1 on; a null QVariant leaves the cell empty.
Grid rowsOf(const std::vector<std::vector<QVariant>>& rows) {
    // Worksheet rows and columns count from 1, so rows[0][0] lands at {1, 1}. An empty string is a
    // valid QVariant and is stored, which keeps a cell with empty text apart from a cell that is
    // absent.
    Grid g;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c].isValid())
                g[{int(r) + 1, int(c) + 1}] = rows[r][c];
    return g;
}

// An empty result means the rows were read without an error.
QString errorOf(const Grid& g) {
    try {
        ExcelImport::ReadVertexRows(source(g));
    } catch (const VlmError& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(ExcelImport, NumberCellsAndTextCellsGiveTheSameVertices) {
    // The second row holds the same kinds of values as text, with outer spaces and with both a
    // comma and a point as decimal sign. The fourth row is well formed but lies below a row with
    // an empty first cell, so it must not be read.
    const Grid g = rowsOf({
        {12.0, u("а"), 5432101.125, 1234567.5, 101.25, 0.0},
        {u(" 13 "), u(" б "), u("5432111,125"), u("1234577.5"), u("101,5"), u("14,14")},
        {QVariant(), u("ignored"), 1.0, 2.0, 3.0, 4.0},
        {14.0, u(""), 1.0, 2.0, 3.0, 4.0},
    });
    const std::vector<ExcelImport::VertexRow> rows = ExcelImport::ReadVertexRows(source(g));
    ASSERT_EQ(rows.size(), 2u); // rows end at the first empty first cell
    EXPECT_EQ(rows[0].Row, 1);
    EXPECT_EQ(rows[0].Number, 12.0);
    EXPECT_EQ(rows[0].Litera, u("а"));
    EXPECT_EQ(rows[0].X, 5432101.125);
    EXPECT_EQ(rows[0].Y, 1234567.5);
    EXPECT_EQ(rows[0].Z, 101.25);
    EXPECT_EQ(rows[0].OldLine, 0.0);
    EXPECT_EQ(rows[1].Number, 13.0);
    EXPECT_EQ(rows[1].Litera, u("б"));
    EXPECT_EQ(rows[1].X, 5432111.125);
    EXPECT_EQ(rows[1].Y, 1234577.5);
    EXPECT_EQ(rows[1].Z, 101.5);
    EXPECT_EQ(rows[1].OldLine, 14.14);

    EXPECT_TRUE(
        ExcelImport::ReadVertexRows(source(rowsOf({{QVariant(), u("x"), 1.0, 2.0, 3.0, 4.0}}))).empty());
    // A first cell of spaces ends the rows like an empty one and is not reported as a bad number.
    EXPECT_TRUE(
        ExcelImport::ReadVertexRows(source(rowsOf({{u("   "), u("x"), 1.0, 2.0, 3.0, 4.0}}))).empty());
}

TEST(ExcelImport, ACellThatHoldsNoNumberNamesItsRowAndColumn) {
    const std::vector<QVariant> good = {1.0, u("a"), 1.0, 2.0, 3.0, 4.0};
    struct Case {
        int Column; // 1-based
        QVariant Value;
    };
    // Column 1 has only a text case, because a blank there ends the rows. In columns 3 to 6 a
    // blank is an error. Infinity is refused both as text and as a number.
    const Case cases[] = {
        {1, u("один")}, {3, u("1,2,3")}, {4, u("")},    {5, QVariant()},
        {5, u("  ")},   {6, u("x")},     {3, u("inf")}, {4, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        std::vector<QVariant> third = good;
        // The bad cell sits in the third row, after two good ones, so the message must give the
        // worksheet's row: column 5 is index 4 here and reads "Строка 3, столбец 5".
        third[std::size_t(c.Column - 1)] = c.Value;
        const QString e = errorOf(rowsOf({good, good, third, good}));
        EXPECT_EQ(e, u("Строка 3, столбец %1: значение не является числом").arg(c.Column))
            << c.Column << " " << c.Value.toString().toStdString();
    }
    // The letter column takes any text, an empty one included.
    std::vector<QVariant> noLetter = good;
    noLetter[1] = QVariant();
    EXPECT_TRUE(errorOf(rowsOf({noLetter})).isEmpty());
}

VLM_MODULES_TEST(ExcelImport, RowsJoinTheCurrentContourWithTheirNumbers) {
    Modules m(kind);
    startRegister(m);
    const RegisterBuilder build(m.conn());
    const int id = build.parcel({.IKN = QStringLiteral("4810136900:01:001:0001")});
    const int polygon = build.contour({.ID_Object = id});
    build.points(VertexTable::Parcel(), polygon, {{1, 101, 201}, {2, 102, 202}, {3, 103, 203}});
    // The parcel was written past the open dataset, which has to be read again before it can find
    // the row. StoreVertices is given no parcel or contour, so the current row decides where the
    // vertices go.
    DM1->QbObject->refresh();
    ASSERT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), id));

    const Grid g =
        rowsOf({{7.0, u("а"), 5000.5, 6000.5, 10.5, 12.25}, {u("8"), u(""), u("5001,5"), 6001.5, 11.0, 0.0}});
    // The vertices keep the worksheet's numbers 7 and 8 and do not continue from 3, which lets the
    // query pick them out by number.
    EXPECT_EQ(ExcelImport::StoreVertices(*DM1, ExcelImport::ReadVertexRows(source(g))), 2);
    QSqlQuery q =
        m.run(QStringLiteral("Select Number, Litera, X, Y, Z, OldLine From Point Where ID_Polygon = ? "
                             "And Number >= 7 Order By Number"),
              {polygon});
    QStringList got;
    while (q.next())
        got << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    // The two spaces after 8 are the empty letter between its separators.
    const QStringList expected = {u("7 а 5000.5 6000.5 10.5 12.25"), u("8  5001.5 6001.5 11 0")};
    EXPECT_EQ(got, expected);
    // Three vertices were there before and two were added, so none was replaced.
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Point Where ID_Polygon = ?"), {polygon}).toInt(),
              5);
    // An empty list is accepted and stores nothing.
    EXPECT_EQ(ExcelImport::StoreVertices(*DM1, {}), 0);
}
