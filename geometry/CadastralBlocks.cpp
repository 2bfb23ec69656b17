/*
 * Finds the cadastral blocks that contain a parcel's point, and works out the next free number
 * under a number prefix. For the blocks, a query first narrows the candidates by extent, then each
 * candidate's polygon is decoded and tested by counting ray crossings. For numbering, the order
 * matters: take the prefix lock inside an open transaction, read the greatest number, derive its
 * successor, and store it before committing. A lock taken after the read would let two sessions
 * derive the same number.
 */
#include "geometry/CadastralBlocks.h"

#include "common/VlmFunctionsText.h"
#include "geometry/GeometryDbSql.h"
#include "geometry/SegmentTools.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"

#include <algorithm>
#include <memory>

namespace Geometry {

bool BlockContainsPoint(const PolygonShape& block, double px, double py, const PrecisionSettings& settings) {
    const double westX = block.XMin - 1000;
    const double eastX = block.XMax + 1000;
    int west = 0;
    int east = 0;
    const size_t n = block.Points.size();
    for (size_t part = 0; part < block.Parts.size(); ++part) {
        const size_t begin = part == 0 ? 0 : size_t(block.Parts[part]);
        const size_t end = part + 1 < block.Parts.size() ? size_t(block.Parts[part + 1]) : n;
        auto edge = [&](const ShpPoint& a, const ShpPoint& b) {
            // Shape points are (easting, northing), so the point goes in as (py, px) and both rays
            // keep the northing px.
            if (IntersectSegments(2, a.X, a.Y, 0, b.X, b.Y, 0, py, px, 0, westX, px, 0, settings).Result == 1)
                ++west;
            if (IntersectSegments(2, a.X, a.Y, 0, b.X, b.Y, 0, py, px, 0, eastX, px, 0, settings).Result == 1)
                ++east;
        };
        // With Parts {0, 5} and 9 points, the parts cover points 0 to 4 and 5 to 8. Closing needs
        // at least three points, since closing a two-point part would count its one edge twice.
        const size_t last = std::min(end, n);
        for (size_t i = begin; i + 1 < last; ++i)
            edge(block.Points[i], block.Points[i + 1]);
        // A part left open is closed back to its first point.
        if (last >= begin + 3 && !(block.Points[last - 1] == block.Points[begin]))
            edge(block.Points[last - 1], block.Points[begin]);
    }
    // Crossings are summed over all parts, so a hole needs no marking: in a square from 0 to 10
    // with a hole from 3 to 6, easting 4 crosses two edges each way and is outside.
    return west % 2 == 1 || east % 2 == 1;
}

std::optional<QString> NextCadastralNumber(const QString& lastIkn) {
    const QString digits = VlmFunctions::DigitsOnly(lastIkn.trimmed());
    // The 19 digits split 10, 2, 3 and 4, so the parcel part starts at 15: 0123456789:01:002:0041
    // gives 0123456789:01:002:0042.
    const qint64 n = qint64(VlmFunctions::StrToIntLenient(digits.mid(15, 4))) + 1;
    if (n > 9999)
        return std::nullopt;
    return digits.mid(0, 10) + QLatin1Char(':') + digits.mid(10, 2) + QLatin1Char(':') + digits.mid(12, 3) +
           QLatin1Char(':') + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

namespace Db {

QStringList BlocksContaining(DbConnection& connection, int idObject, double px, double py,
                             const PrecisionSettings& settings) {
    const QSqlDatabase db = connection.database();
    const SqlDialect& d = connection.dialect();
    SqlStatement extent(
        db, d,
        QStringLiteral("SELECT {ObjXmin}, {ObjYmin}, {ObjXmax}, {ObjYmax} FROM {ObjShp} WHERE "
                       "{ID_Object} = ?"));
    extent.bind(0, idObject).exec();
    // Without a shape record the extent stays at zeros and the search still runs.
    qint64 e[4] = {0, 0, 0, 0};
    if (extent.next())
        for (int i = 0; i < 4; ++i)
            e[i] = VlmFunctions::RoundHalfEven(extent.number(i));
    // The block's northing range against the parcel's, and its easting range.
    SqlStatement candidates(
        db, d,
        QStringLiteral("SELECT {ID_Object}, {IKN} FROM {Object} WHERE ") +
            d.likeCondition(QStringLiteral("{Address}")) +
            QStringLiteral(" AND NOT ((? > {XMax}) OR (? < {XMin})) AND NOT ((? > {YMax}) OR (? < {YMin})) "
                           "ORDER BY {ID_Object}"));
    // The shape's Y is the northing, which the Object table keeps in X, so elements 1 and 3 meet
    // XMax and XMin. Extents that only touch still count as meeting.
    candidates.bind(0, SqlDialect::likePattern(QStringLiteral("Кадастровый блок"), SqlDialect::Match::Prefix))
        .bind(1, double(e[1]))
        .bind(2, double(e[3]))
        .bind(3, double(e[0]))
        .bind(4, double(e[2]))
        .exec();
    std::vector<std::pair<int, QString>> blocks;
    while (candidates.next())
        blocks.emplace_back(candidates.value(0).toInt(), candidates.value(1).toString());

    SqlStatement shape(
        db, d,
        QStringLiteral("SELECT {ObjParts}, {ObjPoints}, {Polygon}, {ObjXmin}, {ObjYmin}, {ObjXmax}, "
                       "{ObjYmax} FROM {ObjShp} WHERE {ID_Object} = ?"));
    QStringList found;
    for (const auto& [key, ikn] : blocks) {
        shape.bind(0, key).exec();
        if (!shape.next())
            continue;
        std::optional<PolygonShape> s = DecodePolygonBlob(
            shape.value(2).toByteArray(), shape.value(0).toLongLong(), shape.value(1).toLongLong());
        if (!s)
            continue;
        // The ray ends are placed from this extent, so it must be set before the test.
        s->XMin = shape.number(3);
        s->YMin = shape.number(4);
        s->XMax = shape.number(5);
        s->YMax = shape.number(6);
        if (BlockContainsPoint(*s, px, py, settings))
            found << ikn;
    }
    return found;
}

NumbersUnder NumbersUnderPrefix(DbConnection& connection, const QString& prefix, int currentObject) {
    const SqlDialect& d = connection.dialect();
    // Plain LIKE: the prefix is digits and colons, compared as written. The
    // blocks themselves hold numbers of their own and are left out.
    SqlStatement q(
        connection.database(), d,
        QStringLiteral("SELECT {IKN} FROM {Object} WHERE {IKN} LIKE ? ESCAPE '\\' AND {ID_Object} <> ? "
                       "AND NOT (") +
            d.likeCondition(QStringLiteral("{Address}")) + QStringLiteral(")"));
    q.bind(0, SqlDialect::likePattern(prefix, SqlDialect::Match::Prefix))
        .bind(1, currentObject)
        .bind(2, SqlDialect::likePattern(QStringLiteral("Кадастровый блок"), SqlDialect::Match::Prefix))
        .exec();
    // The greatest in character order, whatever the server's collation.
    NumbersUnder r;
    while (q.next()) {
        ++r.Count;
        const QString ikn = q.value(0).toString();
        // Character order matches numeric order only while parts are zero-padded: 0099 sorts
        // before 0100, but 99 after 100. With no rows, Count stays 0 and LastIkn empty.
        if (r.Count == 1 || ikn > r.LastIkn)
            r.LastIkn = ikn;
    }
    return r;
}

void LockCadastralPrefix(DbConnection& connection, const QString& prefix) {
    if (connection.dialect().kind() != DbKind::PostgreSQL)
        return;
    SqlStatement q(connection.database(), connection.dialect(),
                   QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"));
    // Two prefixes with the same hash merely wait for each other.
    q.bind(0, QStringLiteral("IKN:") + prefix).exec();
}
} // namespace Db
} // namespace Geometry
