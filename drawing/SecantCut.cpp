// The cuts of the drawing editor: the split of the parcel or of a selected
// object by a line, the strip cut along the boundary and the storing of a
// part as a new parcel or as plan and soil-group contours.
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsPoints.h"
#include "common/VlmFunctionsText.h"
#include "drawing/DrawingEditRows.h"
#include "drawing/DrawingLinks.h"
#include "drawing/PolygonCommands.h"
#include "geometry/GeometryDb.h"
#include "geometry/SegmentTools.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/LockWait.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/Transaction.h"

#include <QSqlRecord>

#include <cmath>

using namespace VlmTypes;
using namespace PolygonOperations;

namespace {
// A point read back from a part memo. Its coordinates are named by position because their meaning
// depends on the source of the split: northing first for database rows, easting first for model
// vertices.
struct MemoPoint {
    double First = 0;
    double Second = 0;
    double H = 0;
};

// Each memo line yields one point in the same order, so an index here is also the index of the
// line.
std::vector<MemoPoint> memoPoints(const QStringList& memo) {
    std::vector<MemoPoint> out;
    for (const QString& line : memo) {
        TMapPoint p;
        VlmFunctions::ParsePointLine(line, p);
        out.push_back({p.X, p.Y, p.H});
    }
    return out;
}

// Numbers of the points of one or more rings: 1, 2, 3 ...; a later point on
// its ring's first point takes that point's number and ends the ring.
std::vector<double> ringNumbers(const std::vector<MemoPoint>& points, bool northingFirst) {
    std::vector<double> numbers;
    size_t first = 0;
    bool open = false;
    for (size_t i = 0; i < points.size(); ++i) {
        const MemoPoint& p = points[i];
        if (!open) {
            first = i;
            open = true;
            numbers.push_back(double(i + 1));
            continue;
        }
        // The comparison is exact: a point that differs from the ring's first in the last digit
        // does not close the ring.
        const MemoPoint& f = points[first];
        const bool closes = northingFirst ? (p.First == f.First && p.Second == f.Second)
                                          : (p.Second == f.Second && p.First == f.First);
        // Points A B C D A get 1 2 3 4 1, and a ring that follows starts at 6, because numbers
        // come from the position in the whole list.
        numbers.push_back(closes ? numbers[first] : double(i + 1));
        if (closes)
            open = false;
    }
    return numbers;
}

void notice(const QString& text) {
    Prompt::message(MsgType::Confirmation, text, MbOk);
}

// Drops the key and the sort number, which the crossing test does not use.
OpPoint op(const PolygonCommands::SecantPoint& p) {
    return {p.X, p.Y, p.H};
}
} // namespace

// ---- split ----

void PolygonCommands::SplitByLine(int polygonSource, int lineSource) {
    // A polygonSource of 0 means the stored contours of the current object, 2 the first selected
    // model object; a lineSource of 1 means SecantLine, 2 the second selected object. With other
    // values, or fewer than two objects selected for source 2, the list stays empty and the split
    // still runs.
    PointList polygon, line;
    const std::vector<int> selected = selectedObjects();
    if (polygonSource == 0) {
        const int idObject = Doc.Rows().ID_Object;
        if (idObject > 0) {
            // All contours of the object go into one list. Ordering by contour first keeps the
            // points of a ring together, and the split tells rings apart by their closing points.
            DrawingSql sql(Doc.Db());
            // Equal positions keep one order on every server.
            auto& q =
                sql.run(QStringLiteral("SELECT P.{Number}, P.{X}, P.{Y}, P.{Z} FROM {Polygon} L, {Point} P "
                                       "WHERE L.{ID_Object} = ? AND P.{ID_Polygon} = L.{ID_Polygon} "
                                       "ORDER BY P.{ID_Polygon}, P.{SortNumber}, P.{ID_Point}"),
                        {idObject});
            while (q.next())
                polygon.push_back({q.number(1), q.number(2), q.number(3)});
        }
    } else if (polygonSource == 2 && selected.size() > 1) {
        // Easting goes first here, so memos from this source are easting first and have to be
        // swapped back before they are stored or shown.
        for (const TArrPoint& v : Doc.Model.Items[selected[0]].Points)
            polygon.push_back({v.Y, v.X, v.H});
    }
    // The line must use the same coordinate order as the polygon: SecantLine is northing first and
    // suits the database rows, while the selected object is easting first like the model polygon.
    if (lineSource == 1) {
        for (const SecantPoint& p : SecantLine)
            line.push_back({p.X, p.Y, p.H});
    } else if (lineSource == 2 && selected.size() > 1) {
        for (const TArrPoint& v : Doc.Model.Items[selected[1]].Points)
            line.push_back({v.Y, v.X, v.H});
    }
    // The namespace is spelled out because the plain name would find this method itself.
    const SplitResult r = PolygonOperations::SplitByLine(polygon, line, precision());
    // Each split replaces the memos and areas of the one before; the saving commands read them
    // from here, so they must run before the next split.
    PartMemos = r.PartMemos;
    LeftArea = r.LeftArea;
    RightArea = r.RightArea;
}

void PolygonCommands::SplitParcelBySecant() {
    SplitByLine(0, 1);
}

// ---- strip cut ----

void PolygonCommands::BuildSecantGuide(int key1, int key2) {
    // Leaves in SecantLine the boundary from key1 to key2 plus one neighbouring vertex at either
    // end. OffsetSecantLine relies on this layout: the first and last entries give the direction
    // of the adjoining sides, the entries between are the stretch to shift. If a key is not in the
    // current contour, the line stays empty.
    SecantLine.clear();
    Doc.Refresh();
    struct Row {
        int Key;
        double SortNumber, X, Y, Z;
    };
    std::vector<Row> rows;
    {
        DrawingSql sql(Doc.Db());
        auto& q = sql.run(QStringLiteral("SELECT {ID_Point}, {SortNumber}, {X}, {Y}, {Z} FROM {Point} WHERE "
                                         "{ID_Polygon} = ? ORDER BY {SortNumber}, {ID_Point}"),
                          {Doc.Rows().ID_Polygon});
        while (q.next())
            rows.push_back({q.value(0).toInt(), q.number(1), q.number(2), q.number(3), q.number(4)});
    }
    auto rowOf = [&rows](int key) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Key == key)
                return int(i);
        return -1;
    };
    const int r1 = rowOf(key1), r2 = rowOf(key2);
    if (r1 < 0 || r2 < 0)
        return;
    const double S1 = rows[size_t(r1)].SortNumber, S2 = rows[size_t(r2)].SortNumber;
    // The stretch follows the sort numbers directly and does not wrap round the ring's end: from
    // position 5 to position 2 it runs 5, 4, 3, 2.
    const bool backwards = S1 >= S2;
    // The vertex of a key in the model: object and index.
    auto vertexOf = [this](int key, int& object) {
        for (int o = 0; o < Doc.Model.Items.size(); ++o) {
            const TArrPoly& poly = Doc.Model.Items[o];
            // Plan and soil points have tables of their own, so the same key may occur there; the
            // search is limited to parcel objects.
            if (poly.LayerKind != LayerParcel)
                continue;
            for (int f = 0; f < poly.Points.size(); ++f)
                if (poly.Points[f].ID == key) {
                    object = o;
                    return f;
                }
        }
        return -1;
    };
    // The model ring repeats its first vertex at the end, so stepping past an end must skip that
    // copy. With 5 points, the one after index 4 is index 1 and the one before index 0 is index 3.
    auto neighbour = [this](int object, int f, bool next) -> const TArrPoint* {
        const auto& pts = Doc.Model.Items[object].Points;
        const int n = int(pts.size());
        if (n < 2)
            return nullptr;
        int g;
        if (next)
            g = f + 1 < n ? f + 1 : 1;
        else
            g = f > 0 ? f - 1 : n - 2;
        return g >= 0 && g < n ? &pts[g] : nullptr;
    };
    auto append = [this](const TArrPoint* v) {
        if (v)
            SecantLine.push_back({v->ID, v->SortNumber, v->X, v->Y, v->H});
    };
    int o1 = -1, o2 = -1;
    const int f1 = vertexOf(key1, o1);
    const int f2 = vertexOf(key2, o2);
    // The vertex before key1 lies against the walk. Walking from 5 to 2, the line starts with the
    // vertex after 5 and ends with the one before 2.
    if (f1 >= 0)
        append(neighbour(o1, f1, backwards));
    // Two equal positions add no stretch; at most the two neighbours remain, too few for
    // OffsetSecantLine to build a line.
    if (S1 != S2) {
        const int step = backwards ? -1 : 1;
        // Both end rows are included. Since the rows are sorted by position, r2 lies in the
        // direction of the step.
        for (int i = r1; i >= 0 && i < int(rows.size()); i += step) {
            const Row& r = rows[size_t(i)];
            SecantLine.push_back({r.Key, r.SortNumber, r.X, r.Y, r.Z});
            if (i == r2)
                break;
        }
    }
    if (f2 >= 0)
        append(neighbour(o2, f2, !backwards));
}

void PolygonCommands::OffsetSecantLine(int key1, int key2, double Width) {
    // Replaces the guide in SecantLine with a parallel line at distance Width, so it must follow
    // BuildSecantGuide with the same keys. Sides are shifted one by one, joined at their
    // crossings, extended past the boundary at both ends and freed of loops; the result goes into
    // the calculation table as well.
    const Precision::PrecisionSettings prec = precision();
    double S1 = 0, S2 = 0;
    // The positions of the two keys serve to tell the direction in which the guide was walked.
    for (const SecantPoint& p : SecantLine) {
        if (p.ID_Point == key1)
            S1 = p.SortNumber;
        if (p.ID_Point == key2)
            S2 = p.SortNumber;
    }
    const std::vector<SecantPoint> g = SecantLine;
    const int n = int(g.size());
    std::vector<SecantPoint> stored;
    auto point = [](double X, double Y, double H) { return SecantPoint{0, 0, X, Y, H}; };
    // The intersection of the lines a0-a1 and b0-b1, always found.
    auto lines = [&prec](const SecantPoint& a0, const SecantPoint& a1, const SecantPoint& b0,
                         const SecantPoint& b1) {
        const Geometry::SegmentCrossing x = Geometry::IntersectSegments(3, a0.X, a0.Y, a0.H, a1.X, a1.Y, a1.H,
                                                                        b0.X, b0.Y, 0, b1.X, b1.Y, 0, prec);
        return SecantPoint{0, 0, x.Point.X, x.Point.Y, x.Point.H};
    };
    // From `through`, 10 m further along the direction from `from`.
    auto beyond = [](const SecantPoint& through, const SecantPoint& from) {
        TCalcPoint r;
        VlmFunctions::PointFromLine(r, through.X, through.Y, through.H, from.X, from.Y, from.H, 180, 10);
        return SecantPoint{0, 0, r.X, r.Y, r.H};
    };
    // Four points are the least that hold one side between two neighbours; with fewer, SecantLine
    // ends up empty.
    if (n >= 4) {
        // Walking the boundary the other way would put the same angle on the opposite side, so the
        // sign changes with the direction and the strip stays on one side of the boundary.
        const double turn = S1 < S2 ? 90 : -90;
        SecantPoint prevE;
        // The sides run from g[1]-g[2] to g[n-3]-g[n-2]; 6 guide points give three sides.
        for (int i = 1; i <= n - 3; ++i) {
            const SecantPoint& a = g[size_t(i)];
            const SecantPoint& b = g[size_t(i + 1)];
            TCalcPoint s;
            VlmFunctions::PointFromLine(s, a.X, a.Y, a.H, b.X, b.Y, b.H, turn, Width);
            // S is the side's start moved by Width at a right angle. Adding the side's own vector
            // gives E, so S-E is parallel to a-b and equally long, with the heights of the
            // boundary vertices.
            const SecantPoint S = point(s.X, s.Y, a.H);
            const SecantPoint E = point(s.X + (b.X - a.X), s.Y + (b.Y - a.Y), b.H);
            // The first point is where the shifted side meets the adjoining side g[0]-g[1], pushed
            // 10 m outwards so that the line surely passes the boundary there. A later point is
            // the corner with the previous shifted side, whose line is given by the last stored
            // point and prevE, both of which lie on it.
            if (i == 1)
                stored.push_back(beyond(lines(S, E, g[0], g[1]), E));
            else
                stored.push_back(lines(S, E, stored.back(), prevE));
            // The last side also needs an end point, so a single side stores two points.
            if (i == n - 3) {
                bool crossed = false;
                // If the segment leading to the last corner already crosses the adjoining side,
                // the line has left the strip and needs no further end point.
                if (n - 3 > 1 && stored.size() >= 2) {
                    const SecantPoint& p0 = stored[stored.size() - 2];
                    const SecantPoint& p1 = stored.back();
                    const SecantPoint& e0 = g[size_t(n - 2)];
                    const SecantPoint& e1 = g[size_t(n - 1)];
                    crossed = Crossing(2, op(p0), op(p1), op(e0), op(e1), prec).Result == 1;
                }
                if (!crossed)
                    stored.push_back(beyond(lines(S, E, g[size_t(n - 2)], g[size_t(n - 1)]), S));
            }
            prevE = E;
        }
    }
    // Loops are cut at their crossing: the walk goes on with the end of the
    // later segment, so the line follows it without cutting its corner.
    std::vector<SecantPoint> clean;
    const int m = int(stored.size());
    for (int i = 0; i < m;) {
        const SecantPoint& p = stored[size_t(i)];
        // A corner with a coordinate that is not finite is left out of the line.
        if (std::isfinite(p.X) && std::isfinite(p.Y))
            clean.push_back(p);
        if (i + 1 >= m)
            break;
        int next = i + 1;
        // The search begins two points on, because the next segment shares its start with this one
        // and would count as a crossing.
        for (int j = i + 2; j + 1 < m; ++j) {
            const SecantPoint& a = stored[size_t(i + 1)];
            const SecantPoint& b0 = stored[size_t(j)];
            const SecantPoint& b1 = stored[size_t(j + 1)];
            const Geometry::SegmentCrossing x = Crossing(1, op(p), op(a), op(b0), op(b1), prec);
            // If segment 0-1 crosses segment 3-4, the line becomes point 0, the crossing, point 4;
            // points 1 to 3 formed the loop and are dropped.
            if (x.Result == 1) {
                clean.push_back(point(x.Point.X, x.Point.Y, x.Point.H));
                next = j + 1;
                break;
            }
        }
        i = next;
    }
    SecantLine = clean;
    ClearCalcTable();
    auto& grid = Doc.Host.StringGrid1;
    int row = 2;
    for (const SecantPoint& p : SecantLine) {
        // Points beyond the last table row are not shown but remain in SecantLine, which the split
        // uses.
        if (row >= int(grid.size()))
            break;
        auto& r = grid[size_t(row++)];
        r[6] = VlmFunctions::FloatToStrLocale(p.X);
        r[7] = VlmFunctions::FloatToStrLocale(p.Y);
        r[8] = VlmFunctions::FloatToStrLocale(std::isfinite(p.H) ? p.H : 0);
    }
    n69();
}

void PolygonCommands::SecantCut(int key1, int key2, double Width) {
    // The order matters: the guide fills SecantLine, the offset turns it into the cutting line,
    // and the split reads it and sets the memos and areas used below.
    BuildSecantGuide(key1, key2);
    OffsetSecantLine(key1, key2, Width);
    SplitParcelBySecant();
    const Precision::PrecisionSettings prec = precision();
    // Rounding affects the area in the question, not the stored part.
    auto area = [&prec](double a) {
        return Precision::RoundByPrecisionText(a, Precision::Coordinates, 0, prec);
    };
    // The two questions are independent, so both parts, one or neither may be stored. The parts
    // become new parcels; the rows of the parcel being cut are not changed here.
    if (Prompt::confirm(QStringLiteral("Сохранить левую(верхнюю) часть площадью ") + area(LeftArea) +
                        QStringLiteral(" ?")))
        SavePartAsParcel(1);
    if (Prompt::confirm(QStringLiteral("Сохранить правую(нижнюю) часть площадью ") + area(RightArea) +
                        QStringLiteral(" ?")))
        SavePartAsParcel(2);
    SecantLine.clear();
}

void PolygonCommands::SavePartAsParcel(int N) {
    if (!Doc.PointsRight()) {
        Prompt::error(QStringLiteral("Нет прав на изменение координат и контуров"));
        return;
    }
    // 1 stands for the left part; any other number takes the right one.
    const QStringList& memo = PartMemos[N == 1 ? 0 : 1];
    const std::vector<MemoPoint> points = memoPoints(memo);
    // These memos come from database rows, so First goes straight into X and Second into Y below.
    const std::vector<double> numbers = ringNumbers(points, true);
    const int current = Doc.Rows().ID_Object;
    DbConnection& c = Doc.Db();
    {
        DrawingSql sql(c);
        // The row is read and the question asked before anything is locked:
        // no other workstation waits while the user reads it.
        QStringList columns;
        QVariantList values;
        {
            auto& q = sql.run(QStringLiteral("SELECT * FROM {Object} WHERE {ID_Object} = ?"), {current});
            if (!q.next())
                throw VlmError(QStringLiteral("Земельный участок не найден"));
            const QSqlRecord r = q.query().record();
            for (int f = 0; f < r.count(); ++f) {
                const QString name = r.fieldName(f);
                // The key is left out so that the insert gives the copy one of its own.
                if (name.compare(QStringLiteral("ID_Object"), Qt::CaseInsensitive) == 0)
                    continue;
                QVariant v = q.value(f);
                // The address tells the parts apart: it gets " 001" for the left part and " 002"
                // for the right.
                if (name.compare(QStringLiteral("Address"), Qt::CaseInsensitive) == 0)
                    v = v.toString() + QStringLiteral(" 00") + QString::number(N);
                columns.append(name);
                values.append(v);
            }
        }
        // A full cadastral number found in other parcels: mark the copy (Yes),
        // keep it unmarked (No) or store nothing (Cancel).
        for (int f = 0; f < columns.size(); ++f) {
            if (columns[f].compare(QStringLiteral("IKN"), Qt::CaseInsensitive) != 0)
                continue;
            const QString ikn = values[f].toString().trimmed();
            // A number that is not exactly 22 characters long after trimming is not looked up.
            if (ikn.size() != 22)
                break;
            QString list;
            auto& q = sql.run(QStringLiteral("SELECT {ID_Object}, {Address} FROM {Object} WHERE ") +
                                  c.dialect().likeCondition(QStringLiteral("{IKN}")) +
                                  QStringLiteral(" ORDER BY {ID_Object}"),
                              {SqlDialect::likePattern(ikn, SqlDialect::Match::Contains)});
            while (q.next())
                list += QLatin1Char('\n') + q.value(1).toString();
            if (list.isEmpty())
                break;
            const MsgButton answer = Prompt::message(
                MsgType::Confirmation,
                QStringLiteral("Кадастровый № ") + values[f].toString() +
                    QStringLiteral(" найден в земельных участках: ") + list + QLatin1Char('\n') +
                    QStringLiteral("Пометить текущий земельный участок ?"),
                MbYes | MbNo | MbCancel);
            // A message ended without a button counts as Cancel. Nothing has been inserted yet, so
            // leaving here needs no undoing.
            if (answer == MbCancel || answer == MbNone)
                throw VlmError(QStringLiteral("Земельный участок не сохранён: кадастровый № ") +
                               values[f].toString() + QStringLiteral(" уже есть в базе."));
            // The mark is set in the copied values, so the row being copied keeps its own.
            if (answer == MbYes)
                for (int k = 0; k < columns.size(); ++k)
                    if (columns[k].compare(QStringLiteral("Ok"), Qt::CaseInsensitive) == 0)
                        values[k] = QStringLiteral("ю");
            break;
        }
        Transaction transaction(c);
        // Another workstation's import of parcels is waited for here, where
        // the wait is shown and may be ended with nothing stored.
        LockWait::LockTable(c, QStringLiteral("Object"), LockWait::LockMode::Writing);
        QSqlDatabase db = c.database();
        const int parcel =
            c.dialect()
                .insertRow(db, QStringLiteral("Object"), columns, values, QStringLiteral("ID_Object"))
                .toInt();
        // The whole part goes into one contour, even if it has several rings; the repeated point
        // numbers show where a ring closes.
        const int contour =
            c.dialect()
                .insertRow(db, QStringLiteral("Polygon"), {"ID_Object", "ID_Layer", "Number", "Perimetr"},
                           {parcel, 1, 1, 0.0}, QStringLiteral("ID_Polygon"))
                .toInt();
        // The sort number runs on through all points while Number repeats on a closing point: a
        // four-cornered ring is stored with positions 1 to 5 and numbers 1, 2, 3, 4, 1.
        for (size_t i = 0; i < points.size(); ++i)
            sql.run(QStringLiteral(
                        "INSERT INTO {Point} ({ID_Polygon}, {SortNumber}, {Number}, {X}, {Y}, {Z}) VALUES "
                        "(?, ?, ?, ?, ?, ?)"),
                    {contour, double(i + 1), numbers[i], points[i].First, points[i].Second, points[i].H});
        // The recalculation needs the contour and its points, so it comes after them, and before
        // the commit so that other users see parcel, points and measures together.
        Geometry::Db::RecalcContours(c, parcel, Geometry::Db::RecalcSettingsFromSettings());
        transaction.commit();
    }
    // The document is reloaded after the block has ended the transaction, so the new parcel is
    // already committed.
    Doc.Refresh();
}

// ---- menu commands ----

void PolygonCommands::storePartInContour(int layerKind, int key) {
    // The left part takes over the points of the existing record, and the right part goes into a
    // new copy of that record. Any kind other than the plan layer is handled as a soil group, so
    // the caller must check the kind, as nSecantClick does.
    const bool plan = layerKind == LayerPlan;
    const QString record = plan ? QStringLiteral("Land") : QStringLiteral("Ground");
    const QString keyName = plan ? QStringLiteral("ID_Land") : QStringLiteral("ID_Ground");
    const QString pointTable = plan ? QStringLiteral("LandPoint") : QStringLiteral("GroundPoint");
    const Precision::PrecisionSettings prec = precision();
    // Coordinates and heights are rounded to the set precision before storing, while
    // SavePartAsParcel stores them as read from the memo.
    auto rounded = [&prec](double v) {
        return Precision::RoundByPrecision(v, Precision::Coordinates, 0, prec);
    };
    const Geometry::Db::RecalcSettings settings = Geometry::Db::RecalcSettingsFromSettings();
    DbConnection& c = Doc.Db();
    DrawingSql sql(c);
    Transaction transaction(c);
    auto writePoints = [&](int parent, const QStringList& memo) {
        // Model coordinates: the line's first coordinate is the easting.
        const std::vector<MemoPoint> points = memoPoints(memo);
        const std::vector<double> numbers = ringNumbers(points, false);
        // First holds the easting here, so the two coordinates change places: Second is stored as
        // X, First as Y.
        for (size_t i = 0; i < points.size(); ++i)
            sql.run(QStringLiteral(
                        "INSERT INTO {%1} ({%2}, {SortNumber}, {Number}, {X}, {Y}, {Z}) VALUES (?, ?, ?, "
                        "?, ?, ?)")
                        .arg(pointTable, keyName),
                    {parent, double(i + 1), numbers[i], rounded(points[i].Second), rounded(points[i].First),
                     rounded(points[i].H)});
    };
    auto recalc = [&](int parent) {
        if (plan)
            Geometry::Db::RecalcPlanContour(c, parent, settings);
        else
            Geometry::Db::RecalcAgroGroup(c, parent, settings);
    };
    QStringList columns;
    QVariantList values;
    {
        // The row is copied before anything changes, so the second record starts from the values
        // the first had before its recalculation.
        auto& q = sql.run(QStringLiteral("SELECT * FROM {%1} WHERE {%2} = ?").arg(record, keyName), {key});
        if (!q.next())
            throw VlmError(QStringLiteral("Контур не найден"));
        const QSqlRecord r = q.query().record();
        for (int f = 0; f < r.count(); ++f) {
            const QString name = r.fieldName(f);
            if (name.compare(keyName, Qt::CaseInsensitive) == 0)
                continue;
            columns.append(name);
            values.append(q.value(f));
        }
    }
    // The old points must go before the left part is written under the same key, or both sets
    // would form one contour.
    sql.run(QStringLiteral("DELETE FROM {%1} WHERE {%2} = ?").arg(pointTable, keyName), {key});
    writePoints(key, PartMemos[0]);
    recalc(key);
    QSqlDatabase db = c.database();
    // The copied values lack the key, so this insert makes a separate record for the right part.
    const int second = c.dialect().insertRow(db, record, columns, values, keyName).toInt();
    writePoints(second, PartMemos[1]);
    recalc(second);
    // One commit covers both parts, so the cut contour is not seen with half of its area missing.
    transaction.commit();
}

void PolygonCommands::nSecantClick() {
    // The first selected object is cut by the second; the order of the selection decides which is
    // which.
    SplitByLine(2, 2);
    const std::vector<int> selected = selectedObjects();
    // A closed triangle takes four memo lines, so a part with three or fewer has no area. Unless
    // both parts pass, nothing is stored or listed.
    if (PartMemos[0].size() > 3 && PartMemos[1].size() > 3 && !selected.empty()) {
        const TArrPoly& first = Doc.Model.Items[selected[0]];
        const int kind = first.LayerKind;
        // The layer of the first selected object decides which question is asked; for other layers
        // the parts are just listed in the table.
        const bool toPlan =
            kind == LayerPlan &&
            Prompt::yesNo(QStringLiteral(
                "Выполнить сохранение первый части в выбранный план с создание второго в слое план ?"));
        const bool toSoil = !toPlan && kind == LayerSoil &&
                            Prompt::yesNo(QStringLiteral(
                                "Выполнить объединение и сохранение выбранных агрогрупп в первую выбранную "
                                "агрогруппу ? Прочие выбранные агрогруппы будут удалены !"));
        if ((toPlan || toSoil) && !Doc.PointsRight()) {
            Prompt::error(QStringLiteral("Нет прав на изменение координат и контуров"));
        } else if (toPlan || toSoil) {
            // `first` refers into the model, so its key is passed on before the refresh and the
            // reference must not be used after it.
            storePartInContour(kind, first.ID);
            Doc.Refresh();
            Doc.RecalcParcelMeasures();
        } else {
            // Without storing, both parts are listed from row 2 with one empty row between them.
            // The memos are easting first, so the coordinates are swapped for the table.
            ClearCalcTable();
            int row = 2;
            for (const QStringList* memo : {&PartMemos[0], &PartMemos[1]}) {
                for (const MemoPoint& p : memoPoints(*memo))
                    WriteCalcRow(row++, p.Second, p.First, p.H);
                ++row;
            }
            Doc.RecalcParcelMeasures();
        }
    }
    n69();
}

void PolygonCommands::nSecantPolygonClick() {
    choose("nSecantPolygon");
    const std::vector<int> selected = selectedObjects();
    // One object serves as the cutting line; the polygon is the current parcel, not a second
    // selection.
    if (selected.size() != 1) {
        notice(QStringLiteral(
            "Рассчёт точек пересечения объектов не может быть выполнено !\nДля выполнения операции "
            "необходимо выбрать только один объект."));
        return;
    }
    SecantLine.clear();
    // Northing goes first to match the database rows that SplitParcelBySecant cuts with this line.
    for (const TArrPoint& v : Doc.Model.Items[selected[0]].Points)
        SecantLine.push_back({v.ID, v.SortNumber, v.X, v.Y, v.H});
    SplitParcelBySecant();
    auto& grid = Doc.Host.StringGrid1;
    for (const QStringList* memo : {&PartMemos[0], &PartMemos[1]}) {
        // The free row is asked for again for each part, so the right part is placed with the left
        // one already in the table.
        int row = RowAfterTable();
        for (const MemoPoint& p : memoPoints(*memo)) {
            if (row >= int(grid.size()))
                break;
            WriteCalcRow(row, p.First, p.Second, 0);
            // Column 8 shows the height, written here as a plain 0 whatever the memo holds.
            grid[size_t(row)][8] = QStringLiteral("0");
            ++row;
        }
    }
    Doc.LoadModel(true);
    n69();
    // The object's vertices served this split alone and must not remain as the cutting line of a
    // later one.
    SecantLine.clear();
}

namespace {
// Picks two points with the point picker: a first pick not confirmed ends
// it; a second pick not confirmed starts again from the first. False when
// ended, or when the picker is not there.
bool pickOne(const QString& hint, DrawingLinks::ChosenPoint& point) {
    const std::optional<DrawingLinks::PickedPoints> picked = DrawingLinks::ListPoint(hint, false);
    if (!picked)
        return false;
    // The target is filled after a confirmed pick, so a cancelled one leaves it empty.
    point.ID_Point = picked->Point.ID;
    point.SortNumber = picked->Point.SortNumber;
    point.Number = picked->Point.Number;
    point.X = picked->Point.X;
    point.Y = picked->Point.Y;
    return true;
}

bool pickTwoPoints(const QString& first, const QString& second, DrawingLinks::ChosenPoint& a,
                   DrawingLinks::ChosenPoint& b) {
    if (!DrawingLinks::ListPoint.connected())
        return false;
    // Cancelling the second pick returns to the first question; cancelling there leaves the loop.
    // Both points are reset on every round, so no value of an abandoned pick remains.
    for (;;) {
        a = {};
        if (!pickOne(first, a))
            return false;
        b = {};
        if (pickOne(second, b))
            return true;
    }
}
} // namespace

void PolygonCommands::CutBySecantLine() {
    DrawingLinks::ChosenPoint a, b;
    // The handler is tested before the picker opens, so the user is not asked for points that
    // nothing would use. The calculation itself is left to the handler.
    if (DrawingLinks::CalcLine.connected() &&
        pickTwoPoints(QStringLiteral("Line1"), QStringLiteral("Line2"), a, b))
        DrawingLinks::CalcLine(a, b);
}

void PolygonCommands::BuildBufferZone() {
    DrawingLinks::ChosenPoint a, b;
    // As with the secant line, no points are asked for unless a handler can take them, and a
    // cancelled first pick ends the command without calling it.
    if (DrawingLinks::CalcBuffer.connected() &&
        pickTwoPoints(QStringLiteral("Buffer1"), QStringLiteral("Buffer2"), a, b))
        DrawingLinks::CalcBuffer(a, b);
}
