/*
 * Merges cut-outs that touch a parcel's outline into that outline and rewrites the parcel as one
 * contour. The geometry part works on rows in memory, and the Db part reads them, runs the steps
 * inside a transaction and stores the result. Points are first inserted where one ring's vertex
 * lies on another ring's side, because joining compares vertices only. The rows are then split
 * into rings, rings sharing vertices with the first are merged into it, the remaining ones are
 * given a direction, and all are renumbered. CutOutRing::Matched carries the outcome between these
 * steps: a ring with a count above 0 is already part of the first and is skipped afterwards.
 */
#include "geometry/CutOuts.h"

#include "common/VlmFunctionsText.h"
#include "geometry/GeometryDbSql.h"
#include "geometry/RingClosure.h"
#include "geometry/RingNesting.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"
#include "platform/system/IniFile.h"
#include "shell/Settings.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Geometry {
namespace {
using ld = long double;

// The parameters widen the stored doubles before the subtraction, so differences of large
// coordinates are squared and summed in long double.
ld distance(ld x1, ld y1, ld x2, ld y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// Exact comparison on purpose of ring closing: a closing row repeats its first row's stored
// values, whereas a different vertex that is merely near must not end the ring. Matching between
// rings uses PointsClose instead.
bool sameNumberAndPlace(const CutOutPoint& a, const CutOutPoint& b) {
    return a.Number == b.Number && a.X == b.X && a.Y == b.Y;
}
} // namespace

// Takes the cosine at N from the three side lengths by the law of cosines. The test is one of
// angle, so the sideways offset it admits grows with the segment. With P (0,0), C (10,0) and
// tolerance 0.999, N (5,0.1) gives (25.01 + 25.01 - 100) / 50.02 = -0.9992 and is accepted, while
// N (5,0.2) gives about -0.9968 and is not. On a segment of 100 an offset of 1 at the middle still
// passes.
bool LiesOnSegment(double px, double py, double nx, double ny, double cx, double cy, double tolerance) {
    const ld a = distance(px, py, nx, ny);
    const ld b = distance(nx, ny, cx, cy);
    const ld d = distance(px, py, cx, cy);
    const ld twice = 2 * a * b;
    const ld cosine = twice == 0 ? 0 : (a * a + b * b - d * d) / twice;
    // Rounding before the comparison absorbs floating-point noise: a point exactly on the line may
    // give a cosine a hair below -1, which would fail the lower bound unrounded.
    const qint64 c = VlmFunctions::RoundHalfEven(cosine * 1e9L);
    return c >= -1000000000LL && c <= VlmFunctions::RoundHalfEven(-ld(tolerance) * 1e9L);
}

// Tests each side of the contour against every source row. The contour itself is not changed, so
// After refers to the rows as passed in, however many insertions precede it. The side from an open
// ring's last row back to its first is not tested, since only neighbouring rows form a segment.
std::vector<CutOutInsertion> CutOutInsertions(const std::vector<CutOutPoint>& contour,
                                              const std::vector<CutOutPoint>& source, double tolerance) {
    std::vector<CutOutInsertion> out;
    size_t ringStart = 0;
    for (size_t i = 0; i < contour.size(); ++i) {
        // A ring's first row has no side leading to it; pairing it with the row before would make
        // a false segment between two rings.
        if (i == ringStart)
            continue;
        const CutOutPoint& p = contour[i - 1];
        const CutOutPoint& c = contour[i];
        const ld d = distance(p.X, p.Y, c.X, c.Y);
        std::vector<std::pair<double, double>> onSegment;
        for (size_t r = 0; r < source.size(); ++r) {
            const CutOutPoint& n = source[r];
            if (!LiesOnSegment(p.X, p.Y, n.X, n.Y, c.X, c.Y, tolerance))
                continue;
            // Closed rings hold their first place twice, so equal coordinates are taken once per
            // segment. The skipped row still counts in r, which keeps the numbers tied to source
            // positions.
            if (std::find(onSegment.begin(), onSegment.end(), std::make_pair(n.X, n.Y)) != onSegment.end())
                continue;
            onSegment.emplace_back(n.X, n.Y);
            const ld a = distance(p.X, p.Y, n.X, n.Y);
            CutOutInsertion ins;
            ins.After = i - 1;
            // With P numbered 3 and the second source row (r = 1) the new number is 3 * 10 + 2 =
            // 32.
            ins.Number = p.Number * 10 + double(r + 1);
            // The share of the way from P to C, divided by 100, places the point after P and
            // orders several points on one side by distance, whatever their source order. Halfway
            // along a side from sort number 4 gives 4 + 0.005 = 4.005. The addition is at most
            // about 0.01, so the next row must be further away than that to stay behind. The check
            // of d prevents a division by zero.
            ins.SortNumber =
                d == 0
                    ? p.SortNumber
                    : double(p.SortNumber + VlmFunctions::RoundHalfEvenValue(a / d / 100 * 100000) / 100000);
            ins.X = n.X;
            ins.Y = n.Y;
            ins.Z = n.Z;
            out.push_back(ins);
        }
        if (sameNumberAndPlace(c, contour[ringStart]))
            ringStart = i + 1;
    }
    return out;
}

// A ring is pushed before any row is looked at, so a parcel without rows leaves one empty ring;
// the later steps have to accept empty rings.
void AppendCutOutRings(std::vector<CutOutRing>& rings, int idObject, const std::vector<CutOutPoint>& rows) {
    rings.push_back({idObject, 0, {}});
    for (size_t i = 0; i < rows.size(); ++i) {
        // When the previous contour ended with a closing row, an empty ring is already waiting,
        // and the check for it avoids adding a second.
        if (i > 0 && rows[i].Contour != rows[i - 1].Contour && !rings.back().Points.empty())
            rings.push_back({idObject, 0, {}});
        CutOutRing& ring = rings.back();
        // Evaluated before the row is added, so the size counts the points already held. Excluding
        // the last row keeps a finished parcel from leaving an empty ring at the end.
        const bool closes = ring.Points.size() >= 2 && i + 1 < rows.size() &&
                            sameNumberAndPlace(rows[i], ring.Points.front());
        ring.Points.push_back(rows[i]);
        ring.Points.back().Link = 0;
        if (closes)
            rings.push_back({idObject, 0, {}});
    }
}

namespace {
// The sequence of ring 0 with ring k inserted at its first linked point.
void joinInto(CutOutRing& first, const CutOutRing& other) {
    std::vector<CutOutPoint>& a = first.Points;
    const std::vector<CutOutPoint>& b = other.Points;
    // Begin at the first unlinked point.
    const auto unlinked = std::find_if(a.begin(), a.end(), [](const CutOutPoint& p) { return p.Link == 0; });
    // Starting on an unlinked point keeps a run of linked points from being split over the end of
    // the list. In a closed ring this brings the equal first and last points together inside the
    // list; the duplicate is dropped below.
    if (unlinked != a.end())
        std::rotate(a.begin(), unlinked, a.end());

    std::vector<CutOutPoint> seq;
    bool inserted = false;
    for (size_t i = 0; i < a.size(); ++i) {
        const CutOutPoint& p = a[i];
        if (p.Link == 0 || !inserted) {
            seq.push_back(p);
        } else {
            // After the insertion, only the last point of a linked run is kept: it is where the
            // outline leaves the shared stretch. The points between lie on the border that
            // disappears.
            const bool last = i + 1 == a.size();
            if (last || a[i + 1].Link == 0)
                seq.push_back(p);
        }
        if (p.Link == 0 || inserted)
            continue;
        inserted = true;
        const auto g =
            std::find_if(b.begin(), b.end(), [&](const CutOutPoint& q) { return q.Key == p.Link; });
        if (g == b.end())
            continue;
        const size_t gi = size_t(g - b.begin());
        const size_t n = b.size();
        // Walks away from the shared stretch: forward when the next point is unlinked, otherwise
        // backward. At the last index the previous point decides, as there is no next one without
        // wrapping.
        int step;
        if (gi + 1 < n)
            step = b[gi + 1].Link == 0 ? 1 : -1;
        else
            step = n > 1 && b[gi - 1].Link == 0 ? -1 : 1;
        size_t j = gi;
        // The index wraps round the ring, and the count of n steps ends the walk even if no linked
        // point stops it.
        for (size_t walked = 0; walked < n; ++walked) {
            j = (j + n + size_t(step)) % n;
            if (b[j].Link != 0)
                break;
            seq.push_back(b[j]);
        }
    }
    std::vector<CutOutPoint> out;
    for (const CutOutPoint& p : seq)
        if (out.empty() || out.back().X != p.X || out.back().Y != p.Y)
            out.push_back(p);
    if (!out.empty() && (out.back().X != out.front().X || out.back().Y != out.front().Y))
        out.push_back(out.front());
    // Links refer to the ring just joined. Left in place, they would be taken for matches with the
    // next ring.
    for (CutOutPoint& p : out)
        p.Link = 0;
    a = std::move(out);
}
} // namespace

// Each pass joins at most one ring and then stops, because the first ring has changed. The next
// pass compares with the grown outline, so a ring further down the list that touches only the
// joined one is found too. Links are set on both sides before joining; a point matched several
// times keeps the last key.
void JoinCutOutRings(std::vector<CutOutRing>& rings, const PrecisionSettings& settings) {
    for (size_t pass = 1; pass < rings.size(); ++pass) {
        for (size_t k = pass; k < rings.size(); ++k) {
            CutOutRing& ring = rings[k];
            if (ring.Matched != 0)
                continue;
            for (CutOutPoint& p : rings[0].Points)
                for (CutOutPoint& q : ring.Points)
                    if (PointsClose(p.X, p.Y, q.X, q.Y, settings)) {
                        p.Link = q.Key;
                        q.Link = p.Key;
                        ring.Matched += 1;
                    }
            if (ring.Matched != 0) {
                joinInto(rings[0], ring);
                break;
            }
        }
    }
}

// Compares the summed area of each contour group with that of the first group and reverses the
// groups of opposite sign. If the first group has +100 and a separate plot has -40 with a hole of
// +10, its sum of -30 turns both rings, to +40 and -10, so the hole is still subtracted.
void OrientWrittenRings(std::vector<CutOutRing>& rings) {
    // The rings written, each with its contour: a ring begins a new contour
    // when its parcel or its rows' contour is not the previous ring's.
    std::vector<CutOutRing*> written;
    std::vector<PlaceRing> places;
    std::vector<size_t> ringContour;
    std::vector<long double> contourAreas;
    const CutOutRing* previous = nullptr;
    bool newContour = true;
    for (CutOutRing& ring : rings) {
        if (ring.Points.empty())
            continue;
        if (previous && (previous->IdObject != ring.IdObject ||
                         previous->Points.front().Contour != ring.Points.front().Contour))
            newContour = true;
        // Updated before joined rings are skipped, so a change of contour is noticed even when the
        // new contour's first ring was joined; newContour then waits for the next written ring.
        previous = &ring;
        if (ring.Matched != 0)
            continue;
        if (newContour)
            contourAreas.push_back(0);
        newContour = false;
        written.push_back(&ring);
        PlaceRing& p = places.emplace_back();
        for (const CutOutPoint& point : ring.Points)
            p.push_back({point.X, point.Y});
        ringContour.push_back(contourAreas.size() - 1);
        contourAreas.back() += SignedRingArea(p);
    }
    if (written.size() < 2)
        return;
    // The contours counting together, as the boundary recalculation counts
    // them, and the signed area of each such group.
    const std::vector<size_t> groups = ContourGroups(places, ringContour, contourAreas.size());
    std::vector<long double> sums(contourAreas.size(), 0);
    for (size_t c = 0; c < contourAreas.size(); ++c)
        sums[groups[c]] += contourAreas[c];
    const size_t firstGroup = groups[0];
    // When the first group's rings cancel out, the first ring alone supplies the direction; if
    // that is 0 as well, there is nothing to compare with.
    const long double reference = sums[firstGroup] != 0 ? sums[firstGroup] : SignedRingArea(places[0]);
    if (reference == 0)
        return;
    for (size_t k = 0; k < written.size(); ++k) {
        const size_t group = groups[ringContour[k]];
        if (group == firstGroup || sums[group] == 0 || (sums[group] > 0) == (reference > 0))
            continue;
        std::vector<CutOutPoint>& pts = written[k]->Points;
        const bool closed = pts.size() > 1 && pts.back().X == pts.front().X && pts.back().Y == pts.front().Y;
        // The first point stays, and in a closed ring the closing one too: A B C D A becomes A D C
        // B A, an open A B C D becomes A D C B.
        std::reverse(pts.begin() + 1, closed ? pts.end() - 1 : pts.end());
    }
}

std::vector<JoinedPoint> JoinedContourPoints(const std::vector<CutOutRing>& rings) {
    std::vector<JoinedPoint> out;
    double number = 1;
    for (const CutOutRing& ring : rings) {
        if (ring.Matched != 0 || ring.Points.empty())
            continue;
        const double first = number;
        std::vector<JoinedPoint> written;
        for (const CutOutPoint& p : ring.Points)
            written.push_back({number++, p.X, p.Y, p.Z});
        // A ring left open (LastRingOpen: three distinct places or more, its
        // last point not on its first) is closed by a copy of its first
        // point, as the joined ring is, so that its last corner keeps a
        // number of its own.
        if (LastRingOpen(written)) {
            const JoinedPoint& start = written.front();
            written.push_back({number++, start.X, start.Y, start.Z});
        }
        out.insert(out.end(), written.begin(), written.end());
        if (ring.Points.size() > 1) {
            // The closing point repeats the first number; the next ring takes
            // the number it had received.
            out.back().Number = first;
            // A square of five rows gets 1 to 5, its last row is reset to 1, and the counter goes
            // from 6 back to 5 for the next ring. A ring of a single point skips this and uses up
            // its number.
            number -= 1;
        }
    }
    return out;
}

namespace Db {
namespace {
using Context = SqlStatements;

// Reads by position, so every SELECT passed here must list its columns in this order: key, sort
// number, number, X, Y, Z, contour.
CutOutPoint pointRow(const SqlStatement& q) {
    CutOutPoint p;
    p.Key = q.value(0).toInt();
    p.SortNumber = q.number(1);
    p.Number = q.number(2);
    p.X = q.number(3);
    p.Y = q.number(4);
    p.Z = q.optionalNumber(5);
    p.Contour = q.value(6).toInt();
    return p;
}

// Sorting by contour first keeps its rows adjacent, which AppendCutOutRings relies on to see where
// a contour ends. The point key settles equal sort numbers.
std::vector<CutOutPoint> parcelRows(Context& ctx, int idObject) {
    SqlStatement& q = ctx.prepare(
        QStringLiteral("SELECT P.{ID_Point}, P.{SortNumber}, P.{Number}, P.{X}, P.{Y}, P.{Z}, P.{ID_Polygon} "
                       "FROM {Polygon} L "
                       "JOIN {Point} P ON P.{ID_Polygon} = L.{ID_Polygon} WHERE L.{ID_Object} = ? "
                       "ORDER BY P.{ID_Polygon}, P.{SortNumber}, P.{ID_Point}"));
    q.bind(0, idObject).exec();
    std::vector<CutOutPoint> rows;
    while (q.next())
        rows.push_back(pointRow(q));
    return rows;
}

bool convert(Context& ctx, int idObject, int sourceObject, double tolerance) {
    // Read completely before the first insert, so that new points do not become source points
    // themselves when both parcels are the same.
    const std::vector<CutOutPoint> source = parcelRows(ctx, sourceObject);
    std::vector<int> contours;
    SqlStatement& c = ctx.prepare(
        QStringLiteral("SELECT {ID_Polygon} FROM {Polygon} WHERE {ID_Object} = ? ORDER BY {ID_Polygon}"));
    c.bind(0, idObject).exec();
    while (c.next())
        contours.push_back(c.value(0).toInt());
    SqlStatement& points = ctx.prepare(QStringLiteral(
        "SELECT {ID_Point}, {SortNumber}, {Number}, {X}, {Y}, {Z}, {ID_Polygon} FROM {Point} WHERE "
        "{ID_Polygon} = ? ORDER BY {SortNumber}, {ID_Point}"));
    SqlStatement& insert = ctx.prepare(QStringLiteral("INSERT INTO {Point} ({ID_Polygon}, {SortNumber}, "
                                                      "{Number}, {X}, {Y}, {Z}) VALUES (?, ?, ?, ?, ?, ?)"));
    bool any = false;
    for (int contour : contours) {
        std::vector<CutOutPoint> rows;
        points.bind(0, contour).exec();
        while (points.next())
            rows.push_back(pointRow(points));
        for (const CutOutInsertion& ins : CutOutInsertions(rows, source, tolerance)) {
            insert.bind(0, contour)
                .bind(1, Sql::number(ins.SortNumber, "Point", "SortNumber"))
                .bind(2, Sql::number(ins.Number, "Point", "Number"))
                .bind(3, ins.X)
                .bind(4, ins.Y)
                .bind(5, Sql::optionalNumber(ins.Z, "Point", "Z"))
                .exec();
            any = true;
        }
    }
    return any;
}

void join(Context& ctx, int firstObject, int secondObject, const PrecisionSettings& settings) {
    std::vector<CutOutRing> rings;
    // The first parcel goes first because rings[0] is the outline that others are joined into.
    for (int parcel : {firstObject, secondObject}) {
        if (parcel == 0)
            continue;
        AppendCutOutRings(rings, parcel, parcelRows(ctx, parcel));
    }
    JoinCutOutRings(rings, settings);
    OrientWrittenRings(rings);
    const std::vector<JoinedPoint> points = JoinedContourPoints(rings);

    // The result is already in memory, so the old rows can go. The order matters: each DELETE
    // finds its rows through tables that the following ones empty. Only the first parcel's rows
    // are removed.
    SqlStatement& vectors = ctx.prepare(QStringLiteral(
        "DELETE FROM {Vector} WHERE {ID_Point} IN (SELECT P.{ID_Point} FROM {Point} P JOIN {Polygon} L ON "
        "L.{ID_Polygon} = P.{ID_Polygon} WHERE L.{ID_Object} = ?)"));
    vectors.bind(0, firstObject).exec();
    SqlStatement& pointRows =
        ctx.prepare(QStringLiteral("DELETE FROM {Point} WHERE {ID_Polygon} IN (SELECT {ID_Polygon} FROM "
                                   "{Polygon} WHERE {ID_Object} = ?)"));
    pointRows.bind(0, firstObject).exec();
    SqlStatement& contours = ctx.prepare(QStringLiteral("DELETE FROM {Polygon} WHERE {ID_Object} = ?"));
    contours.bind(0, firstObject).exec();

    QSqlDatabase db = ctx.database();
    const int contour =
        ctx.dialect()
            .insertRow(db, QStringLiteral("Polygon"), {"ID_Object", "ID_Layer", "Number", "Area"},
                       {firstObject, 1, 1, 0.0}, QStringLiteral("ID_Polygon"))
            .toInt();
    SqlStatement& insert = ctx.prepare(QStringLiteral("INSERT INTO {Point} ({ID_Polygon}, {SortNumber}, "
                                                      "{Number}, {X}, {Y}, {Z}) VALUES (?, ?, ?, ?, ?, ?)"));
    // The sort number runs on over all rings, while Number repeats at each closing row and so
    // cannot give the order alone.
    int sort = 1;
    for (const JoinedPoint& p : points)
        insert.bind(0, contour)
            .bind(1, sort++)
            .bind(2, p.Number)
            .bind(3, p.X)
            .bind(4, p.Y)
            .bind(5, Sql::optionalNumber(p.Z, "Point", "Z"))
            .exec();
}
} // namespace

double CutOutToleranceFromSettings() {
    // Kept as text with a decimal comma so that the default passes through the same conversion as
    // a value from the file; it also serves when no settings file is open.
    const QString def = QStringLiteral("0,999");
    const QString text =
        Settings::IsFileOpen()
            ? Settings::File().ReadString(QStringLiteral("Расчёты"),
                                          QStringLiteral("Погрешность при добавлении точки"), def)
            : def;
    return double(VlmFunctions::StrToFloatLenient(text, 0.999L));
}

bool ConvertCutOuts(DbConnection& connection, int idObject, int sourceObject, double tolerance) {
    Context ctx(connection);
    Transaction transaction(connection);
    const bool any = convert(ctx, idObject, sourceObject, tolerance);
    transaction.commit();
    return any;
}

void JoinCutOutContours(DbConnection& connection, int firstObject, int secondObject,
                        const PrecisionSettings& settings) {
    Context ctx(connection);
    Transaction transaction(connection);
    join(ctx, firstObject, secondObject, settings);
    transaction.commit();
}

void ConvertAndJoinCutOuts(DbConnection& connection, int idObject, double tolerance,
                           const PrecisionSettings& settings) {
    Context ctx(connection);
    Transaction transaction(connection);
    // Must precede the join, which reads the rows again and finds the inserted points as shared
    // vertices. The parcel is its own source, so its rings are tested against each other.
    convert(ctx, idObject, idObject, tolerance);
    join(ctx, idObject, 0, settings);
    transaction.commit();
}
} // namespace Db
} // namespace Geometry
