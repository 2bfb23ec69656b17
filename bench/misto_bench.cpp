// The Місто folder import on SQLite: 1,000 and 10,000 parcel records (half
// legal entities, half natural persons, each with a closed square contour,
// holders among a hundred names, decisions among a hundred) into fresh
// registers; limit 1.5 times the cost per record. A divisor of the counts
// as the first argument makes a quick run.
#include "bench/BenchMain.h"
#include "bench/BenchModules.h"
#include "common/GreedGauges.h"
#include "exchange/surveys/Misto.h"
#include "platform/VlmError.h"
#include "platform/system/AppPaths.h"
#include "platform/system/DbaseTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>

namespace {
using Bench::seconds;

// Gives every column the same definition, a character field 40 wide, so numbers and dates go into
// the records as text too. Records start empty; makeFolder appends them.
DbaseTable table(const QStringList& columns) {
    DbaseTable t;
    for (const QString& c : columns)
        t.Fields.append({c, 40, 'C', 0});
    return t;
}

// Appends four bytes, low byte first whatever the machine's own order, so the offsets computed
// from the buffer sizes hold on any platform.
void put(QByteArray& b, qint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// A Місто folder of n records in each pass's table.
void makeFolder(const QString& root, int n) {
    const QString attrib = root + QStringLiteral("/Data/Attrib"),
                  metr = root + QStringLiteral("/Data/New_metr");
    // QFile does not create missing folders, so both must exist before the tables and contour
    // files are written.
    QDir().mkpath(attrib);
    QDir().mkpath(metr);
    // The importer's own list decides which tables and columns are made, so a table it requires is
    // present here even when it gets no records.
    for (const Misto::TableColumns& t : Misto::RequiredColumns()) {
        QStringList columns;
        for (const char* c : t.Columns)
            columns << QString::fromLatin1(c);
        // A table listed without columns still gets one field.
        if (columns.isEmpty())
            columns << QStringLiteral("A");
        DbaseTable d = table(columns);
        const QString name = QString::fromLatin1(t.Table);
        const bool firms = name == QLatin1String("A1.DBF"), people = name == QLatin1String("A2.DBF");
        // For tables other than A1.DBF and A2.DBF the condition fails at once and no parcel
        // records are made.
        for (int i = 0; (firms || people) && i < n; ++i) {
            // The remainders keep the references within the lookup tables below: JU_A runs J0 to
            // J99, ST_A S0 to S49. O must differ between the two tables, so people start at n:
            // with n = 500, A1.DBF has 0 to 499 and A2.DBF 500 to 999.
            QHash<QString, QString> v{
                {"G", QString::number(i % 200 + 1)},
                {"ST_A", QStringLiteral("S%1").arg(i % 50)},
                {"Q", QStringLiteral("0,12")},
                {"N3", QStringLiteral("100")},
                {"D4", QStringLiteral("1000")},
                {"W0", QStringLiteral("примечание %1").arg(i)},
                {"B", QStringLiteral("ООО Предприятие %1").arg(i % 100)},
                {"H", QStringLiteral("12.05.%1").arg(2000 + i % 10)},
                {"JU_A", QStringLiteral("J%1").arg(i % 100)},
                {"K", QString::number(i % 100)},
                {"D1_A", QStringLiteral("D1")},
                {"O", QStringLiteral("ЯЯ %1").arg(i + (people ? n : 0))},
                {"B1", QStringLiteral("Петренко%1").arg(i % 100)},
                {"B2", QStringLiteral("Иван")},
                {"B3", QStringLiteral("Петрович")},
            };
            QStringList row;
            // Values are taken by column name, so the row follows the table's column order; a name
            // missing from the hash gives an empty string.
            for (const QString& c : columns)
                row << v.value(c);
            d.Records.append(row);
        }
        // Unlike the parcel rows, these lookup rows are filled by position and depend on the order
        // of the columns in RequiredColumns.
        if (name == QLatin1String("JU.DBF"))
            for (int i = 0; i < 100; ++i)
                d.Records.append({QStringLiteral("J%1").arg(i), QStringLiteral("ООО \"Фирма %1\"").arg(i),
                                  QStringLiteral("адрес"), QStringLiteral("22-33"),
                                  QString::number(10000000 + i)});
        if (name == QLatin1String("ST.DBF"))
            for (int i = 0; i < 50; ++i)
                d.Records.append({QStringLiteral("S%1").arg(i), QStringLiteral("ул. Улица %1").arg(i),
                                  QStringLiteral("P%1").arg(i % 5)});
        if (name == QLatin1String("PU.DBF"))
            for (int i = 0; i < 5; ++i)
                d.Records.append({QStringLiteral("P%1").arg(i), QStringLiteral("с. Село %1").arg(i),
                                  i % 2 ? QStringLiteral("0110100") : QString()});
        if (name == QLatin1String("DC.DBF"))
            d.Records.append({QStringLiteral("D1"), QStringLiteral("О передаче в собственность")});
        d.Write(QDir(attrib).filePath(name));
    }
    // Both passes get the same n squares at the same places; just the file names differ, 1.obj and
    // 1.bin against 2.obj and 2.bin.
    for (int pass = 1; pass <= 2; ++pass) {
        QByteArray objects, vertices;
        for (int i = 0; i < n; ++i) {
            // A grid of 100 squares to a row, 5000 apart with sides of 2000, so neighbours never
            // touch. For i = 250, x is 50010000 and y is 30250000.
            const qint32 x = 50000000 + 5000 * (i / 100), y = 30000000 + 5000 * (i % 100);
            // The record comes to 60 bytes: 34 zeros, five 4-byte numbers and 6 zeros.
            QByteArray record(34, '\0');
            put(record, y);
            put(record, x);
            put(record, y + 2000);
            put(record, x + 2000);
            // Index of the contour's first vertex, at 8 bytes a pair, so it must be taken before
            // the ring is appended. Five vertices and a marker pair make six places: contour 2
            // starts at 96 / 8 = 12.
            put(record, qint32(vertices.size() / 8));
            record.append(6, '\0');
            objects += record;
            const qint32 ring[5][2] = {{y, x}, {y + 2000, x}, {y + 2000, x + 2000}, {y, x + 2000}, {y, x}};
            for (const auto& p : ring) {
                put(vertices, p[0]);
                put(vertices, p[1]);
            }
            // The marker fills a whole pair, which keeps the next contour's offset a multiple of
            // 8.
            put(vertices, Misto::kMarker);
            put(vertices, Misto::kMarker);
        }
        for (const auto& [suffix, bytes] : {std::pair{".obj", &objects}, std::pair{".bin", &vertices}}) {
            QFile f(QDir(metr).filePath(QString::number(pass) + QString::fromLatin1(suffix)));
            if (!f.open(QIODevice::WriteOnly))
                throw VlmError(QStringLiteral("cannot write ") + f.fileName());
            f.write(*bytes);
        }
    }
}

int run(int scale) {
    QTemporaryDir dir;
    AppPaths::setWorkFolder(dir.path());
    const int counts[2] = {1000 / scale, 10000 / scale};
    double per[2] = {0, 0};
    GreedGauges gauges;
    for (int k = 0; k < 2; ++k) {
        const QString folder = dir.filePath(QStringLiteral("misto-%1").arg(counts[k]));
        // Half the records in each pass.
        makeFolder(folder, counts[k] / 2);
        // A new register for each size, so the larger import does not start on the rows of the
        // smaller. Folder, modules and settings are all ready before the clock starts.
        Bench::Modules r(dir.filePath(QStringLiteral("register-%1").arg(counts[k])));
        TDM9 dm9;
        Misto::Run run;
        run.Folder = folder;
        run.Fixed = {QStringLiteral("4810136900"), QStringLiteral("м. Город")};
        QElapsedTimer t;
        t.start();
        const Misto::Result result = Misto::Import(*r.dm1, *r.dm2, dm9, run, gauges);
        per[k] = seconds(t) / counts[k];
        // An import that skipped records would look fast, so a wrong count stops the run instead
        // of giving a figure.
        if (result.Parcels != counts[k] || result.Contours != counts[k])
            throw VlmError(QStringLiteral("stored %1 of %2").arg(result.Parcels).arg(counts[k]));
    }
    std::printf("Misto import: %.1f us per record at %d, %.1f us at %d, ratio %.2f (limit 1.5)\n",
                per[0] * 1e6, counts[0], per[1] * 1e6, counts[1], per[1] / per[0]);
    // The exit code carries the verdict: 40 us against 60 us still passes, as 60 is exactly 1.5
    // times 40.
    return per[1] <= 1.5 * per[0] ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runWithDivisor(argc, argv, run);
}
