// Map documents: renumbering the "ID" of a layer's attribute table when the
// document is saved, and the coordinate sheet of the selected objects. Both
// walk their rows once, so 100,000 rows may cost at most 1.5 times per row
// what 1,000 rows cost. Exits with 1 when either is missed.
#include "map/document/MapDocument.h"
#include "map/document/MapDocumentFile.h"
#include "map/plotvue/CoordinateSheet.h"
#include "platform/report/ReportDataSource.h"
#include "platform/system/DbaseTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr double Limit = 1.5;

// The best of a few runs, in nanoseconds per row.
template <typename Prepare, typename Run> double perRow(int rows, int runs, Prepare prepare, Run run) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, double(t.nsecsElapsed()) / rows);
    }
    return best;
}

// A table of `rows` records whose "ID" is 5 everywhere.
void writeTable(const QString& path, int rows) {
    DbaseTable t;
    t.Fields = {{QStringLiteral("ID"), 10, 'C', 0}, {QStringLiteral("NAME"), 20, 'C', 0}};
    t.Records.reserve(rows);
    for (int i = 0; i < rows; ++i)
        t.Records.append({QStringLiteral("5"), QStringLiteral("Ділянка %1").arg(i)});
    t.Write(path);
}

double renumber(const QString& folder, int rows, int runs) {
    MapDocument doc;
    doc.LayerFolder = folder;
    MapTypes::TMapLayer l;
    l.FileName = QStringLiteral("layer.Shp");
    l.Edited = true;
    doc.View.Project.Layers.append(l);
    const QString table = QDir(folder).filePath(QStringLiteral("layer.dbf"));
    return perRow(
        rows, runs, [&] { writeTable(table, rows); },
        [&] {
            if (!MapDocumentFile::RenumberLayerIds(doc, 0))
                std::fprintf(stderr, "the table was not renumbered\n"), std::exit(1);
        });
}

double sheet(int vertices, int runs) {
    CoordinateSheet::Part part;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2 * M_PI * i / vertices;
        part.append({5000 + 100 * std::cos(a), 7000 + 100 * std::sin(a), 0, 0});
    }
    part.append(part.first());
    std::shared_ptr<ReportDataSource> source;
    return perRow(
        vertices, runs, [&] { source.reset(); },
        [&] {
            CoordinateSheet::Sheet s;
            CoordinateSheet::AddShape(s, {part});
            source = CoordinateSheet::DataSource(std::move(s));
            // Every row read as the template reads it.
            double sum = 0;
            for (source->first(); !source->eof(); source->next())
                sum += source->fieldValue(QStringLiteral("Len")).toDouble();
            if (source->recordCount() != vertices + 1 || !(sum > 0))
                std::exit(1);
        });
}

bool report(const char* what, double small, double large) {
    const double ratio = large / small;
    std::printf("%-28s 1,000: %8.1f ns/row   100,000: %8.1f ns/row   ratio %.2f (limit %.1f)\n", what, small,
                large, ratio, Limit);
    return ratio <= Limit;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bool ok = report("renumbering \"ID\"", renumber(dir.path(), 1000, 20), renumber(dir.path(), 100000, 3));
    ok = report("coordinate sheet", sheet(1000, 50), sheet(100000, 10)) && ok;
    return ok ? 0 : 1;
}
