// The records of a shapefile stored as new parcels.
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "exchange/RingCheck.h"
#include "exchange/StoreSupport.h"
#include "exchange/gis/ShapeImport.h"
#include "geometry/GeometryDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/Transaction.h"

namespace ShapeImport {
namespace {
// An edit left open by a failed write is cancelled first, so that the refresh does not meet a
// half-filled row.
void reread(TDM1& dm1) {
    Dataset* q = dm1.QbObject;
    if (q->state() == Dataset::State::Edit || q->state() == Dataset::State::Insert)
        q->cancel();
    if (q->isActive())
        q->refresh();
}
} // namespace

Result Apply(TDM1& dm1, DbConnection& connection, const Contents& contents, GreedGauges& gauges) {
    Result result;
    result.NullRecords = contents.NullRecords;
    const Geometry::Db::RecalcSettings settings = Geometry::Db::RecalcSettingsFromSettings();
    Dataset* q = dm1.QbObject;
    gauges.Show();
    gauges.SetMax(int(contents.Records.size()));
    // Closes the gauges on every way out, exceptions included. Locals are destroyed in reverse
    // order, so the waiting object, which uses the gauges, goes before they close.
    struct Closer {
        GreedGauges& g;
        ~Closer() { g.Close(); }
    } closer{gauges};
    StoreSupport::Waiting waiting(gauges);
    try {
        Transaction tx(connection);
        for (const Record& r : contents.Records) {
            if (gauges.Stopped()) {
                result.Stopped = true;
                break;
            }
            // Checking only collects names and never prevents storing. The break lists a parcel
            // once, however many of its rings are faulty. Places are given northing first, as the
            // vertices are stored.
            for (const auto& part : r.Parts) {
                std::vector<RingCheck::Place> places;
                places.reserve(size_t(part.size()));
                for (const MapTypes::TMapPoint& p : part)
                    places.push_back({p.Y, p.X});
                if (RingCheck::Check(places) != RingCheck::Fault::None) {
                    result.FaultyRings.append(r.IKN.trimmed().isEmpty()
                                                  ? QStringLiteral("б/н «%1»").arg(r.Address)
                                                  : r.IKN.trimmed());
                    break;
                }
            }
            q->append();
            q->fieldByName(QStringLiteral("Address")).setAsString(r.Address);
            // The register needs a cadastral number: a record without one is "б/н".
            q->fieldByName(QStringLiteral("IKN"))
                .setAsString(r.IKN.trimmed().isEmpty() ? QStringLiteral("б/н") : r.IKN);
            q->post();
            // The key is read after the post, from the row just written, and is what ties the
            // contour calculation to this parcel.
            const int id = q->fieldByName(QStringLiteral("ID_Object")).AsInteger();
            // The walk lives outside the callback, so a further call goes on where the last chunk
            // ended. With a limit of 1000, a record of 2500 vertices would fill chunks of 1000,
            // 1000 and 500.
            VertexWalk walk(r, settings.Precision);
            dm1.AppendVertexRun(dm1.TbPoint, 0, [&](std::vector<TDM1::VertexValues>& chunk) {
                Vertex v;
                while (chunk.size() < size_t(dm1.VertexChunkRows) && walk.Next(v)) {
                    TDM1::VertexValues row;
                    row.X = v.X;
                    row.Y = v.Y;
                    row.Number = v.Number;
                    chunk.push_back(row);
                }
            });
            // Has to follow the vertices: it is given only the parcel's key and the connection, so
            // it depends on what is already stored.
            Geometry::Db::RecalcContours(connection, id, settings);
            ++result.Parcels;
            gauges.Step();
        }
        // Parcels and faulty rings were counted while writing, so a rollback has to clear them
        // too, or the summary would report parcels that do not exist. The count of null records
        // stays, as it comes from reading.
        if (result.Stopped) {
            tx.rollback();
            result.Parcels = 0;
            result.FaultyRings.clear();
        } else {
            tx.commit();
        }
    } catch (const LockWaitStopped&) {
        result.Stopped = true;
        result.Parcels = 0;
        result.FaultyRings.clear();
    } catch (...) {
        // The data module is reread before the error goes on, since the lines after the try block
        // are not reached then. The message counts from one: a failure after two finished parcels
        // names the third.
        StoreSupport::RereadAfterFailure([&dm1] { reread(dm1); });
        StoreSupport::RethrowFailure(
            connection,
            contents.File.isEmpty() ? QStringLiteral("Импорт шейп-файла")
                                    : QStringLiteral("Импорт файла %1").arg(contents.File),
            QStringLiteral("запись участка %1 из %2").arg(result.Parcels + 1).arg(contents.Records.size()));
    }
    reread(dm1);
    // The contour and point tables are refreshed after the parcels, and only if they exist and are
    // open.
    for (Dataset* ds : {dm1.TbPolygon, dm1.TbPoint})
        if (ds && ds->isActive())
            ds->refresh();
    return result;
}

// The number of parcels is mentioned only together with skipped records: 12 made and 2 skipped
// give a line, 12 made and none skipped give nothing unless rings are faulty.
QString Summary(const Result& result) {
    QStringList lines;
    if (result.NullRecords != 0)
        lines << QStringLiteral("Создано участков: %1. Пропущено записей без фигуры: %2")
                     .arg(result.Parcels)
                     .arg(result.NullRecords);
    const QString rings = RingCheck::Summary(result.FaultyRings);
    if (!rings.isEmpty())
        lines << rings;
    return lines.join(QLatin1Char('\n'));
}
} // namespace ShapeImport
