/*
 * Brings an object's area to a wanted value by repeated small moves. Correct works on the model
 * alone: each pass shifts two vertices by one common step, has the caller's callback refresh the
 * area, and sizes the next step by what the first pass changed. CorrectDocument runs it with the
 * document's own recalculation, then for a stored parcel contour writes both vertices through
 * StoreMovedVertices and recalculates the contours in one transaction. The model therefore changes
 * before the rows do, and the undo snapshot is taken only after the commit.
 */
#include "drawing/AreaCorrection.h"

#include "common/VlmFunctionsGeodesy.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingSql.h"
#include "geometry/GeometryDb.h"
#include "geometry/GeometryDbSql.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/Transaction.h"

#include <cmath>

using namespace VlmTypes;

namespace AreaCorrection {

namespace {
// Moves a vertex by Step against direction A (A + 180), keeping its height.
void slide(TArrPoint& p, double a, double step) {
    TCalcPoint r;
    VlmFunctions::PolarPoint(r, p.X, p.Y, p.H, a, 180, step);
    p.X = r.X;
    p.Y = r.Y;
}

// Keeps points that share a place together, such as a closing point that repeats the first one;
// otherwise the ring would come open. The comparison is exact because such points hold equal
// values.
void follow(QVector<TArrPoint>& points, double oldX, double oldY, const TArrPoint& moved) {
    for (TArrPoint& q : points)
        if (q.X == oldX && q.Y == oldY) {
            q.X = moved.X;
            q.Y = moved.Y;
        }
}
} // namespace

Outcome Correct(TArrObjects& Model, int Obj, int V0, int V1, double Target, double ParcelArea,
                const std::function<void(int)>& Recalc) {
    Outcome out;
    if (Obj < 0 || Obj >= Model.Items.size())
        return out;
    const int points = int(Model.Items[Obj].Points.size());
    if (V0 < 0 || V0 >= points || V1 < 0 || V1 >= points)
        return out;
    const uint8_t kind = Model.Items[Obj].LayerKind;
    // Fixed for the whole correction: the direction of the side arriving at
    // V0 continued beyond it, and the direction of the side leaving V1.
    const TArrPoint& p0 = Model.Items[Obj].Points[V0];
    // Read before the first move, because Recalc brings the directions up to date in each pass and
    // the vertices would otherwise drift off their lines.
    const double a0 = p0.DCut + p0.CutIn;
    const double a1 = Model.Items[Obj].Points[V1].DCut;
    // An early stop puts the object back as it was: nothing not finite stays.
    const TArrPoly original = Model.Items[Obj];
    // Finished is still false in what this returns, and Passes tells how many passes were
    // completed before the stop.
    auto stop = [&] {
        Model.Items[Obj] = original;
        return out;
    };
    double total = ParcelArea;
    double slope = 0;
    int pass = 1;
    // Passes run from 1 to 49. If ParcelArea already equals Target, none runs and the result is
    // finished with 0 passes. Finished is also set when the limit ends the loop, so it does not
    // prove that the target was met; compare Total for that.
    while (pass < PassLimit + 1 && Target != total) {
        double next = 0;
        for (int i = 0; i < Model.Items.size(); ++i) {
            if (Model.Items[i].LayerKind != kind)
                continue;
            if (i == Obj) {
                TArrPoly& o = Model.Items[i];
                // Example: target 1000, start 980, so the first step is +10. If the area becomes
                // 1030, slope is 980 - 1030 = -50, and the second step is |10 / -50| * (1000 -
                // 1030) = -6.
                const double step = pass == 1 ? (Target - total > 0 ? 10.0 : -10.0)
                                              : std::fabs(10 / slope) * (Target - o.Area);
                if (!std::isfinite(step))
                    return stop();
                TArrPoint& v0 = o.Points[V0];
                const double old0X = v0.X, old0Y = v0.Y;
                slide(v0, a0, step);
                TArrPoint& v1 = o.Points[V1];
                const double old1X = v1.X, old1Y = v1.Y;
                slide(v1, a1, step);
                // Taken by value, because follow rewrites the very points it walks over.
                const TArrPoint moved0 = o.Points[V0];
                const TArrPoint moved1 = o.Points[V1];
                follow(o.Points, old0X, old0Y, moved0);
                follow(o.Points, old1X, old1Y, moved1);
                if (!std::isfinite(moved0.X) || !std::isfinite(moved0.Y) || !std::isfinite(moved1.X) ||
                    !std::isfinite(moved1.Y))
                    return stop();
                const double before = o.Area;
                Recalc(i);
                // A pass running away from the target (the steps grow when
                // moving the vertices shrinks the area) stops before its
                // values overflow.
                if (!std::isfinite(Model.Items[i].Area))
                    return stop();
                if (pass == 1) {
                    // A slope of 0 would make the next pass divide by zero, so a first pass
                    // without effect ends the correction.
                    slope = before - Model.Items[i].Area;
                    if (slope == 0 || !std::isfinite(slope))
                        return stop();
                }
            }
            // Other objects of the same layer kind are not moved but still add their area to the
            // total compared with Target.
            next += Model.Items[i].Area;
        }
        total = next;
        out.Passes = pass;
        ++pass;
    }
    out.Finished = true;
    out.Slope = slope;
    out.Total = total;
    return out;
}

int StoreMovedVertices(DbConnection& Connection, int ID_Polygon, const std::vector<MovedVertex>& Moved,
                       const Precision::PrecisionSettings& Settings) {
    namespace Sql = Geometry::Db::Sql;
    DrawingSql sql(Connection);
    auto rounded = [&Settings](double v) {
        return Precision::RoundByPrecision(v, Precision::Coordinates, 0, Settings);
    };
    int written = 0;
    for (const MovedVertex& m : Moved) {
        // Read anew for each vertex, so a later one sees what an earlier one has written. A point
        // that is not in this contour is passed over.
        auto& found =
            sql.run(QStringLiteral("SELECT {X}, {Y} FROM {Point} WHERE {ID_Point} = ? AND {ID_Polygon} = ?"),
                    {m.ID_Point, ID_Polygon});
        if (!found.next())
            continue;
        const double oldX = found.number(0);
        const double oldY = found.number(1);
        // The rows of the contour that lay on the old coordinates, the row
        // itself first.
        std::vector<int> rows{m.ID_Point};
        auto& all = sql.run(QStringLiteral("SELECT {ID_Point}, {X}, {Y} FROM {Point} WHERE {ID_Polygon} = ?"),
                            {ID_Polygon});
        while (all.next()) {
            const int id = all.value(0).toInt();
            // Both sides of the comparison come from the same table, so exact equality finds the
            // rows on the same place.
            if (id != m.ID_Point && all.number(1) == oldX && all.number(2) == oldY)
                rows.push_back(id);
        }
        // Rounded once for all rows, so that points sharing a place still hold identical values
        // afterwards. Moving the first point of a closed contour writes two rows, itself and its
        // closing twin.
        const QVariant x = Sql::number(rounded(m.X), "Point", "X");
        const QVariant y = Sql::number(rounded(m.Y), "Point", "Y");
        for (int id : rows) {
            sql.run(QStringLiteral("UPDATE {Point} SET {X} = ?, {Y} = ? WHERE {ID_Point} = ?"), {x, y, id});
            ++written;
        }
    }
    return written;
}

Outcome CorrectDocument(DrawingDocument& Doc, int Obj, int V0, int V1, double Target, double ParcelArea) {
    const Outcome out =
        Correct(Doc.Model, Obj, V0, V1, Target, ParcelArea, [&Doc](int i) { Doc.RecalcObject(i); });
    if (!out.Finished)
        return out;
    const TArrPoly& o = Doc.Model.Items[Obj];
    if (o.LayerKind != LayerParcel || o.ID_Polygon == 0)
        return out;
    if (!Doc.PointsRight()) {
        Prompt::error(QStringLiteral("Нет прав на изменение координат и контуров"));
        return out;
    }
    DbConnection& c = Doc.Db();
    const int idObject = Doc.Rows().ID_Object;
    DrawingSql sql(c);
    Transaction transaction(c);
    // Confirms that the contour belongs to the current object before anything is written; if not,
    // the transaction ends without a commit.
    auto& contour = sql.run(
        QStringLiteral("SELECT {ID_Polygon} FROM {Polygon} WHERE {ID_Polygon} = ? AND {ID_Object} = ?"),
        {o.ID_Polygon, idObject});
    if (!contour.next())
        return out;
    const Geometry::Db::RecalcSettings settings = Geometry::Db::RecalcSettingsFromSettings();
    const TArrPoint& v0 = o.Points[V0];
    const TArrPoint& v1 = o.Points[V1];
    // The vertices go in before RecalcContours, which has to work from the new coordinates, and
    // both use the same settings.
    StoreMovedVertices(c, o.ID_Polygon, {{v0.ID, v0.X, v0.Y}, {v1.ID, v1.X, v1.Y}}, settings.Precision);
    Geometry::Db::RecalcContours(c, idObject, settings);
    transaction.commit();
    Doc.PushUndoSnapshot();
    return out;
}

} // namespace AreaCorrection
