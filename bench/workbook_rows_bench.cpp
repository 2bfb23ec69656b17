// The worksheet vertex rows: a sheet of 100,000 rows of six cells (made by
// python3-openpyxl) opened and read whole, every row checked as the import
// checks it, side by side with GDAL's ogr2ogr converting the same workbook
// to CSV; limit 1.5 times ogr2ogr's time (medians of three runs). A divisor
// of the row count as the first argument makes a quick run.
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"
#include "exchange/points/ExcelImport.h"
#include "platform/VlmError.h"
#include "platform/workbook/WorkbookReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {
using Bench::seconds;

const char* const kMake = R"(
import sys
import openpyxl
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("Лист1")
for i in range(int(sys.argv[2])):
    ws.append([i + 1, "а", 5400000 + i * 0.125, 300000 + i * 0.25, 100 + i % 50, 12.5])
wb.save(sys.argv[1])
)";

int run(int scale) {
    QTemporaryDir dir;
    const int rows = 100000 / scale;
    const QString book = dir.filePath(QStringLiteral("rows.xlsx"));
    QProcess make;
    make.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QString::fromUtf8(kMake), book, QString::number(rows)});
    if (!make.waitForFinished(-1) || make.exitCode() != 0)
        throw VlmError(QStringLiteral("python3: ") + QString::fromUtf8(make.readAllStandardError()));

    std::vector<double> ours, theirs;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        WorkbookReader reader(book);
        reader.selectSheet(QStringLiteral("Лист1"));
        const ExcelImport::VertexRows read =
            ExcelImport::ReadVertexRows([&reader](int r, int c) { return reader.cell(r, c); });
        ours.push_back(seconds(t));
        if (int(read.size()) != rows)
            throw VlmError(QStringLiteral("read %1 of %2 rows").arg(read.size()).arg(rows));
        const QString csv = dir.filePath(QStringLiteral("rows-%1.csv").arg(i));
        theirs.push_back(Bench::ogr2ogr({QStringLiteral("-f"), QStringLiteral("CSV"), csv, book}));
    }
    const double a = Bench::median(ours), b = Bench::median(theirs);
    std::printf("Sheet of %d rows: read %.3f s, ogr2ogr -f CSV %.3f s, ratio %.2f (limit 1.5)\n", rows, a, b,
                a / b);
    return a <= 1.5 * b ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runWithDivisor(argc, argv, run);
}
