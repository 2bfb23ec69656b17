// Vertex rows of a worksheet, read from a grid of cells held here.
#include "exchange/points/ExcelImport.h"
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

ExcelImport::CellSource source(const Grid& grid) {
    return [grid](int row, int column) {
        const auto it = grid.find({row, column});
        return it == grid.end() ? QVariant() : it->second;
    };
}

// Rows of six cells from row 1 on; a null QVariant leaves the cell empty.
Grid rowsOf(const std::vector<std::vector<QVariant>>& rows) {
    Grid g;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c].isValid())
                g[{int(r) + 1, int(c) + 1}] = rows[r][c];
    return g;
}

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
    const Grid g = rowsOf({
        {12.0, u("а"), 5432101.125, 1234567.5, 101.25, 0.0},
        {u(" 13 "), u(" б "), u("5432111,125"), u("1234577.5"), u("101,5"), u("14,14")},
        {QVariant(), u("ignored"), 1.0, 2.0, 3.0, 4.0},
        {14.0, u(""), 1.0, 2.0, 3.0, 4.0},
    });
    const ExcelImport::VertexRows rows = ExcelImport::ReadVertexRows(source(g));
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
    EXPECT_TRUE(
        ExcelImport::ReadVertexRows(source(rowsOf({{u("   "), u("x"), 1.0, 2.0, 3.0, 4.0}}))).empty());
}

TEST(ExcelImport, ACellThatHoldsNoNumberNamesItsRowAndColumn) {
    const std::vector<QVariant> good = {1.0, u("a"), 1.0, 2.0, 3.0, 4.0};
    struct Case {
        int Column; // 1-based
        QVariant Value;
    };
    const Case cases[] = {
        {1, u("один")}, {3, u("1,2,3")}, {4, u("")},    {5, QVariant()},
        {5, u("  ")},   {6, u("x")},     {3, u("inf")}, {4, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        std::vector<QVariant> third = good;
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

VLM_BOTH_BACKENDS(ExcelImport, RowsJoinTheCurrentContourWithTheirNumbers, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    const RegisterBuilder build(m.conn());
    const int id = build.parcel({.IKN = QStringLiteral("4810136900:01:001:0001")});
    const int polygon = build.contour({.ID_Object = id});
    build.points(VertexTable::Parcel(), polygon, {{1, 101, 201}, {2, 102, 202}, {3, 103, 203}});
    DM1->QbObject->refresh();
    ASSERT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), id));

    const Grid g =
        rowsOf({{7.0, u("а"), 5000.5, 6000.5, 10.5, 12.25}, {u("8"), u(""), u("5001,5"), 6001.5, 11.0, 0.0}});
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
    const QStringList expected = {u("7 а 5000.5 6000.5 10.5 12.25"), u("8  5001.5 6001.5 11 0")};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Point Where ID_Polygon = ?"), {polygon}).toInt(),
              5);
    EXPECT_EQ(ExcelImport::StoreVertices(*DM1, {}), 0);
}

namespace {
// The workbooks made by data/excel/make_workbooks.py.
QString workbook(const char* suffix) {
    return QStringLiteral(VLM_TEST_DATA "/excel/vertices.") + QString::fromLatin1(suffix);
}

// The parcel's contour with three vertices, the vertex table standing on the
// second one.
int parcelWithThreeVertices(Modules& m) {
    startRegister(m);
    const RegisterBuilder build(m.conn());
    const int id = build.parcel({.IKN = QStringLiteral("4810136900:01:001:0002")});
    const int polygon = build.contour({.ID_Object = id});
    build.points(VertexTable::Parcel(), polygon, {{1, 101, 201}, {2, 102, 202}, {3, 103, 203}});
    DM1->QbObject->refresh();
    EXPECT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), id));
    EXPECT_TRUE(DM1->TbPoint->locate(QStringLiteral("Number"), 2));
    return polygon;
}

QStringList vertices(Modules& m, int polygon) {
    QSqlQuery q =
        m.run(QStringLiteral("Select SortNumber, Number, Litera, X, Y, Z, Coalesce(OldLine, 0) From Point "
                             "Where ID_Polygon = ? Order By SortNumber, ID_Point"),
              {polygon});
    QStringList got;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 7; ++i)
            cells << q.value(i).toString();
        got << cells.join(QLatin1Char(' '));
    }
    return got;
}
} // namespace

// Both workbook formats give the same vertices: numbers from their cell
// values (a format showing fewer digits loses none), texts with a decimal
// comma, rows up to the first empty first cell; they follow the vertex the
// table stands on, written in one chunk or in several.
VLM_BOTH_BACKENDS(ExcelImport, WorkbookRowsFollowTheCurrentVertex, DbKind kind) {
    const QStringList before = {u("1 1  101 201 0 0"), u("2 2  102 202 0 0"), u("3 3  103 203 0 0")};
    const QStringList added = {
        u("3 101 а 5432101.125 1234567.5 101.25 0"), u("4 102 б 5432111.125 1234577.5 101.5 14.14"),
        u("5 103  5432121.75 1234587.25 102 14.2"), u("6 104.5 г 5432131 1234597 102.75 14.15")};
    for (const auto& [suffix, chunk] : {std::pair{"xlsx", 2000}, {"xls", 2000}, {"xlsx", 3}}) {
        SCOPED_TRACE(testing::Message() << suffix << ", chunks of " << chunk);
        Modules m(kind);
        const int polygon = parcelWithThreeVertices(m);
        DM1->VertexChunkRows = chunk;
        QList<int> rows;
        EXPECT_EQ(
            ExcelImport::ImportVertexSheet(*DM1, workbook(suffix), u("Лист1"), [&](int r) { rows << r; }), 4);
        EXPECT_EQ(rows, (QList<int>{1, 2, 3, 4}));
        // The new rows take their places from vertex 2 on (the next whole
        // number up, as an insert after the current vertex numbers it);
        // vertex 3 keeps its own.
        QStringList expected = before;
        expected << added;
        EXPECT_EQ(vertices(m, polygon), expected);
    }
}

// A bad cell names its row and column and nothing is stored; an empty
// first cell imports nothing; a sheet or file that is not there is named.
VLM_BOTH_BACKENDS(ExcelImport, WorkbookFailuresStoreNothing, DbKind kind) {
    Modules m(kind);
    const int polygon = parcelWithThreeVertices(m);
    const QStringList before = vertices(m, polygon);
    const auto failure = [&](const QString& path, const QString& sheet) {
        try {
            ExcelImport::ImportVertexSheet(*DM1, path, sheet);
        } catch (const VlmError& e) {
            return e.message();
        }
        return QString();
    };
    for (const char* suffix : {"xlsx", "xls"}) {
        SCOPED_TRACE(suffix);
        EXPECT_EQ(failure(workbook(suffix), u("Лист2")),
                  u("Строка 3, столбец 5: значение не является числом"));
        EXPECT_EQ(ExcelImport::ImportVertexSheet(*DM1, workbook(suffix), u("Лист3")), 0);
        EXPECT_TRUE(failure(workbook(suffix), u("лист1")).contains(u("лист1")));
    }
    EXPECT_FALSE(failure(workbook("none"), u("Лист1")).isEmpty());
    EXPECT_EQ(vertices(m, polygon), before);

    DM1->LoginRights.remove(22);
    EXPECT_EQ(failure(workbook("xlsx"), u("Лист1")), u("Нет прав на изменение координат и контуров"));
    EXPECT_EQ(vertices(m, polygon), before);
}
