// The polygons of an ArcView text stored into the register.
#include "common/GreedGauges.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/FindOrAdd.h"
#include "exchange/RingCheck.h"
#include "exchange/StoreSupport.h"
#include "exchange/gis/ArcViewPolygons.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/Transaction.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace ArcViewPolygons {
namespace {

// The parcel of a plan or soil polygon in the register's list.
bool locateParcel(Dataset* q, const QString& key) {
    // A key counts as a number when no character is 'A' or above, so digits and dots pass while a
    // Latin or Cyrillic letter makes it an address. An empty key is looked up as an address too.
    bool number = !key.isEmpty();
    for (const QChar c : key)
        number = number && c.unicode() < 'A';
    if (number) {
        bool ok = false;
        // The id is what stands before the first dot: "12.3" looks for ID_Object 12. A key such as
        // "12/3" fails the conversion and is not tried as an address.
        const int id = key.section(QLatin1Char('.'), 0, 0).toInt(&ok);
        return ok && q->locate(QStringLiteral("ID_Object"), id);
    }
    return q->locate(QStringLiteral("Address"), key, Dataset::LoCaseInsensitive);
}

// Whether a ring of the polygon crosses itself or encloses no area: a ring
// ends at the vertex that takes its first vertex's number.
bool faultyRing(const QVector<Vertex>& points) {
    // One list can hold several rings back to back: with the numbers 1 2 3 1 4 5 6 4 the first
    // ring is vertices 0 to 3 and the next starts at 4. An empty list has no ring and so no fault.
    qsizetype start = 0;
    while (start < points.size()) {
        qsizetype end = start + 1;
        while (end < points.size() && points[end].Number != points[start].Number)
            ++end;
        std::vector<RingCheck::Place> ring;
        // The closing vertex belongs to the ring. When no vertex repeats the first number, end
        // equals the size and the minimum keeps the loop inside the list.
        for (qsizetype i = start; i < std::min(end + 1, points.size()); ++i)
            ring.push_back({points[i].X, points[i].Y});
        if (RingCheck::Check(ring) != RingCheck::Fault::None)
            return true;
        start = end + 1;
    }
    return false;
}
} // namespace

// Writes the polygons in one transaction, so a stop keeps none of them. Holder, plan, soil and
// vertex rows get no parcel id here, so q must already stand on their parcel, through the post of
// a new one or through locateParcel.
Result Store(TDM1& dm1, DbConnection& connection, const QVector<Polygon>& polygons, Target target,
             GreedGauges& gauges) {
    if (!dm1.HasRight(AccessRights::EditGeometry))
        throw VlmError(u"Нет прав на изменение координат и контуров"_s);
    Result result;
    Dataset* q = dm1.QbObject;
    gauges.Show();
    gauges.SetMax(int(polygons.size()));
    StoreSupport::GaugesCloser closer{gauges};
    auto rows = [](const QVector<Vertex>& points) {
        QList<QVariantHash> out;
        for (const Vertex& v : points)
            out.append({{QStringLiteral("X"), v.X},
                        {QStringLiteral("Y"), v.Y},
                        {QStringLiteral("Number"), v.Number}});
        return out;
    };
    // Declared outside the try so that the handler can name the failing polygon; it is still 0
    // when the failure comes before the first one.
    int at = 0; // the polygon being stored, from 1
    StoreSupport::Waiting waiting(gauges);
    try {
        Transaction tx(connection);
        for (const Polygon& poly : polygons) {
            ++at;
            if (gauges.Stopped()) {
                result.Stopped = true;
                break;
            }
            if (target == Target::Parcels) {
                q->append();
                q->fieldByName(QStringLiteral("Address")).setAsString(poly.Address);
                // The register needs a cadastral number.
                q->fieldByName(QStringLiteral("IKN")).setAsString(poly.IKN.isEmpty() ? u"б/н"_s : poly.IKN);
                q->post();
                // A quotation mark in the name tells a firm from a person, and this one flag picks
                // the lookup, the owner type and the id field, which have to agree.
                const bool firm = poly.Name.contains(QLatin1Char('"'));
                const int party = firm ? FindOrAddFirm(dm1, {}, {}, poly.Name, {}, {})
                                       : FindOrAddPeople(dm1, {}, {}, poly.Name, {}, {}, {}, {});
                Dataset* holders = dm1.TbUser;
                holders->append();
                holders->fieldByName(QStringLiteral("ID_TypeOwner")).setValue(firm ? 4 : 1);
                if (party > 0)
                    holders->fieldByName(firm ? QStringLiteral("ID_Firm") : QStringLiteral("ID_People"))
                        .setValue(party);
                holders->post();
                if (!poly.Points.isEmpty())
                    dm1.AppendVertices(dm1.TbPoint, rows(poly.Points));
            } else {
                // A missing parcel does not end the import: the polygon is counted and skipped,
                // and the gauge still steps so that it can reach its maximum.
                if (!locateParcel(q, poly.Key)) {
                    ++result.NotFound;
                    gauges.Step();
                    continue;
                }
                const bool plan = target == Target::Plans;
                Dataset* ds = plan ? dm1.TbPlan : dm1.TbAgro;
                ds->append();
                ds->fieldByName(QStringLiteral("Name")).setAsString(poly.Name);
                if (!plan) {
                    // Kof and Agro must be set for a soil polygon before Store is called;
                    // ID_TypeLand may be absent.
                    ds->fieldByName(QStringLiteral("Kof")).setValue(*poly.Kof);
                    ds->fieldByName(QStringLiteral("Agro")).setValue(*poly.Agro);
                    if (poly.ID_TypeLand)
                        ds->fieldByName(QStringLiteral("ID_TypeLand")).setValue(*poly.ID_TypeLand);
                }
                ds->post();
                if (!poly.Points.isEmpty())
                    dm1.AppendVertices(plan ? dm1.TbPlanPoint : dm1.TbAgroPoint, rows(poly.Points));
            }
            // A faulty ring is reported but stored all the same, named by its cadastral number or
            // else by its line in the text.
            if (faultyRing(poly.Points))
                result.FaultyRings.append(poly.IKN.isEmpty() ? u"строка %1"_s.arg(poly.Line) : poly.IKN);
            ++result.Stored;
            gauges.Step();
        }
        if (result.Stopped) {
            tx.rollback();
            // The rollback undid the polygons already posted, so the count and the ring list must
            // not mention them.
            result.Stored = 0;
            result.FaultyRings.clear();
        } else {
            tx.commit();
        }
    } catch (const LockWaitStopped&) {
        // Giving up the wait for a lock ends like a stop on the gauges. The transaction object is
        // already destroyed when a handler runs, hence no rollback call.
        result.Stopped = true;
        result.Stored = 0;
        result.FaultyRings.clear();
    } catch (...) {
        for (Dataset* ds : {dm1.TbUser, dm1.TbPlan, dm1.TbAgro, q})
            StoreSupport::RereadAfterFailure([ds] { StoreSupport::Reread(ds); });
        StoreSupport::RethrowFailure(connection, QStringLiteral("Импорт полигонов ArcView"),
                                     QStringLiteral("запись полигона %1 из %2").arg(at).arg(polygons.size()));
    }
    // The datasets took rows that the database no longer has, so they are read again.
    if (result.Stopped)
        for (Dataset* ds : {dm1.TbUser, dm1.TbPlan, dm1.TbAgro, q})
            StoreSupport::Reread(ds);
    return result;
}

// Returns an empty text when each polygon found its parcel and there is no ring to report.
QString Summary(const Result& result) {
    QStringList lines;
    if (result.NotFound != 0)
        lines << u"Сохранено полигонов: %1. Не найдены в списке участки для полигонов: %2"_s
                     .arg(result.Stored)
                     .arg(result.NotFound);
    const QString rings = RingCheck::Summary(result.FaultyRings);
    if (!rings.isEmpty())
        lines << rings;
    return lines.join(QLatin1Char('\n'));
}

} // namespace ArcViewPolygons
