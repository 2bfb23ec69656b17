/*
 * Does the arithmetic and storage behind turning points into circles. ByTwo and ByFour find a
 * centre and radius from given points, and Points turns the typed centre, radius and count into
 * points on the circle. Lines formats those for display, PaneCircles does the same for the point
 * lines of an import pane, and WritePlan replaces a plan contour's points with them. Refused input
 * comes back as nullopt or is thrown as VlmError.
 */
#include "geodesy/construction/PointCircle.h"

#include "common/VlmFunctionsText.h"
#include "geodesy/transform/TransformXY.h"
#include "geometry/GeometryRounding.h"
#include "geometry/SegmentTools.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"

#include <cmath>
#include <numbers>

namespace PointCircle {
namespace {
using ld = long double;
constexpr ld kPi = std::numbers::pi_v<ld>;

double hundredths(ld v) {
    return VlmFunctions::RoundDecimals(2, v);
}
// Measured in plan, so heights do not affect a radius. Casting the first operand makes the
// subtraction long double too.
ld distance(const Point3& a, const Point3& b) {
    return std::hypot(ld(a.X) - b.X, ld(a.Y) - b.Y);
}
} // namespace

QString NoCrossingText() {
    return QStringLiteral("Точка пересеченния между заданными точками не определена !");
}
QString CountText() {
    return QStringLiteral("Количество точек окружности должно быть от 1 до %1 !").arg(kMostPoints);
}

// The centre is the midpoint rounded to hundredths: X of 10 and 20 gives 20 + (10 - 20) / 2 = 15.
// The radius comes from the unrounded points.
Centre ByTwo(const Point3& p1, const Point3& p2) {
    Centre c;
    c.Point.X = hundredths(p2.X + (ld(p1.X) - p2.X) / 2);
    c.Point.Y = hundredths(p2.Y + (ld(p1.Y) - p2.Y) / 2);
    c.Point.Z = hundredths((ld(p1.Z) + p2.Z) / 2);
    c.Radius = double(distance(p1, p2) / 2);
    return c;
}

std::optional<Centre> ByFour(const Point3& p1, const Point3& p2, const Point3& p3, const Point3& p4,
                             const Precision::PrecisionSettings& settings) {
    // The three ways to split four points into two segments, so the points may be given in any
    // order round the figure. The first split whose segments cross is used.
    const Point3* pairs[3][4] = {{&p1, &p2, &p3, &p4}, {&p1, &p3, &p2, &p4}, {&p1, &p4, &p2, &p3}};
    for (const auto& q : pairs) {
        const Geometry::SegmentCrossing x =
            Geometry::IntersectSegments(1, q[0]->X, q[0]->Y, q[0]->Z, q[1]->X, q[1]->Y, q[1]->Z, q[2]->X,
                                        q[2]->Y, q[2]->Z, q[3]->X, q[3]->Y, q[3]->Z, settings);
        if (x.Result != 1)
            continue;
        Centre c;
        c.Point = {Precision::RoundByPrecision(x.Point.X, Precision::Coordinates, 0, settings),
                   Precision::RoundByPrecision(x.Point.Y, Precision::Coordinates, 0, settings), x.Point.H};
        // The four points need not lie on one circle, so the radius is the mean of their distances
        // from the rounded centre.
        c.Radius = double(
            (distance(c.Point, p1) + distance(c.Point, p2) + distance(c.Point, p3) + distance(c.Point, p4)) /
            4);
        return c;
    }
    return std::nullopt;
}

std::optional<QVector<Point3>> Points(const Fields& f) {
    // Compares text, not value: "0" is refused but "0,0" goes on to the conversion. A height of
    // "0" is allowed and not tested.
    const auto zero = [](const QString& t) { return t.trimmed() == QLatin1String("0"); };
    if (zero(f.Radius) || zero(f.Count) || zero(f.X) || zero(f.Y))
        return std::nullopt;
    const ld r = VlmFunctions::StrToFloatLocal(f.Radius);
    const ld n = VlmFunctions::StrToFloatLocal(f.Count);
    const ld X0 = VlmFunctions::StrToFloatLocal(f.X);
    const ld Y0 = VlmFunctions::StrToFloatLocal(f.Y);
    const ld Z0 = VlmFunctions::StrToFloatLocal(f.Z);
    // Written as a negated range so that a NaN count is refused too.
    if (!(n >= 1 && n <= kMostPoints))
        throw VlmError(CountText());
    // The start direction as the circles have always been started.
    const ld dX = r - X0, dY = -Y0;
    ld base = dX >= 0 ? 3 * kPi / 2 : -kPi / 2;
    // For a centre at 100, 200 and radius 5, dX is -95 and dY is -200, so base is pi/2 and u is
    // pi/2 - atan(0.475), about 64.6 degrees.
    if ((dX > 0 && dY < 0) || (dX < 0 && dY < 0))
        base = kPi / 2;
    ld u = (dX != 0 && dY != 0) ? base - std::atan(dX / dY) : base;
    u = std::fmod(u, 2 * kPi);
    // fmod keeps the sign of its first argument, so a negative angle is brought into the range
    // from 0 to 2 pi.
    if (u < 0)
        u += 2 * kPi;
    const ld step = 360 / n;
    QVector<Point3> points;
    // The angle falls as l grows. The count may be fractional: 2.5 gives a step of 144 and points
    // at 0, 144 and 288.
    for (ld l = 0; l < 360 && points.size() < kMostPoints; l += step) {
        const ld w = u - l * kPi / 180;
        points.push_back({double(X0 + r * std::cos(w)), double(Y0 + r * std::sin(w)), double(Z0)});
    }
    return points;
}

QStringList Lines(const QVector<Point3>& points, bool closing, const Precision::PrecisionSettings& settings) {
    QStringList lines;
    for (int k = 0; k < points.size(); ++k)
        lines << Geometry::FormatPointLine(QString::number(k + 1), QString(), points[k].X, points[k].Y,
                                           points[k].Z, settings);
    // Closes the ring by repeating the first line with its number, so three points are listed as
    // 1, 2, 3, 1.
    if (closing && !lines.isEmpty())
        lines << lines.front();
    return lines;
}

QStringList PaneCircles(const ImportPane& pane, const QString& radius, const QString& count,
                        const Precision::PrecisionSettings& settings) {
    QStringList out;
    for (qsizetype i = std::max(0, pane.StartLine); i < pane.Lines.size(); ++i) {
        const QStringList w = pane.Lines.at(i).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The first word is skipped and the next three are the coordinates; shorter lines give no
        // circle.
        if (w.size() < 4)
            continue;
        const auto coordinate = [&](const QString& text) {
            return Precision::RoundByPrecision(VlmFunctions::StrToFloatLocal(text), Precision::Coordinates, 0,
                                               settings);
        };
        double x = coordinate(w.at(1)), y = coordinate(w.at(2));
        const double z = coordinate(w.at(3));
        // Restores negative coordinates by adding a million, so -250 becomes 999750. This precedes
        // the shift, so the sign tested is that of the pane's own value.
        if (pane.OnlyNegative) {
            if (x < 0)
                x += 1000000;
            if (y < 0)
                y += 1000000;
        }
        if (pane.Shift) {
            x += pane.ShiftX;
            y += pane.ShiftY;
        }
        const std::optional<QVector<Point3>> circle =
            Points({radius, count, VlmFunctions::FloatToStrLocale(x), VlmFunctions::FloatToStrLocale(y),
                    VlmFunctions::FloatToStrLocale(z)});
        // A coordinate that prints as "0" makes Points return nothing, and that line is left out.
        if (circle)
            out << Lines(*circle, true, settings);
    }
    return out;
}

// Keeps the lines before StartLine and puts the circles in place of all the rest, including lines
// that gave no circle.
QStringList PaneWithCircles(const ImportPane& pane, const QStringList& circles) {
    QStringList lines = pane.Lines.mid(0, std::max(0, pane.StartLine));
    lines << circles;
    return lines;
}

void WritePlan(DbConnection& connection, int land, const QVector<Point3>& points) {
    // An empty list must not go further: the old points would be removed with nothing to replace
    // them, and front() below needs an element.
    if (points.isEmpty())
        return;
    const TransformXY::ContourTable table = TransformXY::ContourTable::Plan();
    Transaction transaction(connection);
    QVector<int> removed;
    for (const TransformXY::ContourPoint& p : table.Read(connection, land))
        removed << p.ID_Point;
    TransformXY::Points written;
    for (int k = 0; k < points.size(); ++k) {
        TransformXY::ContourPoint p;
        p.Number = p.SortNumber = k + 1;
        p.X = points[k].X;
        p.Y = points[k].Y;
        p.Z = points[k].Z;
        written << p;
    }
    // The contour is closed by a copy of the first point that keeps Number 1 but sorts last: 12
    // points give 13 rows, the last with SortNumber 13.
    TransformXY::ContourPoint last = written.front();
    last.SortNumber = points.size() + 1;
    written << last;
    // Removal of the old points and writing of the new go in one call inside the transaction,
    // which is committed after it succeeds.
    table.Write(connection, land, written, removed);
    transaction.commit();
}
} // namespace PointCircle
