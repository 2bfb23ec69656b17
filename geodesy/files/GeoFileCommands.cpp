/*
 * Writes the current project out as exchange, point or measurement files, imports parsed files
 * back into it, and adds single parcel points. The writers check the export right and the project
 * first, then post pending grid edits, and only then query, because the rows come from SQL and not
 * from the grids. The whole content is composed in memory before the target is opened, so a failed
 * query or composition leaves an existing file as it was. Import hands its operations to an
 * Applier and refreshes the calculation window however the run ends. Failures travel as VlmError.
 */
#include "geodesy/files/GeoFileCommands.h"

#include "common/GreedGauges.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data3.h"
#include "data/MergeBaseHost.h"
#include "geodesy/files/EquFile.h"
#include "geodesy/files/PrismFiles.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"

#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>

namespace GeoFileCommands {

LaterLink<void(const QStringList&)> AddImportLines("ImportWindowLines");

namespace {
// Queries use the geodetic dataset's own connection when it has one, and the current connection
// otherwise. TGeodetic itself must exist, as it is dereferenced unchecked.
DbConnection& connectionOf(TDM3& dm) {
    return dm.TGeodetic->connection() ? *dm.TGeodetic->connection() : DbConnection::current();
}

// Key 0 stands for no project and raises an error here, so callers can bind the result to a query
// without testing it.
int projectOf(TDM3& dm) {
    const int project = dm.ProjectKey();
    if (project == 0)
        throw VlmError(QStringLiteral("Не выбран проект"));
    return project;
}

// Rows typed into the grids reach the database before a file is written.
void postGrids(TDM3& dm) {
    for (Dataset* ds : {dm.TGeoStation, dm.TGeoProj, dm.TGeoPoint, dm.TGeoHeight})
        if (ds && ds->isActive()) {
            // The pending edit has to be finished before the refresh rereads the rows. Null or
            // closed datasets are passed over.
            ds->checkBrowseMode();
            ds->refresh();
        }
}

// Ties the progress window to a scope: it closes on normal return and also when composing or
// saving throws. A null gauge turns every call into a no-op.
struct Gauge {
    GreedGauges* g;
    Gauge(GreedGauges* gauges, int max) : g(gauges) {
        if (g) {
            g->Show();
            g->SetMax(max);
        }
    }
    void step() const {
        if (g)
            g->Step();
    }
    ~Gauge() {
        if (g) {
            g->SetProgress(0);
            g->Close();
        }
    }
};

void writeRows(TDM3& dm, const QString& path, GreedGauges* gauges, bool points) {
    RequireExportRight();
    const int project = projectOf(dm);
    postGrids(dm);
    const QVector<PrismFiles::Row> rows = PrismFiles::ProjectRows(connectionOf(dm), project);
    Gauge gauge(gauges, int(rows.size()));
    const auto step = [&gauge] { gauge.step(); };
    SaveWhole(path, points ? PrismFiles::ComposePts(rows, PrecisionFromSettings(), step)
                           : PrismFiles::ComposeIcs(rows, step));
}
} // namespace

void RequireExportRight() {
    if (!DM1 || !DM1->HasRight(AccessRights::ExportMenu))
        throw VlmError(QStringLiteral("Нет прав на экспорт данных"));
}

void RequireImportRight() {
    if (!DM1 || !DM1->HasRight(AccessRights::ImportMenu))
        throw VlmError(QStringLiteral("Нет прав на импорт"));
}

void SaveWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). A short write
    // stops the chain before that, so the old file survives.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VlmError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, file.errorString()));
}

QByteArray ReadWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(path, file.errorString()));
    return file.readAll();
}

void WriteEqu(TDM3& dm, const QString& path, GreedGauges* gauges) {
    RequireExportRight();
    const int project = projectOf(dm);
    postGrids(dm);
    DbConnection& c = connectionOf(dm);
    Gauge gauge(gauges, EquFile::RowCount(c, project));
    SaveWhole(path, EquFile::Compose(c, project, [&gauge] { gauge.step(); }));
}

void WritePts(TDM3& dm, const QString& path, GreedGauges* gauges) {
    writeRows(dm, path, gauges, true);
}

void WriteIcs(TDM3& dm, const QString& path, GreedGauges* gauges) {
    writeRows(dm, path, gauges, false);
}

QStringList ImportWindowLines(TDM3& dm) {
    const int project = projectOf(dm);
    postGrids(dm);
    return PrismFiles::ImportWindowLines(PrismFiles::ProjectRows(connectionOf(dm), project),
                                         PrecisionFromSettings());
}

bool Import(TDM3& dm, CalcGeodeticData& calc, const GeoFileRows::Parsed& parsed, GreedGauges* gauges) {
    RequireImportRight();
    if (!parsed.error.isEmpty())
        throw VlmError(parsed.error);
    GeoFileRows::Applier applier(dm, calc);
    bool done = false;
    // Declared after the applier, so it is destroyed first, on return as well as on a throw from
    // Run or from the notice. Its destructor swallows VlmError because an exception leaving a
    // destructor would end the program.
    struct Refresh {
        CalcGeodeticData& c;
        ~Refresh() {
            // The tabs, filters and scheme follow the rows, also after a failure.
            try {
                if (c.RefillTabs)
                    c.RefillTabs();
                else
                    c.FillAllTabs();
                if (c.RedrawScheme)
                    c.RedrawScheme();
            } catch (const VlmError&) {
            }
        }
    } refresh{calc};
    done = applier.Run(parsed, gauges);
    // By now Run has succeeded, so this throw only carries the message and the imported rows stay.
    // After a stop the notice is not raised.
    if (done && !parsed.notice.isEmpty())
        throw VlmError(parsed.notice);
    return done;
}

int CurrentPicketGroup(TDM3& dm) {
    Dataset* ds = dm.TGeoPoint;
    if (ds && ds->filtered() && !ds->filter().isEmpty())
        return Data3::MoveOfFilter(ds->filter());
    return 0;
}

TotalStation::Start TotalStationStart(TDM3& dm) {
    TotalStation::Start start;
    const int project = dm.ProjectKey();
    if (project == 0)
        return start;
    DbConnection& c = connectionOf(dm);
    // Max over no rows yields NULL, which toInt turns into 0, so a project without picket groups
    // starts from 0.
    start.LastPicketGroup =
        SqlRun::firstRow(c,
                         QStringLiteral("Select Max(Number) From Geomove Where ID_Geodetic = ? And Type = 1"),
                         {project})
            .value(0)
            .toInt();
    QSqlQuery q = SqlRun::exec(
        c, QStringLiteral("Select NPoint From Geoproject Where ID_Geodetic = ? Order By Move, SortNumber"),
        {project});
    // Each pass overwrites the name, leaving the last station of the highest Move.
    while (q.next()) {
        start.HasStations = true;
        start.LastStation = q.value(0).toString();
    }
    return start;
}

void AddParcelPoint(TDM3& dm, int page, const QString& name, double number, double x, double y, double z) {
    Dataset* ds = page == CalcGeodeticData::PageFixed       ? dm.TGeoStation
                  : page == CalcGeodeticData::PageTraverses ? dm.TGeoProj
                                                            : nullptr;
    if (!ds || dm.ProjectKey() == 0)
        return;
    ds->append();
    const QString trimmed = name.trimmed();
    // Number 12 with a blank name becomes "12", and 12.5 becomes "12.5".
    ds->fieldByName(QStringLiteral("NPoint"))
        .setAsString(trimmed.isEmpty() ? QString::number(number, 'g', 15) : trimmed);
    ds->fieldByName(QStringLiteral("X")).setAsFloat(x);
    ds->fieldByName(QStringLiteral("Y")).setAsFloat(y);
    ds->fieldByName(QStringLiteral("Z")).setAsFloat(z);
    ds->post();
}

} // namespace GeoFileCommands
