// The ART text built from the register and stored into it.
#include "common/GreedGauges.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/VectorLetters.h"
#include "exchange/StoreSupport.h"
#include "exchange/points/PointConversions.h"
#include "exchange/surveys/Art.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace Art {
namespace {

using Closer = StoreSupport::GaugesCloser;
} // namespace

// Goes through the keys in order and gives each parcel it gathers to ParcelLines. A key without a
// row in {Object} adds no lines but still moves the gauge. nullopt means the run was stopped; a
// list, even an empty one, means it reached the end.
std::optional<QStringList> Build(DbConnection& connection, const QList<int>& keys, Variant variant,
                                 GreedGauges& gauges) {
    SqlStatements sql(connection);
    SqlStatement& holder = sql.prepare(QStringLiteral(
        "Select {NameUser} From {UserRec} Where {ID_Object} = ? Order By {DateFirst}, {ID_User}"));
    // The loop below starts a contour when {ID_Polygon} changes, so the rows of one polygon must
    // stay together, with {SortNumber} giving the order of its vertices. The inner join leaves out
    // a polygon that has no points.
    SqlStatement& points = sql.prepare(QStringLiteral(
        "Select G.{ID_Polygon}, P.{ID_Point}, P.{Number}, P.{X}, P.{Y}, P.{LenLine} From {Polygon} G "
        "Join {Point} P On P.{ID_Polygon} = G.{ID_Polygon} Where G.{ID_Object} = ? "
        "Order By G.{ID_Layer}, G.{Number}, G.{ID_Polygon}, P.{SortNumber}, P.{ID_Point}"));
    SqlStatement& vectors = sql.prepare(QStringLiteral(
        "Select V.{ID_Point}, V.{Litera}, V.{Gradus}, V.{Opismej}, V.{OpisDel}, V.{OpisAdr} From {Vector} V "
        "Join {Point} P On P.{ID_Point} = V.{ID_Point} Join {Polygon} G On G.{ID_Polygon} = P.{ID_Polygon} "
        "Where G.{ID_Object} = ? Order By V.{ID_Point}, V.{Litera}, V.{ID_Vector}"));
    SqlStatement& exists =
        sql.prepare(QStringLiteral("Select {ID_Object} From {Object} Where {ID_Object} = ?"));
    const bool described = variant == Variant::Descriptions;
    QStringList out;
    gauges.Show();
    gauges.SetMax(int(keys.size()));
    Closer closer{gauges};
    for (int id : keys) {
        if (gauges.Stopped())
            return std::nullopt;
        exists.bind(0, id).exec();
        if (!exists.next()) {
            gauges.Step();
            continue;
        }
        Parcel p;
        QHash<int, QVector<Vector>> byPoint;
        if (described) {
            holder.bind(0, id).exec();
            // Of several holders only the first row counts, by {DateFirst} and then {ID_User}; a
            // parcel without one keeps the default Holder.
            if (holder.next())
                p.Holder = holder.value(0).toString();
            // One query brings the vectors of the whole parcel, grouped here by point. This has to
            // be finished before the vertices are read, because each vertex takes its list from
            // byPoint.
            vectors.bind(0, id).exec();
            while (vectors.next())
                byPoint[vectors.value(0).toInt()].append(
                    {vectors.value(1).toString(), vectors.number(2), vectors.value(3).toString(),
                     vectors.value(4).toString(), vectors.value(5).toString()});
        }
        points.bind(0, id).exec();
        int polygon = 0;
        while (points.next()) {
            // The isEmpty test opens the first contour whatever its id is, so the starting 0 in
            // polygon is never compared with a real id. With polygon ids 12, 12, 15 the rows give
            // two contours, of two vertices and of one.
            if (p.Contours.isEmpty() || points.value(0).toInt() != polygon)
                p.Contours.append(QVector<Vertex>());
            polygon = points.value(0).toInt();
            Vertex v;
            v.Number = points.number(2);
            v.X = points.number(3);
            v.Y = points.number(4);
            v.LenLine = points.optionalNumber(5);
            // Gives an empty list for a point without vectors, and for every point when only
            // coordinates are wanted, as byPoint is not filled then.
            v.Vectors = byPoint.value(points.value(1).toInt());
            p.Contours.last().append(v);
        }
        out << ParcelLines(p, variant);
        gauges.Step();
    }
    // The check at the top of the loop does not see a stop that comes during the last parcel; this
    // one does, so a stopped run does not return its lines.
    if (gauges.Stopped())
        return std::nullopt;
    return out;
}

void Save(const QString& path, const QStringList& lines) {
    PointConversions::SaveLines(path, lines);
}

// Writes all records in one transaction: a stop or an error leaves none of them in the register,
// and Parcels is then not reported as a partial count. The right is checked before anything is
// touched.
ImportResult Store(TDM1& dm1, DbConnection& connection, const QVector<Record>& records, GreedGauges& gauges) {
    if (!dm1.HasRight(AccessRights::EditGeometry))
        throw VlmError(u"Нет прав на изменение координат и контуров"_s);
    ImportResult result;
    Dataset* q = dm1.QbObject;
    gauges.Show();
    gauges.SetMax(int(records.size()));
    Closer closer{gauges};
    auto reread = [q] { StoreSupport::Reread(q); };
    SqlStatements sql(connection);
    StoreSupport::Waiting waiting(gauges);
    try {
        Transaction tx(connection);
        SqlStatement& segment = sql.prepare(
            QStringLiteral("Insert Into {Vector} ({ID_Point}, {Litera}, {Vector}, {Gradus}, {Opismej}, "
                           "{OpisDel}) Values (?, ?, ?, ?, ?, ?)"));
        SqlStatement& pointLetter =
            sql.prepare(QStringLiteral("Update {Point} Set {Litera} = ? Where {ID_Point} = ?"));
        for (const Record& r : records) {
            // Looked at between parcels, so a parcel already begun is written to its end before
            // the stop takes effect.
            if (gauges.Stopped()) {
                result.Stopped = true;
                break;
            }
            q->append();
            q->fieldByName(QStringLiteral("Address")).setAsString(r.Address);
            // The register needs a cadastral number.
            q->fieldByName(QStringLiteral("IKN")).setAsString(u"б/н"_s);
            q->post();
            // Contour by contour: the first is made with its first vertex,
            // each later one before its vertices.
            QVector<qsizetype> starts{0};
            starts << r.ContourStarts;
            starts << r.Points.size();
            for (qsizetype c = 0; c + 1 < starts.size(); ++c) {
                QList<QVariantHash> rows;
                for (qsizetype i = starts[c]; i < starts[c + 1]; ++i) {
                    const Point& p = r.Points[i];
                    rows.append({{QStringLiteral("X"), p.X},
                                 {QStringLiteral("Y"), p.Y},
                                 {QStringLiteral("Number"), p.Number}});
                }
                // Two equal bounds give an empty contour, and a parcel without points has just
                // that one; no polygon is made for it.
                if (rows.isEmpty())
                    continue;
                TDM1::VertexPlace place;
                if (c > 0) {
                    Dataset* contours = dm1.TbPolygon;
                    if (!contours->isActive())
                        contours->open();
                    contours->append();
                    contours->fieldByName(QStringLiteral("Area")).setValue(0.0);
                    // Fills in a layer where the new row has none and leaves one it already has.
                    if (contours->fieldByName(QStringLiteral("ID_Layer")).Value().isNull())
                        contours->fieldByName(QStringLiteral("ID_Layer")).setAsInteger(1);
                    contours->post();
                    // Read after post, when the new polygon's row is stored; the vertices are
                    // attached to it by this key.
                    place.Parent = contours->fieldByName(QStringLiteral("ID_Polygon")).Value();
                }
                const QVariantList ids = dm1.AppendVertices(dm1.TbPoint, rows, place);
                // ids follow the order of rows, so ids[i] is the key of r.Points[starts[c] + i].
                // For contour 1 in the example above, ids[0] belongs to point 4.
                for (qsizetype i = 0; i < ids.size(); ++i)
                    for (const Segment& s : r.Points[starts[c] + i].Segments) {
                        // The texts are cut to 5, 150 and 50 characters before they are bound.
                        // {Vector} gets 4 when the segment has an angle and a null integer when it
                        // has none.
                        segment.bind(0, ids[i])
                            .bind(1, s.Litera.left(5))
                            .bind(2, s.Gradus ? QVariant(4) : QVariant(QMetaType::fromType<int>()))
                            // A segment without an angle takes the usual 180.
                            .bind(3, s.Gradus.value_or(180))
                            .bind(4, s.Opismej.left(150))
                            .bind(5, s.OpisDel.left(50))
                            .exec();
                        // Asked after the insert and with the same cut letter that was stored. The
                        // point's own {Litera} is changed only when a letter comes back.
                        if (const auto letter =
                                VectorLetters::PointLetterAfterWrite(connection, ids[i], s.Litera.left(5)))
                            pointLetter.bind(0, *letter).bind(1, ids[i]).exec();
                    }
            }
            ++result.Parcels;
            gauges.Step();
        }
        if (result.Stopped) {
            tx.rollback();
            result.Parcels = 0;
        } else {
            tx.commit();
        }
    } catch (const LockWaitStopped&) {
        // A stop while waiting for a lock ends like a stop between parcels, without an error. The
        // transaction lives inside the try block, so it is already destroyed here.
        result.Stopped = true;
        result.Parcels = 0;
    } catch (...) {
        StoreSupport::RereadAfterFailure(reread);
        // Parcels counts the finished ones, so the one being written is the next: after 3 of 10
        // the text names parcel 4 of 10.
        StoreSupport::RethrowFailure(
            connection, QStringLiteral("Импорт ART"),
            QStringLiteral("запись участка %1 из %2").arg(result.Parcels + 1).arg(records.size()));
    }
    // The rows appended to the register's dataset were taken back, so it is read again.
    if (result.Stopped)
        reread();
    // Segments and point letters went in through SQL, past these datasets, so the open ones must
    // be refreshed to show them.
    for (Dataset* ds : {dm1.TbPoint, dm1.TbVector})
        if (ds && ds->isActive())
            ds->refresh();
    return result;
}

} // namespace Art
