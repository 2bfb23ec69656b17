/*
 * Checks how .xls workbooks are read through a separate reader process. The process writes its
 * cells as a stream, XlsCellStream decodes that into sheets, and WorkbookReader looks the cells up
 * by sheet, row and column or turns a failed run into a VlmError. The stream is tested first by
 * itself, then real runs on workbooks built byte by byte, and last failed runs imitated with
 * ordinary system programs.
 */
#include "platform/VlmError.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/XlsCellStream.h"
#include "platform/workbook/XlsReaderProcess.h"
#include "testsupport/TestEnv.h"
#include "testsupport/XlsBytes.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// The file is closed when f goes out of scope, so the bytes are on hand before a caller opens the
// path. EXPECT is used because ASSERT cannot stand in a function that returns a value.
QString writeFile(const TestEnv& env, const QString& name, const QByteArray& bytes) {
    const QString path = env.path(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// The message a reader error carries, or "" when none was thrown.
template <class F> QString errorOf(F&& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QString();
}

// The first sheet holds a text, a number and an infinity far from the other cells; the second has
// neither a name nor cells, so empty values must survive the round trip too.
std::vector<XlsCellStream::Sheet> sampleSheets() {
    XlsCellStream::Sheet a;
    a.name = "Лист1";
    a.cells.push_back({1, 1, true, 0, "чорнозем"});
    a.cells.push_back({1, 2, false, 1.25, {}});
    a.cells.push_back({65536, 16384, false, std::numeric_limits<double>::infinity(), {}});
    XlsCellStream::Sheet b;
    b.name = "";
    return {a, b};
}

TEST(XlsCellStream, RoundTripsAndRefusesEveryDamage) {
    const std::string good = XlsCellStream::encode(sampleSheets());
    std::vector<XlsCellStream::Sheet> back;
    ASSERT_TRUE(XlsCellStream::decode(good, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "Лист1");
    ASSERT_EQ(back[0].cells.size(), 3u);
    EXPECT_EQ(back[0].cells[0].text, "чорнозем");
    EXPECT_DOUBLE_EQ(back[0].cells[1].number, 1.25);
    EXPECT_TRUE(std::isinf(back[0].cells[2].number));
    EXPECT_EQ(back[0].cells[2].row, 65536u);

    // Every cut, every flipped byte and any bytes after the end are refused.
    for (size_t n = 0; n < good.size(); ++n) {
        // The cut at n = 0 is the empty stream, which is refused as well.
        EXPECT_FALSE(XlsCellStream::decode(std::string_view(good).substr(0, n), back)) << n;
        // back still held two sheets from the good decode before the first pass, so this shows
        // that a refusal also clears the caller's vector.
        EXPECT_TRUE(back.empty());
        std::string flipped = good;
        // The flip also hits bytes inside texts and numbers, where the result could still be a
        // valid value, so range checks alone would not be enough to refuse it.
        flipped[n] = char(flipped[n] ^ 0x20);
        EXPECT_FALSE(XlsCellStream::decode(flipped, back)) << n;
    }
    EXPECT_FALSE(XlsCellStream::decode(good + "x", back));
    // A count that promises more than the stream holds is refused before
    // anything is made of it.
    std::string huge = good;
    // Four bytes of 0xFF read as 4294967295 in either byte order.
    huge[8] = huge[9] = huge[10] = huge[11] = char(0xFF);
    EXPECT_FALSE(XlsCellStream::decode(huge, back));
}

TEST(XlsCellStream, RefusesCellsOutsideTheSheet) {
    // Each pair breaks one bound: rows and columns count from 1, and an Excel sheet ends at row
    // 1048576 and column 16384. The encoder writes such cells as given, so it is the decoder that
    // must refuse them.
    for (const auto& [row, column] : {std::pair{0u, 1u}, {1u, 0u}, {1048577u, 1u}, {1u, 16385u}}) {
        XlsCellStream::Sheet s;
        s.cells.push_back({row, column, false, 1, {}});
        std::vector<XlsCellStream::Sheet> back;
        EXPECT_FALSE(XlsCellStream::decode(XlsCellStream::encode({s}), back)) << row << " " << column;
    }
}

TEST(XlsReaderProcess, IsFoundAndReadsAWorkbook) {
    // Stops here when the reader program is not found, as the reads below depend on it.
    ASSERT_FALSE(XlsReaderProcess::program().isEmpty());
    TestEnv env;
    // XlsBytes counts rows and columns from 0 and the reader from 1, so the number written at (2,
    // 4) is looked up at (3, 5).
    const QByteArray cells = XlsBytes::label(0, 0, u8("чорнозем типовий")) + XlsBytes::number(0, 1, 1.1) +
                             XlsBytes::number(2, 4, -5) + XlsBytes::label(2, 0, u8("Піщаний"));
    const QString path = writeFile(env, "good.xls", XlsBytes::workbook(u8("Лист1"), cells, 3, 5));
    WorkbookReader book(path);
    EXPECT_EQ(book.sheetNames(), QStringList{u8("Лист1")});
    book.selectSheet(u8("Лист1"));
    EXPECT_EQ(book.cellText(1, 1), u8("чорнозем типовий"));
    EXPECT_DOUBLE_EQ(book.cell(1, 2).toDouble(), 1.1);
    EXPECT_EQ(book.cell(1, 2).typeId(), QMetaType::Double);
    EXPECT_EQ(book.cellText(3, 5), "-5");
    EXPECT_EQ(book.cellText(3, 1), u8("Піщаний"));
    EXPECT_TRUE(book.cell(2, 1).isNull());
}

TEST(XlsReaderProcess, ReadsTheLargestSheet) {
    TestEnv env;
    QByteArray cells;
    cells.reserve(65536 * 18);
    // Each value is its own row number counted from 1, so a shift by even one row shows in the
    // lookups. The last r, 65535, is the largest a quint16 holds.
    for (int r = 0; r < 65536; ++r)
        cells += XlsBytes::number(quint16(r), 0, r + 1);
    cells += XlsBytes::label(65535, 1, u8("остання"));
    const QString path = writeFile(env, "big.xls", XlsBytes::workbook(u8("Лист1"), cells, 65536, 2));
    WorkbookReader book(path);
    book.selectSheet(u8("Лист1"));
    EXPECT_EQ(book.cellText(1, 1), "1");
    EXPECT_EQ(book.cellText(40000, 1), "40000");
    EXPECT_EQ(book.cellText(65536, 1), "65536");
    EXPECT_EQ(book.cellText(65536, 2), u8("остання"));
}

// A text record that declares more characters than it holds: the reader
// process ends with an error of its own and the program says the file is
// damaged.
TEST(XlsReaderProcess, AnOverstatedTextIsADamagedFile) {
    TestEnv env;
    // The third record holds two characters but declares 65535, with sound records on both sides
    // of it.
    const QByteArray cells = XlsBytes::label(0, 0, u8("назва")) + XlsBytes::number(0, 1, 2) +
                             XlsBytes::labelOverstated(1, 0, u8("ab"), 0xFFFF) + XlsBytes::number(1, 1, 3);
    const QString path = writeFile(env, "crafted.xls", XlsBytes::workbook(u8("Лист1"), cells, 2, 2));
    const XlsReaderProcess::Run run = XlsReaderProcess::run(XlsReaderProcess::program(), {path});
    // Either a crash or an exit code other than 0 will do, as both must lead to the same message
    // for the user.
    EXPECT_TRUE(run.end == XlsReaderProcess::Run::End::Crashed ||
                (run.end == XlsReaderProcess::Run::End::Finished && run.exitCode != 0))
        << int(run.end) << " " << run.exitCode;
    EXPECT_EQ(errorOf([&] { WorkbookReader book(path); }), u8("Файл ") + path + u8(" повреждён"));
}

// Whatever way the reader process fails, the program says the file is
// damaged and takes no cell of it.
TEST(XlsReaderProcess, EveryFailureIsADamagedFile) {
    using End = XlsReaderProcess::Run::End;
    TestEnv env;
    // The contents do not matter: the path only appears in the messages and gives cat and tail
    // something to read.
    const QString path = writeFile(env, "book.xls", "not read");
    const QString damaged = u8("Файл ") + path + u8(" повреждён");
    // Exit code 2 has a message of its own, and so has a program that cannot be started. Any other
    // failure here says damaged, including an exit code of 0 with output that does not decode. The
    // short limit of 300 ms keeps the run that never ends from slowing the test.
    const struct {
        const char* program;
        QStringList arguments;
        int timeoutMs;
        End end;
        QString message;
    } cases[] = {
        {"/bin/sh", {"-c", "kill -SEGV $$"}, 10000, End::Crashed, damaged},
        {"/bin/sh", {"-c", "printf VXLS; exit 3"}, 10000, End::Finished, damaged},
        {"/bin/sh",
         {"-c", "exit 2"},
         10000,
         End::Finished,
         u8("Файл ") + path + u8(" не является книгой Excel или повреждён")},
        {"/bin/cat", {path}, 10000, End::Finished, damaged},          // output that is no cell stream
        {"/usr/bin/tail", {"-f", path}, 300, End::TimedOut, damaged}, // never ends
        {"/nonexistent/velmora-xls",
         {},
         10000,
         End::NotStarted,
         u8("Не удаётся запустить программу чтения файлов .xls")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const XlsReaderProcess::Run run =
            XlsReaderProcess::run(QString::fromLatin1(c.program), c.arguments, c.timeoutMs);
        EXPECT_EQ(int(run.end), int(c.end));
        EXPECT_EQ(errorOf([&] { WorkbookReader::fromXlsRun(path, run); }), c.message);
    }
    // A clean run with a well-formed stream is taken.
    XlsReaderProcess::Run clean;
    clean.end = End::Finished;
    clean.exitCode = 0;
    clean.output = QByteArray::fromStdString(XlsCellStream::encode(sampleSheets()));
    const auto book = WorkbookReader::fromXlsRun(path, clean);
    // The nameless second sheet is still listed; Qt treats a null and an empty QString as equal,
    // so QString() matches either.
    EXPECT_EQ(book->sheetNames(), QStringList({u8("Лист1"), QString()}));
    book->selectSheet(u8("Лист1"));
    EXPECT_EQ(book->cellText(1, 1), u8("чорнозем"));
}

} // namespace
