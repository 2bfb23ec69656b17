/*
 * Checks how soil-group figures travel from a spreadsheet into the Ground table, from the meaning
 * of one cell's text to the rows left behind. The first tests need no database: they pin how codes
 * and numbers are parsed and that .xls and .xlsx give equal cells. The rest start from ImportDb,
 * which adds soil groups to the ValuationDb fixture, and run ImpAgroLogic::Import for farm 5. The
 * failure tests take a snapshot of Ground before the import and compare it afterwards, so a single
 * row stored ahead of the error would show. Sheets with unusual contents are put together from
 * XlsBytes records by writeXls.
 */
#include "platform/workbook/WorkbookReader.h"
#include "register/valuation/ImpAgroLogic.h"
#include "register/valuation/tests/ValuationFixture.h"
#include "testsupport/XlsBytes.h"

#include <QDir>
#include <QFile>

#include <limits>

namespace {

// VLM_TEST_DATA has to be a string literal, because it is joined to "/" at compile time.
QString data(const QString& name) {
    return QStringLiteral(VLM_TEST_DATA "/") + name;
}

// The sheet's short codes and the stored land kinds are both accepted, so "1" and "13" both give
// 13. A code outside the list, an empty text and a word give 0, which stands for no land kind.
TEST(ValuationImport, KindsAndNumbers) {
    const struct {
        const char* text;
        int kind;
    } kinds[] = {{"0", 7},   {"1", 13}, {"2", 14}, {"3", 10},   {"7", 7},
                 {"13", 13}, {"9", 0},  {"", 0},   {"пашня", 0}};
    for (const auto& k : kinds)
        EXPECT_EQ(ImpAgroLogic::LandKind(u8(k.text)), k.kind) << k.text;
    // Either a comma or a point separates the decimals, and digits may be missing on one side of
    // it: ",5" is 0.5 and "+3," is 3. A second separator, an inner blank, an exponent or a sign
    // without digits makes the text no number.
    const struct {
        const char* text;
        bool ok;
        double value;
    } numbers[] = {{"1,5", true, 1.5}, {"1.5", true, 1.5}, {"-2", true, -2},    {"+3,", true, 3},
                   {",5", true, 0.5},  {"abc", false, 0},  {"1,5,2", false, 0}, {"1 5", false, 0},
                   {"1e3", false, 0},  {"-", false, 0}};
    for (const auto& n : numbers) {
        double v = 0;
        EXPECT_EQ(ImpAgroLogic::ParseNumber(u8(n.text), v), n.ok) << n.text;
        // The value is compared after a success only; what v holds after a refusal is left open.
        if (n.ok) {
            EXPECT_DOUBLE_EQ(v, n.value) << n.text;
        }
    }
}

// Both formats give the same cells.
TEST(ValuationImport, WorkbookCells) {
    for (const char* file : {"agro.xls", "agro.xlsx"}) {
        // Rows and columns of the reader count from 1, unlike those of XlsBytes further down,
        // which count from 0.
        WorkbookReader book(data(QString::fromLatin1(file)));
        EXPECT_EQ(book.sheetNames(), QStringList({u8("Лист1")})) << file;
        book.selectSheet(u8("Лист1"));
        EXPECT_EQ(book.cellText(1, 1), u8("чорнозем типовий")) << file;
        EXPECT_DOUBLE_EQ(book.cell(1, 2).toDouble(), 1.1) << file;
        // A number cell has to arrive as a double in both formats, not as text that happens to
        // look like one.
        EXPECT_EQ(book.cell(1, 2).typeId(), QMetaType::Double) << file;
        EXPECT_EQ(book.cellText(1, 5), "0") << file;
        // This figure is text with a decimal comma, so it reaches the database only through
        // ParseNumber.
        EXPECT_EQ(book.cellText(2, 2), "1,5") << file;
        EXPECT_TRUE(book.cell(2, 3).isNull()) << file;
        // Row 7 has no name while row 8 still holds a figure. This gap is what shows, in the
        // import test, that reading ends at the first row without a name.
        EXPECT_TRUE(book.cellText(7, 1).isEmpty()) << file;
        EXPECT_EQ(book.cellText(8, 2), "7") << file;
        EXPECT_THROW(book.selectSheet(u8("Лист2")), VlmError) << file;
    }
}

// Adds g4 and g5, which share name and land kind but lie on two parcels, g6 with figures of its
// own, and a namesake on another farm's parcel. The rows are written before open(), so that the
// module's datasets load them.
struct ImportDb : ValuationDb {
    int g4 = 0, g5 = 0, g6 = 0, other = 0;
    explicit ImportDb(DbKind kind) : ValuationDb(kind) {
        g4 = addGround(p1, 7, u8("Чорнозем типовий"), 10000, 0, 0);
        g5 = addGround(p2, 7, u8("Чорнозем типовий"), 10000, 0, 0);
        g6 = addGround(p3, 7, u8("Лучно-чорноземний"), 10000, 0, 77);
        // The group was added with 77, and now its Agro alone goes to 0. A kept 0 in Agro and a
        // kept 77 in MoneyOneGrain can then be told apart.
        m.run("Update Ground Set Agro = 0 Where ID_Ground = ?", {g6});
        const int foreign = addParcel("1234567801:01:001:0009", 0);
        m.run("Update Object Set ID_KSP = 6 Where ID_Object = ?", {foreign});
        other = addGround(foreign, 7, u8("Чорнозем типовий"), 10000, 0, 0);
        open();
    }
};

VLM_BOTH_BACKENDS(ValuationImport, UpdatesTheFarmsSoilGroups, DbKind kind) {
    for (const char* file : {"agro.xls", "agro.xlsx"}) {
        // Each format gets a new database; otherwise the second file would find the first one's
        // figures in place and pass without writing.
        ImportDb db(kind);
        ScriptedPrompt prompt;
        // Neither an unknown soil name nor a land kind missing from the farm's categories stops
        // the import: both are reported, and the later rows are still read.
        prompt.expect(u8("для агрогруппы Невідомий ґрунт !"));
        prompt.expect(
            u8("Вы не можнте импортировать коэффициент и бал бонитета, из за отсутствия в списке угодий "
               "- записи пастбище !"));
        QList<int> rows;
        EXPECT_TRUE(
            ImpAgroLogic::Import(5, data(QString::fromLatin1(file)), u8("Лист1"), [&](int r) { rows << r; }));
        EXPECT_EQ(prompt.pending(), 0) << file;
        // The callback gets one-based row numbers. It ends at 6 because row 7 has no name; the
        // filled cell in row 8 is not reached.
        EXPECT_EQ(rows, QList<int>({1, 2, 3, 4, 5, 6})) << file;
        // One sheet row updates both groups. The sheet writes the name with a small first letter
        // and the database with a capital, so the match has to ignore case for Cyrillic too, on
        // both back ends.
        for (int g : {db.g4, db.g5}) {
            EXPECT_DOUBLE_EQ(db.ground(g, "Kof"), 1.1) << file;
            EXPECT_DOUBLE_EQ(db.ground(g, "Agro"), 50) << file;
            EXPECT_DOUBLE_EQ(db.ground(g, "MoneyOneGrain"), 30) << file;
        }
        // Empty figures keep the stored ones.
        EXPECT_DOUBLE_EQ(db.ground(db.g6, "Kof"), 1.5) << file;
        EXPECT_DOUBLE_EQ(db.ground(db.g6, "Agro"), 0) << file;
        EXPECT_DOUBLE_EQ(db.ground(db.g6, "MoneyOneGrain"), 77) << file;
        EXPECT_DOUBLE_EQ(db.ground(db.g3, "Kof"), 1.5) << file;
        EXPECT_DOUBLE_EQ(db.ground(db.g3, "Agro"), 2) << file;
        EXPECT_DOUBLE_EQ(db.ground(db.g3, "MoneyOneGrain"), 99) << file;
        // Another farm's soil group of the same name stays.
        EXPECT_DOUBLE_EQ(db.ground(db.other, "Kof"), 0) << file;
        // The register's soil groups show the new figures.
        ASSERT_TRUE(DM1->TbAgro->locate("ID_Ground", db.g4)) << file;
        EXPECT_DOUBLE_EQ(DM1->TbAgro->fieldByName("Kof").AsFloat(), 1.1) << file;
    }
}

VLM_BOTH_BACKENDS(ValuationImport, ErrorsChangeNothing, DbKind kind) {
    ImportDb db(kind);
    const QStringList ground = db.rows("Ground");
    QDir().mkpath(db.m.env.path("in"));
    const QString damaged = db.m.env.path("in/damaged.xlsx"), foreign = db.m.env.path("in/foreign.xls");
    {
        // The inner block closes the files before the import opens them, so that buffered bytes
        // are on disk by then.
        QFile in(data("agro.xlsx")), out(damaged);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        // An .xlsx is a zip archive whose directory stands at its end, so the first half of one
        // cannot be opened as an archive.
        out.write(in.readAll().left(int(in.size() / 2)));
        QFile text(foreign);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Name;Kof\n");
    }
    const struct {
        QString file, sheet, message;
    } cases[] = {
        {data("agro_bad.xls"), u8("Лист1"), u8("строка 3, столбец 3")},
        {data("agro_bad.xlsx"), u8("Лист1"), u8("строка 3, столбец 3")},
        {data("agro.xlsx"), u8("Лист2"), u8("нет листа")},
        {damaged, u8("Лист1"), damaged},
        {foreign, u8("Лист1"), foreign},
        {db.m.env.path("in/none.xls"), u8("Лист1"), db.m.env.path("in/none.xls")},
    };
    for (const auto& c : cases) {
        ScriptedPrompt prompt;
        // A plain EXPECT_THROW would not give access to the text, and the text must name the cell,
        // the missing sheet or the file's path.
        try {
            ImpAgroLogic::Import(5, c.file, c.sheet);
            ADD_FAILURE() << "no error for " << qPrintable(c.file);
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << qPrintable(e.message());
        }
        EXPECT_EQ(db.rows("Ground"), ground) << qPrintable(c.file);
    }
    // Nothing to do, and an empty first row: nothing changes either.
    EXPECT_FALSE(ImpAgroLogic::Import(0, data("agro.xls"), u8("Лист1")));
    // False means that no import was started, here for a blank path. True is also the answer for a
    // sheet that was read but had no rows to take.
    EXPECT_FALSE(ImpAgroLogic::Import(5, "  ", u8("Лист1")));
    EXPECT_TRUE(ImpAgroLogic::Import(5, data("agro_empty.xlsx"), u8("Лист1")));
    EXPECT_EQ(db.rows("Ground"), ground);
}

// Writes an .xls of one sheet "Лист1" into the test's folder.
QString writeXls(ImportDb& db, const QString& name, const QByteArray& cells, quint32 rows) {
    QDir().mkpath(db.m.env.path("in"));
    const QString path = db.m.env.path("in/" + name);
    QFile out(path);
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // QString cannot do. Opening for writing also empties the file, so the same name can serve
    // several cases.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(XlsBytes::workbook(u8("Лист1"), cells, rows, 5));
    return path;
}

// The error of an import of the sheet "Лист1" that must fail without a
// prompt; "" when it does not fail.
QString importError(const QString& path) {
    // No prompt is expected here: the error has to come as an exception, not as a message box.
    ScriptedPrompt prompt;
    try {
        ImpAgroLogic::Import(5, path, u8("Лист1"));
    } catch (const VlmError& e) {
        return e.message();
    }
    return QString();
}

// A text record that overstates its length: the reader process ends on it,
// the import says the file is damaged and writes nothing.
VLM_BOTH_BACKENDS(ValuationImport, ACraftedXlsIsDamagedAndChangesNothing, DbKind kind) {
    ImportDb db(kind);
    const QStringList ground = db.rows("Ground");
    // The first row is valid and would set Kof to 2 on g4 and g5. With Ground unchanged, it is
    // clear that the good row ahead of the damaged record was not stored.
    const QByteArray cells = XlsBytes::label(0, 0, u8("Чорнозем типовий")) + XlsBytes::number(0, 1, 2) +
                             XlsBytes::number(0, 4, 0) +
                             XlsBytes::labelOverstated(1, 0, u8("Піщаний"), 0xFFFF) +
                             XlsBytes::number(1, 1, 3) + XlsBytes::number(1, 4, 0);
    const QString path = writeXls(db, "crafted.xls", cells, 2);
    EXPECT_EQ(importError(path), u8("Файл ") + path + u8(" повреждён"));
    EXPECT_EQ(db.rows("Ground"), ground);
}

// Numbers of the cells themselves are checked as texts are: nothing that is
// infinite, undefined, negative or too large is stored, and no row is.
VLM_BOTH_BACKENDS(ValuationImport, BadFiguresAreRefusedBeforeAnyWrite, DbKind kind) {
    ImportDb db(kind);
    const QStringList ground = db.rows("Ground");
    const double inf = std::numeric_limits<double>::infinity();
    // The column is the one-based number quoted in the message, while the cell is built with
    // zero-based positions: column 2 goes with number(1, 1, ...). The value 1e308 fails
    // differently by cell type: as a number it is out of range, as text it is no number, since
    // ParseNumber takes no exponent.
    const struct {
        int column;
        QByteArray cell; // at row 2
        QString message;
    } cases[] = {
        {2, XlsBytes::number(1, 1, inf), u8("\"inf\" не является числом")},
        {3, XlsBytes::number(1, 2, -inf), u8("\"-inf\" не является числом")},
        {4, XlsBytes::number(1, 3, std::numeric_limits<double>::quiet_NaN()),
         u8("\"nan\" не является числом")},
        {2, XlsBytes::number(1, 1, 1e308), u8("Число 1e+308 вне допустимого диапазона от 0 до 1000000000")},
        {3, XlsBytes::number(1, 2, -5), u8("Число -5 вне допустимого диапазона от 0 до 1000000000")},
        {4, XlsBytes::label(1, 3, u8("1e308")), u8("\"1e308\" не является числом")},
        {2, XlsBytes::label(1, 1, u8("-0,5")), u8("Число -0.5 вне допустимого диапазона")},
        {3, XlsBytes::label(1, 2, u8("inf")), u8("\"inf\" не является числом")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Row 1 would update two soil groups; row 2 carries the bad figure.
        const QByteArray cells = XlsBytes::label(0, 0, u8("Чорнозем типовий")) + XlsBytes::number(0, 1, 2) +
                                 XlsBytes::number(0, 4, 0) + XlsBytes::label(1, 0, u8("Чорнозем типовий")) +
                                 c.cell + XlsBytes::number(1, 4, 0);
        const QString message = importError(writeXls(db, "bad.xls", cells, 2));
        EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
        // The place follows the reason in the message, so the start and the place are checked
        // separately.
        EXPECT_TRUE(message.contains(u8(": лист \"Лист1\", строка 2, столбец %1").arg(c.column)))
            << message.toStdString();
        EXPECT_EQ(db.rows("Ground"), ground);
    }
    // The limits themselves are figures.
    const QByteArray cells = XlsBytes::label(0, 0, u8("Чорнозем типовий")) + XlsBytes::number(0, 1, 0) +
                             XlsBytes::number(0, 2, 1e9) + XlsBytes::number(0, 4, 0);
    // Both ends of the range are allowed: 0 in column 2 is stored as Kof and 1e9 in column 3 as
    // Agro. The 0 also shows that a zero figure is written and not taken for an empty cell.
    EXPECT_TRUE(ImpAgroLogic::Import(5, writeXls(db, "limits.xls", cells, 1), u8("Лист1")));
    EXPECT_DOUBLE_EQ(db.ground(db.g4, "Kof"), 0);
    EXPECT_DOUBLE_EQ(db.ground(db.g4, "Agro"), 1e9);
}

} // namespace
