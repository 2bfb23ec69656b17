// Resident memory and time of the imports on SQLite: a DXF polyline, a MIF
// region and a shapefile polygon of 100,000 and of 1,000,000 vertices, each
// stored as a new parcel, a PTS point file of as many lines read into the
// pane and saved into a parcel's contour, an IN4 exchange file whose
// parcel has a contour of as many points, and a workbook (.xlsx) sheet of
// as many vertex rows imported into a parcel's contour. Each import runs in a fresh
// child process of its own, which reports its peak resident memory
// (VmHWM), so that one import's peak hides no other's; each runs twice, in
// turn with the other size, and the best time counts. Limits: resident
// memory under 300 MB at 1,000,000 vertices, and the time at 1,000,000 at
// most 12 times the time at 100,000 (linear). A divisor of the counts as
// the first argument (10: a tenth) makes a quick run; formats named after
// it ("xlsx pts") run alone.
#include "bench/BenchModules.h"
#include "common/GreedGauges.h"
#include "common/ShapeFile.h"
#include "exchange/cad/Dxf.h"
#include "exchange/cad/MifMid.h"
#include "exchange/gis/ShapeImport.h"
#include "exchange/in4/In4Import.h"
#include "exchange/points/ExcelImport.h"
#include "exchange/points/PointFiles.h"
#include "exchange/points/PointSave.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/system/DbaseTable.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>
#include <zip.h>

namespace {
using Bench::seconds;

constexpr double kMostMegabytes = 300;
constexpr double kMostTimeRatio = 12;
const char* const kFormats[] = {"dxf", "mif", "shp", "pts", "in4", "xlsx"};

// The place of vertex i of a ring of n around a circle of 5 km: far enough
// apart at a million vertices that no two round to one place.
std::pair<double, double> place(int i, int n) {
    const double a = 2 * M_PI * (i % n) / n;
    return {300000 + 5000 * std::cos(a), 5400000 + 5000 * std::sin(a)};
}

void writeText(const QString& path, const std::function<void(QByteArray& out)>& fill) {
    QByteArray out;
    fill(out);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        throw VlmError(QStringLiteral("cannot write ") + path);
}

QByteArray fixed(double v) {
    return QByteArray::number(v, 'f', 3);
}

// One closed LWPOLYLINE of n vertices, the last on the first.
void writeDxf(const QString& path, int n) {
    writeText(path, [n](QByteArray& out) {
        out += "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n" + QByteArray::number(n) + "\n70\n1\n";
        for (int i = 0; i < n; ++i) {
            const auto [x, y] = place(i, n - 1);
            out += "10\n" + fixed(x) + "\n20\n" + fixed(y) + "\n";
        }
        out += "0\nENDSEC\n0\nEOF\n";
    });
}

// One region of n points, the last on the first.
void writeMif(const QString& path, int n) {
    writeText(path, [n](QByteArray& out) {
        out += "Version 300\nCharset \"WindowsCyrillic\"\nDelimiter \",\"\nColumns 1\n  ID Integer\nData\n\n"
               "Region  1\n  " +
               QByteArray::number(n) + "\n";
        for (int i = 0; i < n; ++i) {
            const auto [x, y] = place(i, n - 1);
            out += fixed(x) + " " + fixed(y) + "\n";
        }
    });
    writeText(QString(path).replace(QStringLiteral(".mif"), QStringLiteral(".mid")),
              [](QByteArray& out) { out += "1\n"; });
}

// One polygon record of n points, the last on the first, with its row.
void writeShapefile(const QString& base, int n) {
    QFile shp(base + QStringLiteral(".shp")), shx(base + QStringLiteral(".shx")),
        dbf(base + QStringLiteral(".dbf"));
    for (QFile* f : {&shp, &shx, &dbf})
        if (!f->open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw VlmError(QStringLiteral("cannot write ") + f->fileName());
    ShapeWriter::Writer w(shp, shx, 5, shp.fileName());
    QVector<MapTypes::TMapPoint> points;
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        const auto [x, y] = place(i, n - 1);
        points.append({x, y, 0});
    }
    w.Append({0}, points);
    w.Finish();
    DbaseWriter t(dbf,
                  DbaseEmptyTable({{QStringLiteral("NAME"), 40, 'C', 0}, {QStringLiteral("IKN"), 25, 'C', 0}},
                                  QDate(2024, 1, 1), 0xC9),
                  DbaseCodePage::Cp1251, dbf.fileName());
    t.Append();
    t.SetText(0, QStringLiteral("Ділянка 1"));
    t.SetText(1, QStringLiteral("4810136900:01:001:0001"));
    t.Post();
    t.Finish();
}

// n point lines under a two-line header, as a total station's PTS file.
void writePts(const QString& path, int n) {
    writeText(path, [n](QByteArray& out) {
        out += "Prism points\r\nN X Y H\r\n";
        for (int i = 0; i < n; ++i) {
            const auto [x, y] = place(i, n);
            out += QByteArray::number(i + 1) + "   " + fixed(y) + "   " + fixed(x) + "   " +
                   fixed(100 + (i % 50) * 0.1) + "   K" + QByteArray::number(i % 1000) + "\r\n";
        }
    });
}

// One parcel whose contour is a ring of n points, the last on the first, as
// the exchange file's writer lays it out.
void writeIn4(const QString& path, int n) {
    writeText(path, [n](QByteArray& out) {
        out += "BL,\r\nDS=\"4810136900\",\r\nSD=\"01\",\r\nCS=\"1\",\r\nSR,\r\n"
               "SC=\"0010001\",\r\nAD=\"1\",\r\n";
        for (int i = 0; i < n; ++i) {
            const auto [x, y] = place(i, n - 1);
            out += "N=" + QByteArray::number(i + 1) + ",NP=\"" + QByteArray::number(i % (n - 1) + 1) +
                   "\",X=" + fixed(x) + ",Y=" + fixed(y) + ",H=0.000,MX=0.00,MY=0.00,MH=0.00" +
                   (i + 1 < n ? ",\r\n" : "\r\n");
        }
    });
}

// A workbook whose sheet "Лист1" holds n vertex rows (number, letter, X,
// Y, Z, distance), the letter a shared text as spreadsheet programs write it.
void writeXlsx(const QString& path, int n) {
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"http://"
                       "schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    sheet.reserve(qsizetype(n) * 260);
    for (int i = 0; i < n; ++i) {
        const QByteArray r = QByteArray::number(i + 1);
        const auto [x, y] = place(i, n);
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"B" + r +
                 "\" t=\"s\"><v>0</v></c><c r=\"C" + r + "\"><v>" + fixed(y) + "</v></c><c r=\"D" + r +
                 "\"><v>" + fixed(x) + "</v></c><c r=\"E" + r + "\"><v>" + QByteArray::number(100 + i % 50) +
                 "</v></c><c r=\"F" + r + "\"><v>12.5</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    const QList<QPair<const char*, QByteArray>> parts = {
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns:r=\"r\"><sheets><sheet name=\"Лист1\" "
                            "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
        {"xl/sharedStrings.xml",
         "<?xml version=\"1.0\"?><sst count=\"1\" uniqueCount=\"1\"><si><t>а</t></si></sst>"},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    int error = 0;
    zip_t* zip = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        throw VlmError(QStringLiteral("cannot write ") + path);
    for (const auto& [name, data] : parts) {
        zip_source_t* src = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        if (!src || zip_file_add(zip, name, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0)
            throw VlmError(QStringLiteral("cannot write ") + path);
    }
    // The buffers above live until the archive is written.
    if (zip_close(zip) != 0)
        throw VlmError(QStringLiteral("cannot write ") + path);
}

QString inputOf(const QString& folder, const QString& format, int n) {
    return QDir(folder).filePath(QStringLiteral("in%1.%2").arg(n).arg(format));
}

// The peak resident memory of this process in MB.
double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// The child: one import into a fresh register in folder; prints its
// seconds, the rows stored and the peak resident memory.
int importOnce(const QString& format, const QString& input, const QString& folder) {
    QDir(folder).removeRecursively();
    double elapsed = 0;
    qint64 stored = 0;
    {
        Bench::Modules m(folder);
        TDM1& dm1 = *m.dm1;
        DbConnection& c = m.dm2->Connection();
        GreedGauges gauges;
        if (format == QLatin1String("pts") || format == QLatin1String("xlsx")) {
            Dataset* q = dm1.QbObject;
            q->append();
            q->fieldByName(QStringLiteral("IKN")).setAsString(QStringLiteral("4810136900:01:001:0001"));
            q->fieldByName(QStringLiteral("Address")).setAsString(QStringLiteral("вул. Садова, 1"));
            q->post();
        }
        QElapsedTimer t;
        t.start();
        if (format == QLatin1String("dxf")) {
            Dxf::ImportDxf(dm1, c, input, gauges);
        } else if (format == QLatin1String("mif")) {
            MifMid::Import(dm1, c, input, gauges);
        } else if (format == QLatin1String("shp")) {
            const ShapeImport::Contents contents = ShapeImport::Read(ShapeImport::FilesOf(input));
            ShapeImport::Apply(dm1, c, contents, gauges);
        } else if (format == QLatin1String("in4")) {
            In4::Importer importer(dm1, *m.dm2, {});
            const In4::FileResult r = importer.Import(input);
            if (!r.Error.isEmpty() || r.Written != 1)
                throw VlmError(QStringLiteral("IN4: ") + r.Error + r.Report());
        } else if (format == QLatin1String("xlsx")) {
            ExcelImport::ImportVertexSheet(dm1, input, QStringLiteral("Лист1"));
        } else {
            PointPane pane;
            PointFiles::Options o;
            o.Pane = &pane;
            PointFiles::Apply(pane, *PointFiles::ReadFile(input, o));
            PointSave::Save(dm1, c, pane, PointSave::Target::Parcel, gauges);
        }
        elapsed = seconds(t);
        QSqlQuery count(c.database());
        if (count.exec(QStringLiteral("SELECT COUNT(*) FROM Point")) && count.next())
            stored = count.value(0).toLongLong();
    }
    std::printf("seconds=%.3f stored=%lld peak_mb=%.1f\n", elapsed, static_cast<long long>(stored),
                peakMegabytes());
    return 0;
}

struct Figures {
    double seconds = 1e9, megabytes = 0;
    qint64 stored = 0;
};

Figures runChild(const QString& self, const QString& format, const QString& input, const QString& folder) {
    QProcess p;
    p.start(self, {QStringLiteral("--import"), format, input, folder});
    p.waitForFinished(-1);
    const QString line = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || Bench::figure(line, "peak_mb") <= 0) {
        std::fprintf(stderr, "%s import failed: %s\n%s\n", qPrintable(format), qPrintable(line),
                     qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        std::exit(2);
    }
    return {Bench::figure(line, "seconds"), Bench::figure(line, "peak_mb"),
            qint64(Bench::figure(line, "stored"))};
}

int run(int scale, const QStringList& only) {
    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    const int sizes[2] = {100000 / scale, 1000000 / scale};
    for (const int n : sizes) {
        writeDxf(inputOf(dir.path(), QStringLiteral("dxf"), n), n);
        writeMif(inputOf(dir.path(), QStringLiteral("mif"), n), n);
        writeShapefile(QDir(dir.path()).filePath(QStringLiteral("in%1").arg(n)), n);
        writePts(inputOf(dir.path(), QStringLiteral("pts"), n), n);
        writeIn4(inputOf(dir.path(), QStringLiteral("in4"), n), n);
        writeXlsx(inputOf(dir.path(), QStringLiteral("xlsx"), n), n);
    }
    bool ok = true;
    for (const char* name : kFormats) {
        const QString format = QString::fromLatin1(name);
        if (!only.isEmpty() && !only.contains(format))
            continue;
        std::map<int, Figures> best;
        // The sizes in turn, twice over: a busy moment of the machine falls on both alike.
        for (int turn = 0; turn < 2; ++turn)
            for (const int n : sizes) {
                const Figures f = runChild(self, format, inputOf(dir.path(), format, n),
                                           dir.filePath(QStringLiteral("register")));
                Figures& b = best[n];
                b.seconds = std::min(b.seconds, f.seconds);
                b.megabytes = std::max(b.megabytes, f.megabytes);
                b.stored = f.stored;
            }
        const Figures& small = best[sizes[0]];
        const Figures& large = best[sizes[1]];
        const double ratio = large.seconds / small.seconds;
        const bool memoryFine = large.megabytes < kMostMegabytes;
        const bool timeFine = ratio <= kMostTimeRatio;
        std::printf("%s: %lld rows %.2f s %.0f MB; %lld rows %.2f s %.0f MB (limit %.0f MB): %s; "
                    "time ratio %.2f, memory ratio %.2f (limit %.0f): %s\n",
                    name, static_cast<long long>(small.stored), small.seconds, small.megabytes,
                    static_cast<long long>(large.stored), large.seconds, large.megabytes, kMostMegabytes,
                    memoryFine ? "ok" : "MISSED", ratio, large.megabytes / small.megabytes, kMostTimeRatio,
                    timeFine ? "ok" : "MISSED");
        std::fflush(stdout);
        if (small.stored < sizes[0] || large.stored < sizes[1]) {
            std::printf("%s: fewer rows stored than vertices given: MISSED\n", name);
            ok = false;
        }
        ok = ok && memoryFine && timeFine;
    }
    return ok ? 0 : 1;
}
} // namespace

// "--import format input folder" runs one import as a child; otherwise the
// whole benchmark runs.
int main(int argc, char** argv) {
    const bool child = argc > 4 && QByteArray(argv[1]) == "--import";
    return Bench::runInProcess(argc, argv, child ? [] {
        const QStringList args = QCoreApplication::arguments();
        return importOnce(args.at(2), args.at(3), args.at(4));
    } : [] {
        const QStringList args = QCoreApplication::arguments();
        return run(args.size() > 1 ? std::max(1, args.at(1).toInt()) : 1, args.mid(2));
    });
}
