#include "platform/VlmError.h"
#include "platform/workbook/WorkbookReader.h"
#include "testsupport/TestEnv.h"

#include <gtest/gtest.h>

#include <zip.h>

namespace {

// A one-sheet .xlsx whose sheet data is `cells` (the <c> elements as they
// stand), written with libzip.
QString writeBook(const TestEnv& env, const QByteArray& cells) {
    const QList<QPair<const char*, QByteArray>> parts = {
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" "
                            "sheetId=\"1\" r:id=\"rId1\"/>"
                            "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\"?><worksheet><sheetData>" + cells + "</sheetData></worksheet>"},
    };
    const QString path = env.path(QStringLiteral("cells.xlsx"));
    int error = 0;
    zip_t* zip = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, data] : parts) {
        zip_source_t* src = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        EXPECT_GE(zip_file_add(zip, name, src, ZIP_FL_OVERWRITE), 0);
    }
    // The buffers above live until the archive is written.
    EXPECT_EQ(zip_close(zip), 0);
    return path;
}

// Cells may come in any order, and a cell given twice keeps its later value;
// every lookup finds its own cell and nothing between them.
TEST(WorkbookXlsxCells, FoundInAnyOrderAndTheLaterOfTwoStands) {
    const TestEnv env;
    struct Case {
        const char* what;
        QByteArray cells;
    };
    const Case cases[] = {
        {"in order", "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c></row>"
                     "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>б</t></is></c></row>"},
        {"rows and columns reversed", "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>б</t></is></c></row>"
                                      "<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c></row>"},
        {"a cell twice", "<row r=\"1\"><c r=\"A1\"><v>9</v></c><c r=\"C1\"><v>3</v></c>"
                         "<c r=\"B2\" t=\"inlineStr\"><is><t>б</t></is></c><c r=\"A1\"><v>1</v></c></row>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkbookReader reader(writeBook(env, c.cells));
        reader.selectSheet(QStringLiteral("S"));
        EXPECT_EQ(reader.cell(1, 1), QVariant(1.0));
        EXPECT_EQ(reader.cell(1, 3), QVariant(3.0));
        EXPECT_EQ(reader.cell(2, 2), QVariant(QString::fromUtf8("б")));
        for (const auto& [row, column] : {std::pair{1, 2}, {2, 1}, {2, 3}, {3, 1}, {1, 4}})
            EXPECT_FALSE(reader.cell(row, column).isValid()) << row << "," << column;
    }
}

// Rows handed on one after another say what the cells looked up say: rows
// left out come empty, cells beyond the columns asked are not handed on, a
// sheet out of order is handed on again from row 1 as read whole, and take
// stops the rows when it has had enough.
TEST(WorkbookXlsxCells, RowsHandedOnAsTheCellsLookedUp) {
    const TestEnv env;
    struct Case {
        const char* what;
        QByteArray cells;
        int stopAfter; // take says enough after this row (0: never)
    };
    const Case cases[] = {
        {"in order with a row left out",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c></row>"
         "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>б</t></is></c><c r=\"E2\"><v>5</v></c></row>"
         "<row r=\"4\"><c r=\"A4\" t=\"str\"><v>x</v></c></row>",
         0},
        {"columns reversed", "<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c></row>", 0},
        {"rows reversed",
         "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>б</t></is></c></row>"
         "<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c></row>",
         0},
        {"a cell twice in its row", "<row r=\"1\"><c r=\"A1\"><v>9</v></c><c r=\"A1\"><v>1</v></c></row>", 0},
        {"a row again after a later one",
         "<row r=\"1\"><c r=\"A1\"><v>9</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
         1},
        {"stopped", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>",
         1},
        {"empty", "", 0},
    };
    constexpr int kColumns = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkbookReader reader(writeBook(env, c.cells));
        reader.selectSheet(QStringLiteral("S"));
        // What the lookups say, row by row to the last row with a cell in the columns asked.
        QList<QVariantList> expected;
        for (int row = 1; row <= 4; ++row) {
            QVariantList cells;
            for (int column = 1; column <= kColumns; ++column)
                cells << reader.cell(row, column);
            expected << cells;
        }
        QList<QVariantList> rows;
        reader.readRows(QStringLiteral("S"), kColumns, [&](int row, const std::vector<QVariant>& cells) {
            if (row == 1)
                rows.clear();
            EXPECT_EQ(row, rows.size() + 1);
            EXPECT_EQ(cells.size(), std::size_t(kColumns));
            rows << QVariantList(cells.begin(), cells.end());
            return row != c.stopAfter;
        });
        const int handed = int(rows.size());
        ASSERT_LE(handed, 4);
        if (c.stopAfter > 0) {
            EXPECT_EQ(handed, c.stopAfter);
        }
        for (int i = 0; i < handed; ++i)
            EXPECT_EQ(rows[i], expected[i]) << "row " << i + 1;
        // Rows not handed on hold nothing in the columns asked, unless take stopped first.
        if (c.stopAfter == 0) {
            for (int i = handed; i < expected.size(); ++i)
                for (const QVariant& v : expected[i])
                    EXPECT_FALSE(v.isValid()) << "row " << i + 1;
        }
    }
    // A sheet the workbook does not hold.
    WorkbookReader reader(writeBook(env, ""));
    EXPECT_THROW(
        reader.readRows(QStringLiteral("T"), 1, [](int, const std::vector<QVariant>&) { return true; }),
        VlmError);
}

} // namespace
