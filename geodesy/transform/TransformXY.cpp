/*
 * Reorders, renumbers, joins, splits and projects the points of a contour held as a list, and
 * moves that list to and from a database table. The operations leave their input unchanged and
 * return a new list, which ContourTable::Write can then store. One list may hold several rings in
 * a row; RingsOf finds them by a point that returns to the place of the ring's first. SortNumber
 * carries the order in which Read returns the points. ID_Point ties a point to its row, and 0
 * means it has none yet, so operations that copy a point clear it and Write inserts the copy.
 */
#include "geodesy/transform/TransformXY.h"

#include "common/Projector.h"
#include "drawing/DrawingDocument.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace TransformXY {
namespace {
constexpr double kDegree = 180.0 / std::numbers::pi;

// Exact comparison without tolerance: a closing point must repeat the stored coordinates bit for
// bit in value, and Z does not count.
bool samePlace(const ContourPoint& a, const ContourPoint& b) {
    return a.X == b.X && a.Y == b.Y;
}
} // namespace

// Gives the direction in degrees, growing from the X axis towards Y. The angle is taken from
// absolute values and then moved to its quadrant: (1, 1) gives 45, (-1, 1) gives 135, (-1, -1)
// gives 225 and (1, -1) gives 315. A point exactly on the positive X axis gets 360, not 0, so it
// sorts last; 0 is returned for the centre itself.
double SortAngle(double dX, double dY) {
    if (dX == 0 && dY == 0)
        return 0;
    const double t = std::atan2(std::fabs(dY), std::fabs(dX)) * kDegree;
    if (dX > 0 && dY > 0)
        return t;
    if (dX > 0)
        return 360 - t;
    if (dY > 0)
        return 180 - t;
    return t + 180;
}

// Orders the points by their angle around the centre of the bounding box. That centre depends only
// on the extremes, so many points crowded on one side do not pull it towards them. The result
// suits outlines where each direction from the centre meets the border once.
Points SortPolygon(const Points& points) {
    if (points.isEmpty())
        return {};
    double minX = points[0].X, maxX = minX, minY = points[0].Y, maxY = minY;
    for (const ContourPoint& p : points) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    const double cX = minX + (maxX - minX) / 2, cY = minY + (maxY - minY) / 2;
    Points r = points;
    QVector<double> angle(r.size());
    for (int i = 0; i < r.size(); ++i) {
        angle[i] = SortAngle(r[i].X - cX, r[i].Y - cY);
        // Number records the position before sorting, while SortNumber below records the new one.
        r[i].Number = i + 1;
    }
    QVector<int> order(r.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so points at equal angles keep their former order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return angle[a] < angle[b]; });
    Points sorted;
    sorted.reserve(r.size());
    for (int k = 0; k < order.size(); ++k) {
        sorted.push_back(r[order[k]]);
        sorted.back().SortNumber = 401 + k;
    }
    return sorted;
}

// Reverses the list and numbers it afresh, then gives each closing point the Number of its ring's
// first. A B C A' becomes A' C B A with Numbers 1, 2, 3, 1 and SortNumbers 1 to 4. Here a ring
// closes only if Z matches too.
Points ResortBack(const Points& points) {
    Points r;
    r.reserve(points.size());
    for (int i = int(points.size()) - 1; i >= 0; --i) {
        r.push_back(points[i]);
        r.back().Number = r.size();
        r.back().SortNumber = r.size();
    }
    int ref = 0;
    for (int i = 1; i < r.size(); ++i) {
        const ContourPoint& f = r[ref];
        if (r[i].X == f.X && r[i].Y == f.Y && r[i].Z == f.Z) {
            r[i].Number = f.Number;
            ref = i + 1;
            ++i; // the new reference is not compared with itself
        }
    }
    return r;
}

// Returns inclusive index pairs that cover the whole list without gaps. With byPlace a ring closes
// at another point, by ID_Point, in the same place; otherwise Number must match as well. Points
// left after the last closing form a ring of their own, which may be open or a single point.
QVector<Ring> RingsOf(const Points& points, bool byPlace) {
    QVector<Ring> rings;
    int first = 0;
    for (int i = 0; i < points.size(); ++i) {
        if (i == first)
            continue;
        const ContourPoint& a = points[first];
        const ContourPoint& p = points[i];
        const bool closes =
            byPlace ? samePlace(a, p) && a.ID_Point != p.ID_Point : p.Number == a.Number && samePlace(a, p);
        if (closes) {
            rings.push_back({first, i});
            first = i + 1;
        }
    }
    if (first < points.size())
        rings.push_back({first, int(points.size()) - 1});
    return rings;
}

// Turns the ring that holds current so that it starts there, and puts it ahead of the other rings.
// For A B C A' with current at C the result is C A B A', where A' is moved to the place of C and
// gets Number 1. An index out of range returns the list as it was.
Points PointToUp(const Points& points, int current) {
    if (current < 0 || current >= points.size())
        return points;
    const QVector<Ring> rings = RingsOf(points);
    int at = 0;
    // The rings cover every index and current is in range, so this stops at a valid ring.
    while (at < rings.size() && rings[at].Last < current)
        ++at;
    const Ring ring = rings[at];
    const bool closed = ring.Last > ring.First && samePlace(points[ring.First], points[ring.Last]);
    // The closing point is not rotated with the rest, so it is left out of the count; if it is the
    // current one, the ring's first point stands in for it.
    const int distinct = closed ? ring.Last - ring.First : ring.Last - ring.First + 1;
    int p = current;
    if (closed && p == ring.Last)
        p = ring.First;
    const ContourPoint P = points[p];
    Points r;
    double sort = 0, number = 0;
    for (int k = 0; k < distinct; ++k) {
        ContourPoint q = points[ring.First + (p - ring.First + k) % distinct];
        q.SortNumber = ++sort;
        q.Number = ++number;
        r.push_back(q);
    }
    // A closed ring reuses its closing row and changes only its place and numbers. An open ring
    // gets a copy of P, whose key is cleared so that it is inserted and does not overwrite the row
    // of P.
    ContourPoint closing = closed ? points[ring.Last] : P;
    if (!closed)
        closing.ID_Point = 0;
    closing.SortNumber = ++sort;
    closing.Number = 1;
    closing.X = P.X;
    closing.Y = P.Y;
    if (!closed)
        closing.Z = P.Z;
    r.push_back(closing);
    // The other rings in their order, numbered on.
    for (const Ring& o : rings) {
        if (o.First == ring.First)
            continue;
        const double firstNumber = number + 1;
        for (int i = o.First; i <= o.Last; ++i) {
            ContourPoint q = points[i];
            q.SortNumber = ++sort;
            const bool closes = i == o.Last && i > o.First && samePlace(points[o.First], q);
            q.Number = closes ? firstNumber : ++number;
            r.push_back(q);
        }
    }
    return r;
}

// Builds a chain by always going to the nearest point not yet taken, starting from the corner of
// smallest X and largest Y. Coordinates equal to 0 are left out of that corner. Number stays as it
// was, and the nested loops make the work grow with the square of the point count.
Points PointsToLine(const Points& points) {
    if (points.isEmpty())
        return {};
    std::optional<double> minX, maxY;
    for (const ContourPoint& p : points) {
        if (p.X != 0 && (!minX || p.X < *minX))
            minX = p.X;
        if (p.Y != 0 && (!maxY || p.Y > *maxY))
            maxY = p.Y;
    }
    double x = minX.value_or(0), y = maxY.value_or(0);
    QVector<bool> taken(points.size(), false);
    Points r;
    for (int n = 0; n < points.size(); ++n) {
        int best = -1;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (int i = 0; i < points.size(); ++i) {
            if (taken[i])
                continue;
            const double d = std::hypot(points[i].X - x, points[i].Y - y);
            // Testing best < 0 accepts the first free point whatever its distance, so best is a
            // valid index even if no distance compares as smaller. Equal distances keep the
            // earlier point.
            if (best < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        taken[best] = true;
        r.push_back(points[best]);
        r.back().SortNumber = n + 1;
        x = points[best].X;
        y = points[best].Y;
    }
    return r;
}

// Ranks the distinct names, ignoring case, and gives each rank to the first point of that name. A
// repeated name keeps its old SortNumber: names 1, 2, 3, 1 numbered 1 to 4 leave the last point at
// 4, still closing the ring.
Points SortPntByName(const Points& points) {
    QCollator collator{QLocale(QLocale::Ukrainian, QLocale::Ukraine)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList names;
    for (const ContourPoint& p : points) {
        bool seen = false;
        for (const QString& n : names)
            if (collator.compare(n, p.Name) == 0) {
                seen = true;
                break;
            }
        if (!seen)
            names << p.Name;
    }
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    Points r = points;
    for (int k = 0; k < names.size(); ++k)
        for (ContourPoint& p : r)
            if (collator.compare(p.Name, names[k]) == 0) {
                p.SortNumber = k + 1;
                break;
            }
    std::stable_sort(r.begin(), r.end(), [](const ContourPoint& a, const ContourPoint& b) {
        return a.SortNumber < b.SortNumber;
    });
    return r;
}

// Looks for a contour that goes from a to b and later returns from b to a. The points from b to
// its repeat are a cut-out and move behind everything else. In A B C D B' A' E numbered 1 to 7, B
// C D B' get 9 to 12, which leaves A A' E B C D B'.
Points LineToPoly(const Points& points, QVector<int>* removed) {
    const int n = int(points.size());
    Points r = points;
    double S = 0;
    for (const ContourPoint& p : points)
        S = std::max(S, p.SortNumber);
    S = std::floor(S + 1);
    QVector<bool> grouped(n, false);
    // Positions 1-based as in the list: i from 2 to n, j from i + 1 to n.
    for (int i = 2; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) {
            const ContourPoint& a = points[i - 2]; // point i - 1
            const ContourPoint& b = points[i - 1]; // point i
            const ContourPoint& c = points[j - 2]; // point j - 1
            const ContourPoint& d = points[j - 1]; // point j
            if (a.X == d.X && b.Y == c.Y && a.Y == d.Y && b.X == c.X) {
                for (int k = i; k <= j - 1; ++k) {
                    grouped[k - 1] = true;
                    r[k - 1].SortNumber = ++S;
                }
                // The repeat of b takes the Number of b, so RingsOf can recognise the cut-out as
                // closed by Number and place.
                r[j - 2].Number = points[i - 1].Number;
                break;
            }
        }
    std::stable_sort(r.begin(), r.end(), [](const ContourPoint& a, const ContourPoint& b) {
        return a.SortNumber < b.SortNumber;
    });
    Points kept;
    for (const ContourPoint& p : r) {
        // With the cut-out gone, A and A' are neighbours in one place, so the second is dropped.
        // Its key is reported only if it has a row to delete.
        if (!kept.isEmpty() && samePlace(kept.back(), p)) {
            if (removed && p.ID_Point)
                removed->push_back(p.ID_Point);
            continue;
        }
        kept.push_back(p);
    }
    return kept;
}

// Does the reverse of LineToPoly: rings with negative area are threaded into an outer ring through
// a doubled point. With host A B C D A', nearest point B and cut-out P Q R P', the path becomes A
// B P Q R P' B C D A'.
Points PolyLine(const Points& points) {
    const QVector<Ring> rings = RingsOf(points, true);
    struct Measured {
        Ring ring;
        double MinX, MinY, MaxX, MaxY, CenterX, CenterY;
    };
    QVector<Measured> outer, cut;
    for (const Ring& g : rings) {
        VlmTypes::TArrPoly poly;
        Measured m{g, points[g.First].X, points[g.First].Y, points[g.First].X, points[g.First].Y, 0, 0};
        for (int i = g.First; i <= g.Last; ++i) {
            VlmTypes::TArrPoint a;
            a.X = points[i].X;
            a.Y = points[i].Y;
            poly.Points.push_back(a);
            m.MinX = std::min(m.MinX, a.X);
            m.MaxX = std::max(m.MaxX, a.X);
            m.MinY = std::min(m.MinY, a.Y);
            m.MaxY = std::max(m.MaxY, a.Y);
        }
        m.CenterX = m.MinX + (m.MaxX - m.MinX) / 2;
        m.CenterY = m.MinY + (m.MaxY - m.MinY) / 2;
        TPolyMeasures measures;
        DrawingDocument::CalcPolyMeasures(poly, false, measures);
        (measures.Area < 0 ? cut : outer).push_back(m);
    }
    // The points of each outer ring, with the cut-outs inserted.
    QVector<Points> joined;
    for (const Measured& o : outer)
        joined.push_back(points.mid(o.ring.First, o.ring.Last - o.ring.First + 1));
    Points loose;
    for (const Measured& c : cut) {
        int host = -1;
        for (int k = 0; k < outer.size(); ++k) {
            const Measured& m = outer[k];
            // The host is the first outer ring whose bounding box contains that of the cut-out;
            // the outlines themselves are not compared.
            if (m.MinX <= c.MinX && m.MaxX >= c.MaxX && m.MinY <= c.MinY && m.MaxY >= c.MaxY) {
                host = k;
                break;
            }
        }
        const Points ringPoints = points.mid(c.ring.First, c.ring.Last - c.ring.First + 1);
        if (host < 0) {
            loose += ringPoints;
            continue;
        }
        Points& h = joined[host];
        int nearest = 0;
        double best = std::numeric_limits<double>::infinity();
        for (int i = 0; i < h.size(); ++i) {
            const double d = std::hypot(h[i].X - c.CenterX, h[i].Y - c.CenterY);
            // The strict comparison keeps the first of equally near points, so a ring's first
            // point wins over its closing one. Earlier insertions are part of h, so a cut-out may
            // also attach to one of them.
            if (d < best) {
                best = d;
                nearest = i;
            }
        }
        ContourPoint back = h[nearest];
        back.ID_Point = 0;
        Points insert = ringPoints;
        insert.push_back(back);
        for (int i = 0; i < insert.size(); ++i)
            h.insert(nearest + 1 + i, insert[i]);
    }
    Points r;
    double p = 0;
    for (Points& h : joined) {
        // The counter includes closing points: a joined ring of 10 points gets Numbers 1 to 9 and
        // then 1, and the next ring starts at 11.
        const double firstNumber = p + 1;
        for (int i = 0; i < h.size(); ++i) {
            ContourPoint q = h[i];
            ++p;
            q.SortNumber = p;
            q.Number = i == h.size() - 1 && h.size() > 1 ? firstNumber : p;
            r.push_back(q);
        }
    }
    // Cut-outs inside no outer ring stay as they were, behind the others.
    for (ContourPoint q : loose) {
        q.SortNumber = ++p;
        r.push_back(q);
    }
    return r;
}

// PROJ settings for a transverse Mercator projection in metres on the Krassovsky ellipsoid. The
// central meridian is 33 degrees east with a false easting of 6500000, so a point on that meridian
// has Y = 6500000.
QStringList ProjectionParams() {
    return {QStringLiteral("proj=tmerc"),  QStringLiteral("ellps=krass"), QStringLiteral("units=m"),
            QStringLiteral("lon_0=33"),    QStringLiteral("lat_0=0"),     QStringLiteral("k=1"),
            QStringLiteral("x_0=6500000"), QStringLiteral("y_0=0")};
}

// Longitude and easting sit in Y, latitude and northing in X.
Points PlaneToGeo(const Points& points, const TProjector& projector) {
    Points r = points;
    if (!r.isEmpty())
        projector.PlaneToGeo(&r.data()->Y, &r.data()->X, size_t(r.size()), sizeof(ContourPoint));
    return r;
}

Points GeoToPlane(const Points& points, const TProjector& projector) {
    Points r = points;
    if (!r.isEmpty())
        projector.GeoToPlane(&r.data()->Y, &r.data()->X, size_t(r.size()), sizeof(ContourPoint));
    return r;
}

// The selected columns must stay in the field order of ContourPoint, because the rows are built by
// position. The point key breaks ties in SortNumber, so the order is repeatable.
TransformXY::Points ContourTable::Read(DbConnection& connection, int owner) const {
    SqlStatements st(connection);
    SqlStatement& q =
        st.run(QStringLiteral("SELECT {%1}, {Number}, {SortNumber}, {X}, {Y}, {Z}, {Name} FROM {%2} "
                              "WHERE {%3} = ? ORDER BY {SortNumber}, {%1}")
                   .arg(PointKey, Table, OwnerKey),
               {owner});
    TransformXY::Points r;
    while (q.next())
        r.push_back({q.value(0).toInt(), q.number(1), q.number(2), q.number(3), q.number(4), q.number(5),
                     q.value(6).toString()});
    return r;
}

// Updates, inserts and deletions share one transaction, committed only after the last statement.
// Rows that are neither in points nor in removed stay untouched. The owner is part of each
// condition, so a key from another contour changes nothing.
void ContourTable::Write(DbConnection& connection, int owner, const TransformXY::Points& points,
                         const QVector<int>& removed) const {
    SqlStatements st(connection);
    Transaction transaction(connection);
    SqlStatement& update =
        st.prepare(QStringLiteral("UPDATE {%1} SET {Number} = ?, {SortNumber} = ?, {X} = ?, "
                                  "{Y} = ?, {Z} = ? WHERE {%2} = ? AND {%3} = ?")
                       .arg(Table, PointKey, OwnerKey));
    SqlStatement* insert = nullptr;
    for (const ContourPoint& p : points) {
        if (p.ID_Point) {
            // Name is not among the updated columns; it is written only for new rows.
            update.bind(0, p.Number).bind(1, p.SortNumber).bind(2, p.X).bind(3, p.Y).bind(4, p.Z);
            update.bind(5, p.ID_Point).bind(6, owner).exec();
            continue;
        }
        // Prepared at the first new point, so a plain reordering never prepares an insert.
        if (!insert)
            insert =
                &st.prepare(QStringLiteral("INSERT INTO {%1} ({%2}, {Number}, {SortNumber}, {X}, {Y}, {Z}, "
                                           "{Name}) VALUES (?, ?, ?, ?, ?, ?, ?)")
                                .arg(Table, OwnerKey));
        insert->bind(0, owner).bind(1, p.Number).bind(2, p.SortNumber).bind(3, p.X).bind(4, p.Y).bind(5, p.Z);
        // An empty name is stored as NULL, not as an empty text.
        insert->bind(6, p.Name.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(p.Name))
            .exec();
    }
    if (!removed.isEmpty()) {
        SqlStatement& del = st.prepare(
            QStringLiteral("DELETE FROM {%1} WHERE {%2} = ? AND {%3} = ?").arg(Table, PointKey, OwnerKey));
        for (int key : removed)
            del.bind(0, key).bind(1, owner).exec();
    }
    transaction.commit();
}
} // namespace TransformXY
