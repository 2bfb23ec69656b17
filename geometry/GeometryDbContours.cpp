/*
 * Recalculates contours from their stored points and writes the results to the point rows and the
 * contour record. A row of names per kind lets one body of SQL serve several kinds: recalcContour
 * checks the record, reads its points in order, hands them to RecalcContour and saves the outcome.
 * A lease takes its own path, which loads the points of its polygons together, updates each
 * polygon and then stores totals. On both paths the commit comes last, so an exception on the way
 * leaves the rows as they were.
 */
#include "geometry/ContourRecalc.h"
#include "geometry/GeometryDb.h"
#include "geometry/GeometryDbSql.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"

#include <QHash>

#include <memory>
#include <vector>

// The contours that carry their own point table: servitudes, restrictions,
// soil groups, plan contours, notes and the polygons of a lease.
namespace Geometry::Db {

namespace {
struct Tables {
    ContourKind kind;
    const char* record;   // the contour table
    const char* key;      // its key, also the link column of its points
    const char* points;   // the point table
    const char* pointKey; // its key
    const char* notFound; // what the user is told when the record is gone
};

const Tables& tablesOf(ContourKind kind) {
    static const Tables all[] = {
        {ContourKind::Servitut, "Servitut", "ID_Servitut", "ServPoint", "ID_ServPoint", "Сервитут"},
        {ContourKind::Limitation, "Limination", "ID_Limination", "LimPoint", "ID_LimPoint", "Ограничение"},
        {ContourKind::AgroGroup, "Ground", "ID_Ground", "GroundPoint", "ID_Point", "Агрогруппа"},
        {ContourKind::PlanContour, "Land", "ID_Land", "LandPoint", "ID_Point", "Объект плана"},
        {ContourKind::Note, "Note", "ID_Note", "NotePoint", "ID_NotePoint", "Условный знак"},
        {ContourKind::LeasePoly, "LeasePoly", "ID_LeasePoly", "LeasePoint", "ID_LeasePoint", "Часть аренды"},
    };
    for (const Tables& t : all)
        if (t.kind == kind)
            return t;
    throw VlmError(QStringLiteral("Unknown contour kind"));
}

// Fills in the kind's names but keeps the braces, which the SQL texts put around table and column
// names. For a servitude, {@pointKey} becomes {ID_ServPoint}; text without such marks passes
// through unchanged.
QString names(const Tables& t, const char* text) {
    QString s = QString::fromUtf8(text);
    s.replace(QLatin1String("{@record}"), QLatin1Char('{') + QLatin1String(t.record) + QLatin1Char('}'));
    s.replace(QLatin1String("{@key}"), QLatin1Char('{') + QLatin1String(t.key) + QLatin1Char('}'));
    s.replace(QLatin1String("{@points}"), QLatin1Char('{') + QLatin1String(t.points) + QLatin1Char('}'));
    s.replace(QLatin1String("{@pointKey}"), QLatin1Char('{') + QLatin1String(t.pointKey) + QLatin1Char('}'));
    return s;
}

// Declared before the transaction, so that its statements outlive it: on
// PostgreSQL a prepared statement is freed only after the rollback.
struct Context : SqlStatements {
    Context(DbConnection& c, const Tables& t) : SqlStatements(c), tables(t) {}
    // LenLineWriter holds the returned reference while more statements are prepared, so an earlier
    // statement must stay in place when a later one is added.
    SqlStatement& statement(const char* sql) { return prepare(names(tables, sql)); }
    const Tables& tables;
};

// The points of one contour and their keys, in vertex order.
struct PointRows {
    std::vector<int> keys;
    std::vector<ContourPoint> points;
    // The lengths as read, kept apart because the calculation changes points in place. Entry i of
    // the three vectors belongs to one row, so points must not be reordered, added or dropped
    // before the write.
    std::vector<std::optional<double>> storedLenLine;

    void add(int key, ContourPoint p) {
        keys.push_back(key);
        storedLenLine.push_back(p.LenLine);
        points.push_back(p);
    }
};

// The index of the Number column is passed in from; X, Y and LenLine must follow it in that order
// in the SELECT.
ContourPoint readPoint(const SqlStatement& q, int from) {
    ContourPoint p;
    p.Number = q.number(from);
    p.X = q.number(from + 1);
    p.Y = q.number(from + 2);
    p.LenLine = q.optionalNumber(from + 3);
    return p;
}

// Writes back the lengths that changed; the first point of a ring keeps its own.
class LenLineWriter {
public:
    explicit LenLineWriter(Context& ctx)
        : m_table(ctx.tables.points),
          m_update(ctx.statement("UPDATE {@points} SET {LenLine} = ? WHERE {@pointKey} = ?")) {}
    void write(const PointRows& rows) {
        for (size_t i = 0; i < rows.points.size(); ++i) {
            // The comparison is exact, and an absent length differs from 0: absent against a
            // computed 0 is written, 12.5 against 12.5 is not. A NaN equals nothing, so it goes on
            // to Sql::optionalNumber, which throws.
            if (rows.points[i].LenLine == rows.storedLenLine[i])
                continue;
            m_update.bind(0, Sql::optionalNumber(rows.points[i].LenLine, m_table, "LenLine"))
                .bind(1, rows.keys[i])
                .exec();
        }
    }

private:
    const char* m_table;
    SqlStatement& m_update;
};

// The columns of one UPDATE of a contour record, collected as the result says.
class RecordUpdate {
public:
    explicit RecordUpdate(const char* table) : m_table(table) {}
    // Checks that the number is finite. A plain int would convert to double and land here too, so
    // callers wrap whole numbers in QVariant to reach the other overload, which checks nothing.
    void set(const char* column, double value) { add(column, Sql::number(value, m_table, column)); }
    void set(const char* column, const QVariant& value) { add(column, value); }
    void exec(Context& ctx, int key) {
        // An empty SET list is not valid SQL, so a result that asks for nothing runs no statement.
        if (m_columns.isEmpty())
            return;
        QString sql = QStringLiteral("UPDATE {@record} SET ");
        // Columns Area and Perimetr give SET {Area} = ?, {Perimetr} = ? with values at positions 0
        // and 1; the key of the WHERE clause then takes position 2, the number of values.
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            sql += (i ? QStringLiteral(", {") : QStringLiteral("{")) + m_columns[i] + QStringLiteral("} = ?");
        sql += QStringLiteral(" WHERE {@key} = ?");
        SqlStatement& q = ctx.statement(sql.toUtf8().constData());
        for (qsizetype i = 0; i < m_values.size(); ++i)
            q.bind(int(i), m_values[i]);
        q.bind(int(m_values.size()), key).exec();
    }

private:
    void add(const char* column, const QVariant& value) {
        m_columns << QString::fromLatin1(column);
        m_values << value;
    }
    const char* m_table;
    QStringList m_columns;
    QVariantList m_values;
};

// A column whose flag is off stays out of the UPDATE and keeps its stored value.
void setMeasures(RecordUpdate& u, const ContourResult& r) {
    if (r.WriteArea)
        u.set("Area", r.Area);
    if (r.WritePerimetr)
        u.set("Perimetr", r.Perimetr);
    if (r.WriteCentre) {
        u.set("XCenter", r.XCenter);
        u.set("YCenter", r.YCenter);
    }
}

// ClearShape is tested first and so wins over WriteShape; with neither set the shape columns stay
// as stored. Clearing zeroes the extent and the counts and makes the blob Null, but leaves ObjType
// alone.
void setShape(RecordUpdate& u, const ContourResult& r, const char* table) {
    if (r.ClearShape) {
        for (const char* c : {"ObjXMin", "ObjYMin", "ObjXMax", "ObjYMax", "ObjParts", "ObjPoints"})
            u.set(c, QVariant(0));
        u.set("Polygon", Sql::nullBlob());
        return;
    }
    if (!r.WriteShape)
        return;
    const PolygonShape& s = r.Shape;
    // Only the exception matters here, so the returned values are dropped. Coordinates go into the
    // blob as bytes, where the check of the bound columns could not see a NaN or an infinity.
    for (const ShpPoint& p : s.Points) {
        Sql::number(p.X, table, "Polygon");
        Sql::number(p.Y, table, "Polygon");
    }
    u.set("ObjType", QVariant(s.ObjType));
    u.set("ObjXMin", s.XMin);
    u.set("ObjYMin", s.YMin);
    u.set("ObjXMax", s.XMax);
    u.set("ObjYMax", s.YMax);
    u.set("ObjParts", QVariant(s.ObjParts()));
    u.set("ObjPoints", QVariant(s.ObjPoints()));
    u.set("Polygon", SqlDialect::blobValue(EncodePolygonBlob(s)));
}

// Servitude, restriction, soil group, plan contour and note.
ContourResult recalcContour(DbConnection& connection, ContourKind kind, int key,
                            const RecalcSettings& settings) {
    const Tables& t = tablesOf(kind);
    Context ctx(connection, t);
    Transaction transaction(connection);

    ContourOptions options;
    options.Kind = kind;
    options.AreaAbsolute = settings.AreaAbsolute;
    {
        // An empty result shows that the record is gone. For soil groups and plan contours the
        // column read also steers the calculation; the other kinds select their key merely to test
        // existence.
        const char* sql =
            kind == ContourKind::AgroGroup     ? "SELECT {ID_TypeArea} FROM {@record} WHERE {@key} = ?"
            : kind == ContourKind::PlanContour ? "SELECT {ID_TypePlan} FROM {@record} WHERE {@key} = ?"
                                               : "SELECT {@key} FROM {@record} WHERE {@key} = ?";
        SqlStatement& q = ctx.statement(sql);
        q.bind(0, key).exec();
        if (!q.next())
            throw VlmError(QStringLiteral("%1: запись с кодом %2 не найдена")
                               .arg(QString::fromUtf8(t.notFound))
                               .arg(key));
        if (kind == ContourKind::AgroGroup)
            options.TypeAreaNegative = q.value(0).toBool();
        else if (kind == ContourKind::PlanContour)
            options.TypePlan = q.value(0).toInt();
    }

    PointRows rows;
    {
        // SortNumber sets the vertex order; the point key breaks ties, so equal SortNumbers give
        // the same order on each run.
        SqlStatement& q = ctx.statement("SELECT {@pointKey}, {Number}, {X}, {Y}, {LenLine} FROM {@points} "
                                        "WHERE {@key} = ? ORDER BY {SortNumber}, {@pointKey}");
        q.bind(0, key).exec();
        while (q.next())
            rows.add(q.value(0).toInt(), readPoint(q, 1));
    }

    // Updates LenLine inside rows.points, so the lengths can be written only after this call.
    const ContourResult r = RecalcContour(rows.points, options);
    LenLineWriter(ctx).write(rows);
    RecordUpdate u(t.record);
    setMeasures(u, r);
    setShape(u, r, t.record);
    u.exec(ctx, key);
    transaction.commit();
    return r;
}
} // namespace

void RecalcServitut(DbConnection& connection, int idServitut, const RecalcSettings& settings) {
    recalcContour(connection, ContourKind::Servitut, idServitut, settings);
}

void RecalcLimitation(DbConnection& connection, int idLimination, const RecalcSettings& settings) {
    recalcContour(connection, ContourKind::Limitation, idLimination, settings);
}

void RecalcAgroGroup(DbConnection& connection, int idGround, const RecalcSettings& settings) {
    recalcContour(connection, ContourKind::AgroGroup, idGround, settings);
}

void RecalcPlanContour(DbConnection& connection, int idLand, const RecalcSettings& settings) {
    recalcContour(connection, ContourKind::PlanContour, idLand, settings);
}

NoteExtent RecalcNote(DbConnection& connection, int idNote, const RecalcSettings& settings) {
    const ContourResult r = recalcContour(connection, ContourKind::Note, idNote, settings);
    return {r.XMin, r.YMin, r.XMax, r.YMax};
}

void RecalcLeasePoly(DbConnection& connection, int idLease, const RecalcSettings& settings) {
    const Tables& t = tablesOf(ContourKind::LeasePoly);
    Context ctx(connection, t);
    Transaction transaction(connection);
    {
        // Without this test an unknown key would find no polygons, update no row and still commit
        // without a word.
        SqlStatement& q = ctx.statement("SELECT {ID_Lease} FROM {Lease} WHERE {ID_Lease} = ?");
        q.bind(0, idLease).exec();
        if (!q.next())
            throw VlmError(QStringLiteral("Договор аренды с кодом %1 не найден").arg(idLease));
    }

    // The polygons with their parcel's values, for those without points.
    std::vector<int> keys;
    std::vector<ParcelValues> parcels;
    // Position of a polygon by its key; keys, parcels, points and results all use it. With
    // polygons 7 and 9, a point of 9 goes to points[1].
    QHash<int, size_t> index;
    {
        // The LEFT JOIN keeps a polygon that has no matching parcel. An inner join would drop it
        // from index, and QHash::value, which gives 0 for an unknown key, would then file its
        // points under the first polygon.
        SqlStatement& q = ctx.statement(
            "SELECT L.{ID_LeasePoly}, O.{Area}, O.{Perimetr}, O.{XMin}, O.{YMin}, O.{XMax}, O.{YMax} "
            "FROM {LeasePoly} L LEFT JOIN {Object} O ON O.{ID_Object} = L.{ID_Object} "
            "WHERE L.{ID_Lease} = ? ORDER BY L.{ID_LeasePoly}");
        q.bind(0, idLease).exec();
        while (q.next()) {
            index.insert(q.value(0).toInt(), keys.size());
            keys.push_back(q.value(0).toInt());
            parcels.push_back({q.number(1), q.number(2), q.number(3), q.number(4), q.number(5), q.number(6)});
        }
    }
    std::vector<PointRows> points(keys.size());
    {
        SqlStatement& q = ctx.statement(
            "SELECT P.{ID_LeasePoly}, P.{ID_LeasePoint}, P.{Number}, P.{X}, P.{Y}, P.{LenLine} "
            "FROM {LeasePoint} P JOIN {LeasePoly} L ON L.{ID_LeasePoly} = P.{ID_LeasePoly} "
            "WHERE L.{ID_Lease} = ? ORDER BY P.{ID_LeasePoly}, P.{SortNumber}, P.{ID_LeasePoint}");
        q.bind(0, idLease).exec();
        while (q.next())
            points[index.value(q.value(0).toInt())].add(q.value(1).toInt(), readPoint(q, 2));
    }

    ContourOptions options;
    options.Kind = ContourKind::LeasePoly;
    options.AreaAbsolute = settings.AreaAbsolute;
    std::vector<ContourResult> results;
    results.reserve(keys.size());
    LenLineWriter lengths(ctx);
    for (size_t i = 0; i < keys.size(); ++i) {
        // A polygon without points has an empty PointRows, so the length writer below does nothing
        // for it.
        const ContourResult r = points[i].points.empty() ? LeasePolygonFromParcel(parcels[i])
                                                         : RecalcContour(points[i].points, options);
        lengths.write(points[i]);
        RecordUpdate u(t.record);
        // The extent is written for each polygon, whereas area, perimeter and centre depend on the
        // result's flags.
        u.set("XMin", r.XMin);
        u.set("YMin", r.YMin);
        u.set("XMax", r.XMax);
        u.set("YMax", r.YMax);
        setMeasures(u, r);
        u.exec(ctx, keys[i]);
        results.push_back(r);
    }

    // Summed from the results in memory, so the polygons are not read back. A lease without
    // polygons also gets here, and its row takes whatever the sum of an empty list returns.
    const LeaseTotals totals = SumLeasePolygons(results);
    const char* lt = "Lease";
    SqlStatement& update = ctx.statement("UPDATE {Lease} SET {XMin} = ?, {YMin} = ?, {XMax} = ?, {YMax} = ?, "
                                         "{Area} = ?, {Perimetr} = ? WHERE {ID_Lease} = ?");
    update.bind(0, Sql::number(totals.XMin, lt, "XMin"))
        .bind(1, Sql::number(totals.YMin, lt, "YMin"))
        .bind(2, Sql::number(totals.XMax, lt, "XMax"))
        .bind(3, Sql::number(totals.YMax, lt, "YMax"))
        .bind(4, Sql::number(totals.Area, lt, "Area"))
        .bind(5, Sql::number(totals.Perimetr, lt, "Perimetr"))
        .bind(6, idLease)
        .exec();
    transaction.commit();
}
} // namespace Geometry::Db
