/*
 * Recalculates a parcel's contours, shape record and land balance in the database, and renumbers
 * contour points. The public routines each open a transaction, read rows through prepared
 * statements, pass them to calculation code that works on plain structures, and write the results
 * back, committing as the last step. A full recalculation streams points through one BoundaryWalk,
 * which hands them back for storing, then writes the measures, the shape and, if the settings ask
 * for it, the balance. The helpers open no transaction of their own and work inside the caller's.
 */
#include "geometry/GeometryDb.h"

#include "common/VlmFunctionsText.h"
#include "geometry/BoundaryRecalc.h"
#include "geometry/GeometryDbSql.h"
#include "geometry/PolygonBlob.h"
#include "geometry/SegmentTools.h"
#include "geometry/ShapeRow.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"
#include "shell/Settings.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace Geometry::Db {

namespace {
using Context = SqlStatements;

struct ParcelRow {
    int idType = 0; // Null reads as 0, a polygon parcel
    QString address;
};

// Reads what the shape record needs besides the points. A missing parcel throws, so the callers
// stop before they have written anything.
ParcelRow readParcel(Context& ctx, int idObject) {
    SqlStatement& q =
        ctx.prepare(QStringLiteral("SELECT {ID_Type}, {Address} FROM {Object} WHERE {ID_Object} = ?"));
    q.bind(0, idObject).exec();
    if (!q.next())
        throw VlmError(QStringLiteral("Участок с кодом %1 не найден").arg(idObject));
    return {q.value(0).toInt(), q.value(1).toString()};
}

// Contour points of the parcel, contour by contour in vertex order.
const char* const kShapeRows = "SELECT P.{Number}, P.{X}, P.{Y}, P.{ID_Polygon} FROM {Polygon} L "
                               "JOIN {Point} P ON P.{ID_Polygon} = L.{ID_Polygon} WHERE L.{ID_Object} = ? "
                               "ORDER BY P.{ID_Polygon}, P.{SortNumber}, P.{ID_Point}";

void writeObjectShape(Context& ctx, int idObject, const ParcelRow& parcel,
                      const std::vector<ShapeVertex>& rows) {
    WriteShapeRow(ctx, idObject, ObjectShape(rows, parcel.idType), parcel.address);
}

// Loads the parcel's area, its soil groups and its plan contours, has the balance calculated and
// stores the five area columns if the result asks for that. It does not test the automatic-balance
// setting to decide whether to run; that is left to the caller.
BalanceTable landBalance(Context& ctx, int idObject, const RecalcSettings& settings) {
    SqlStatement& parcel = ctx.prepare(QStringLiteral("SELECT {Area} FROM {Object} WHERE {ID_Object} = ?"));
    parcel.bind(0, idObject).exec();
    if (!parcel.next())
        throw VlmError(QStringLiteral("Участок с кодом %1 не найден").arg(idObject));
    const double area = parcel.number(0);

    std::vector<SoilGroupArea> soil;
    SqlStatement& ground = ctx.prepare(QStringLiteral(
        "SELECT {ID_TypeLand}, {Area} FROM {Ground} WHERE {ID_Object} = ? ORDER BY {ID_Ground}"));
    ground.bind(0, idObject).exec();
    while (ground.next())
        soil.push_back({ground.value(0).toInt(), ground.number(1)});

    std::vector<PlanContourArea> plan;
    // Outer joins keep a contour whose land type or use is missing, so its area still enters the
    // balance. The key of the joined row is what tells a missing reference from a present one.
    SqlStatement& land = ctx.prepare(QStringLiteral(
        "SELECT T.{ID_TypeLand}, T.{Number}, U.{ID_TypeUses}, U.{Number}, L.{Area} FROM {Land} L "
        "LEFT JOIN {TypeLand} T ON T.{ID_TypeLand} = L.{ID_TypeLand} "
        "LEFT JOIN {TypeUses} U ON U.{ID_TypeUses} = L.{ID_TypeUses} "
        "WHERE L.{ID_Object} = ? ORDER BY L.{ID_Land}"));
    land.bind(0, idObject).exec();
    while (land.next()) {
        PlanContourArea p;
        if (!land.value(0).isNull())
            p.LandTypeCode = VlmFunctions::StrToIntLenient(land.value(1).toString());
        if (!land.value(2).isNull())
            p.UseCode = land.value(3).toString();
        p.Area = land.number(4);
        plan.push_back(std::move(p));
    }

    // This is the calculation on loaded rows, not the function of the same name below, which takes
    // a connection.
    const LandBalanceResult r = CalcLandBalance(soil, plan, area, settings.AutoLandBalance);
    // The balance is returned in either case; WriteParcel governs only whether the parcel's
    // columns are overwritten.
    if (r.WriteParcel) {
        const char* t = "Object";
        SqlStatement& update = ctx.prepare(QStringLiteral(
            "UPDATE {Object} SET {Area_Ground} = ?, {Area_Garden} = ?, {Area_Field} = ?, {Area_Agro} = ?, "
            "{Area_Build} = ? WHERE {ID_Object} = ?"));
        update.bind(0, Sql::optionalNumber(r.Columns.Area_Ground, t, "Area_Ground"))
            .bind(1, Sql::optionalNumber(r.Columns.Area_Garden, t, "Area_Garden"))
            .bind(2, Sql::optionalNumber(r.Columns.Area_Field, t, "Area_Field"))
            .bind(3, Sql::optionalNumber(r.Columns.Area_Agro, t, "Area_Agro"))
            .bind(4, Sql::optionalNumber(r.Columns.Area_Build, t, "Area_Build"))
            .bind(5, idObject)
            .exec();
    }
    return r.Balance;
}

// The last step shared by the full recalculation and the shape rebuild. The shape is written in
// every case, while nullopt tells the caller that the automatic balance is off and was not
// calculated.
std::optional<BalanceTable> shapeAndBalance(Context& ctx, int idObject, const ParcelRow& parcel,
                                            const std::vector<ShapeVertex>& rows,
                                            const RecalcSettings& settings) {
    writeObjectShape(ctx, idObject, parcel, rows);
    if (!settings.AutoLandBalance)
        return std::nullopt;
    return landBalance(ctx, idObject, settings);
}

// A text column keeps its Null when the new value is empty.
QVariant textValue(const std::optional<QString>& stored, const QString& value) {
    if (value.isEmpty() && !stored)
        return Sql::nullText();
    return value;
}

// Null and the empty string count as equal, so a point is not written again over that difference
// alone.
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b) {
    return a.value_or(QString()) == b.value_or(QString());
}

// A point as it was read, to write back only the points that changed.
struct StoredPoint {
    int key = 0;
    std::optional<double> LenLine, CutIn, DCut;
    std::optional<QString> Flag, Litera;
};

std::optional<QString> optionalText(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// Points read by one statement of a recalculation.
constexpr size_t kPointPage = 500;

// Blanks around the number are accepted. The message quotes the setting as stored, with its
// blanks, so the user can recognise it.
int parseDecimals(Setting id) {
    const QString text = Settings::Text(id).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw VlmError(QStringLiteral("%1 is not a valid integer value").arg(quotedText(Settings::Text(id))));
    return value;
}
} // namespace

// Kinds run from 1 to 8 and are used directly as indexes, so element 0 of Decimals keeps its
// default. One setting that is not an integer makes the whole call throw.
RecalcSettings RecalcSettingsFromSettings() {
    RecalcSettings s;
    for (int kind = 1; kind <= 8; ++kind)
        s.Precision.Decimals[size_t(kind)] = parseDecimals(Settings::DecimalsSetting(kind));
    s.AreaAbsolute = Settings::Choice(Setting::RadioGroup7) == 1;     // "-|+"
    s.AutoLandBalance = Settings::Choice(Setting::RadioGroup31) == 0; // "Да|Нет"
    return s;
}

// Contours are taken in key order and their points in vertex order, and the walk sees them as one
// stream. Only points whose measures changed are updated. An exception anywhere leaves the
// function before the commit.
ParcelRecalcResult RecalcContours(DbConnection& connection, int idObject, const RecalcSettings& settings) {
    Context ctx(connection);
    Transaction transaction(connection);
    Sql::HoldParcels(connection);
    ParcelRecalcResult result;
    const ParcelRow parcel = readParcel(ctx, idObject);

    std::vector<int> contourKeys;
    {
        SqlStatement& q = ctx.prepare(
            QStringLiteral("SELECT {ID_Polygon} FROM {Polygon} WHERE {ID_Object} = ? ORDER BY {ID_Polygon}"));
        q.bind(0, idObject).exec();
        while (q.next())
            contourKeys.push_back(q.value(0).toInt());
    }
    // A parcel without contours keeps its stored shape and balance, and Recalculated is not set,
    // so the caller can tell that nothing was done.
    if (contourKeys.empty()) {
        transaction.commit();
        return result;
    }

    // A contour at a time, its points a page at a time: only a page, the
    // points' keys in order and the shape record's vertices are held.
    SqlStatement& order = ctx.prepare(QStringLiteral(
        "SELECT {ID_Point} FROM {Point} WHERE {ID_Polygon} = ? ORDER BY {SortNumber}, {ID_Point}"));
    SqlStatement& vectors = ctx.prepare(QStringLiteral(
        "SELECT V.{ID_Point}, V.{Litera} FROM {Vector} V JOIN {Point} P ON P.{ID_Point} = V.{ID_Point} "
        "WHERE P.{ID_Polygon} = ? ORDER BY V.{ID_Point}, V.{ID_Vector}"));
    // The page statement of a width: the time SQLite takes to prepare a list
    // of marks grows with the square of its length, so a contour of a few
    // points is not read through the full page's list. Widths are powers of
    // two up to the full page, so a recalculation prepares few of them.
    std::map<size_t, SqlStatement*> pages;
    // Picks the narrowest prepared list that holds `count` keys and returns it with its width: 20
    // keys use the list of 32, and 300 use the full 500, since 512 is cut to the page size. The
    // pointers kept in `pages` rely on ctx holding its statements in place while others are
    // prepared.
    const auto pageOf = [&](size_t count) -> std::pair<SqlStatement*, size_t> {
        size_t width = 8;
        while (width < count && width < kPointPage)
            width *= 2;
        width = std::min(width, kPointPage);
        SqlStatement*& page = pages[width];
        if (!page) {
            QString marks = QStringLiteral("?");
            for (size_t i = 1; i < width; ++i)
                marks += QStringLiteral(", ?");
            page = &ctx.prepare(QStringLiteral("SELECT {ID_Point}, {Number}, {X}, {Y}, {Z}, {LenLine}, "
                                               "{CutIn}, {DCut}, {Flag}, {Litera} "
                                               "FROM {Point} WHERE {ID_Point} IN (") +
                                marks + QStringLiteral(")"));
        }
        return {page, width};
    };
    const char* t = "Point";
    SqlStatement& update = ctx.prepare(
        QStringLiteral("UPDATE {Point} SET {LenLine} = ?, {CutIn} = ?, {DCut} = ?, {Flag} = ?, {Litera} = ? "
                       "WHERE {ID_Point} = ?"));

    BoundaryWalk walk(parcel.idType < 1);
    // Element c belongs to contourKeys[c]; WriteMeasures receives the two side by side, so their
    // order must stay the same.
    std::vector<BoundaryContour> contours(contourKeys.size());
    // The shape record reads the same points in the same order.
    std::vector<ShapeVertex> rows;
    std::vector<int> keys;
    std::vector<std::optional<BoundaryPoint>> points(kPointPage);
    QHash<size_t, StoredPoint> held; // points handed to the walk and not yet back
    QHash<int, size_t> at;           // ID_Point -> place in the page
    for (size_t c = 0; c < contourKeys.size(); ++c) {
        keys.clear();
        order.bind(0, contourKeys[c]).exec();
        while (order.next())
            keys.push_back(order.value(0).toInt());
        // The letters of the vectors attached to each point, collected for the whole contour
        // before its pages are read.
        QHash<int, QStringList> literas;
        vectors.bind(0, contourKeys[c]).exec();
        while (vectors.next())
            literas[vectors.value(0).toInt()] << vectors.value(1).toString();

        // Called when the walk is done with point i of this contour, which may be after its page
        // has been replaced. The index is the same one used to fill `held`, and take removes the
        // entry, so memory does not grow with the contour.
        walk.BeginContour([&](size_t i, BoundaryPoint& p) {
            const StoredPoint s = held.take(i);
            // Exact comparison on purpose: an unchanged value is the same double, and a Null that
            // became 0 counts as a change.
            if (p.LenLine == s.LenLine && p.CutIn == s.CutIn && p.DCut == s.DCut &&
                sameText(p.Flag, s.Flag) && p.Litera == s.Litera.value_or(QString()))
                return;
            update.bind(0, Sql::optionalNumber(p.LenLine, t, "LenLine"))
                .bind(1, Sql::optionalNumber(p.CutIn, t, "CutIn"))
                .bind(2, Sql::optionalNumber(p.DCut, t, "DCut"))
                .bind(3, p.Flag ? textValue(s.Flag, *p.Flag) : Sql::nullText())
                .bind(4, textValue(s.Litera, p.Litera))
                .bind(5, s.key)
                .exec();
        });
        // A contour of 1200 points is read as 500, 500 and 200, the last through the list of 256.
        for (size_t from = 0; from < keys.size(); from += kPointPage) {
            const size_t count = std::min(kPointPage, keys.size() - from);
            at.clear();
            const auto [statement, width] = pageOf(count);
            SqlStatement& page = *statement;
            // Every mark of the list needs a value. Repeating a key inside IN returns no extra
            // row, and each repeat maps to the same place, count - 1.
            for (size_t i = 0; i < width; ++i) {
                // A short last page repeats its last key.
                const int key = keys[from + std::min(i, count - 1)];
                page.bind(int(i), key);
                at.insert(key, std::min(i, count - 1));
            }
            page.exec();
            std::vector<StoredPoint> stored(count);
            while (page.next()) {
                // IN promises no row order, so the key finds the point's place in the contour.
                const size_t i = at.value(page.value(0).toInt());
                BoundaryPoint p;
                p.Number = page.number(1);
                p.X = page.number(2);
                p.Y = page.number(3);
                p.Z = page.number(4);
                p.LenLine = page.optionalNumber(5);
                p.CutIn = page.optionalNumber(6);
                p.DCut = page.optionalNumber(7);
                p.Flag = optionalText(page.value(8));
                const auto vector = literas.constFind(page.value(0).toInt());
                if (vector != literas.constEnd())
                    p.VectorLiteras = *vector;
                // Taken before p is moved away and before the walk changes it, since this copy is
                // what the callback compares against.
                stored[i] = {page.value(0).toInt(),      p.LenLine, p.CutIn, p.DCut, p.Flag,
                             optionalText(page.value(9))};
                points[i] = std::move(p);
            }
            // A second pass in contour order, because the rows above may have come in any order
            // while the walk and the shape need the vertices in sequence.
            for (size_t i = 0; i < count; ++i) {
                if (!points[i])
                    throw VlmError(QStringLiteral("Точка с кодом %1 не найдена").arg(keys[from + i]));
                rows.push_back({points[i]->Number, points[i]->X, points[i]->Y, contourKeys[c]});
                // Must be in place before Add, since from then on the walk may hand the point
                // back.
                held.insert(from + i, std::move(stored[i]));
                walk.Add(std::move(*points[i]));
                // An optional stays filled after its value is moved out. Without the reset, a
                // point missing from the next page would pass the check above with old contents.
                points[i].reset();
            }
        }
        walk.EndContour(contours[c]);
    }
    // The totals need all contours, so Finish comes after the loop. The measures are written
    // before the balance, which reads the parcel's area from the database again.
    const ParcelTotals totals = walk.Finish(settings.Precision);
    WriteMeasures(ctx, contours, contourKeys, totals, idObject);
    result.LandBalance = shapeAndBalance(ctx, idObject, parcel, rows, settings);
    result.Recalculated = true;
    transaction.commit();
    return result;
}

// Rebuilds the shape from the stored coordinates without recalculating any measures. Unlike
// RecalcContours it does not stop for a parcel without contours: the shape is then written from an
// empty list of vertices.
std::optional<BalanceTable> BuildObjectShape(DbConnection& connection, int idObject,
                                             const RecalcSettings& settings) {
    Context ctx(connection);
    Transaction transaction(connection);
    Sql::HoldParcels(connection);
    const ParcelRow parcel = readParcel(ctx, idObject);
    std::vector<ShapeVertex> rows;
    SqlStatement& q = ctx.prepare(QString::fromLatin1(kShapeRows));
    q.bind(0, idObject).exec();
    while (q.next())
        rows.push_back({q.number(0), q.number(1), q.number(2), q.value(3).toInt()});
    const std::optional<BalanceTable> balance = shapeAndBalance(ctx, idObject, parcel, rows, settings);
    transaction.commit();
    return balance;
}

// An explicit request, so the balance is calculated even when the automatic one is switched off.
// The setting is still passed on to the calculation.
BalanceTable CalcLandBalance(DbConnection& connection, int idObject, const RecalcSettings& settings) {
    Context ctx(connection);
    Transaction transaction(connection);
    Sql::HoldParcels(connection);
    const BalanceTable balance = landBalance(ctx, idObject, settings);
    transaction.commit();
    return balance;
}

// Numbers the points of one contour anew in their present order. `kind` selects the table and the
// column naming the owner; an unknown kind returns before a transaction is opened.
void RenumberPoints(DbConnection& connection, int kind, int idContour) {
    const char* table = nullptr;
    const char* owner = nullptr;
    switch (kind) {
    case RenumberParcelContour:
        table = "Point", owner = "ID_Polygon";
        break;
    case RenumberSoilGroup:
        table = "GroundPoint", owner = "ID_Ground";
        break;
    case RenumberPlanContour:
        table = "LandPoint", owner = "ID_Land";
        break;
    default:
        return;
    }
    Context ctx(connection);
    Transaction transaction(connection);
    // Table and column names cannot be bound as parameters, so they are put into the text from the
    // fixed literals above; the contour's key is bound.
    const QString names =
        QStringLiteral("{%1} WHERE {%2} = ?").arg(QLatin1String(table), QLatin1String(owner));

    // `keys`, `rows` and `before` are filled together, and the new numbers are read by the same
    // index, so entry i means the same point in each. ID_Point settles the order of points with
    // equal SortNumber.
    std::vector<int> keys;
    std::vector<RenumberPoint> rows;
    std::vector<std::pair<double, double>> before; // Number, SortNumber
    SqlStatement& q =
        ctx.prepare(QStringLiteral("SELECT {ID_Point}, {X}, {Y}, {Number}, {SortNumber} FROM ") + names +
                    QStringLiteral(" ORDER BY {SortNumber}, {ID_Point}"));
    q.bind(0, idContour).exec();
    while (q.next()) {
        keys.push_back(q.value(0).toInt());
        rows.push_back({q.number(1), q.number(2)});
        before.emplace_back(q.number(3), q.number(4));
    }
    // Qualified in order to reach the calculation in the outer namespace; the plain name would
    // find this function's own overload first.
    const Renumbering r = Geometry::RenumberPoints(rows);
    SqlStatement& update =
        ctx.prepare(QStringLiteral("UPDATE {%1} SET {Number} = ?, {SortNumber} = ? WHERE {ID_Point} = ?")
                        .arg(QLatin1String(table)));
    // Rows that already hold both new numbers are skipped, so renumbering a contour in good order
    // writes nothing.
    for (size_t i = 0; i < keys.size(); ++i) {
        if (before[i].first == r.Numbers[i] && before[i].second == r.SortNumbers[i])
            continue;
        update.bind(0, r.Numbers[i]).bind(1, r.SortNumbers[i]).bind(2, keys[i]).exec();
    }
    transaction.commit();
}
} // namespace Geometry::Db
