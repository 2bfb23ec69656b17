/*
 * Turns an ArcView polygon text into Polygon records in memory. Read builds a Reader, whose scan
 * starts at the pane's start line, looks for marker lines and takes the attributes from fixed
 * places below each one, depending on the target. The coordinate part goes to points, which
 * gathers the rings, has the vertices numbered and returns the index where the scan resumes. A bad
 * count or coordinate throws out of the whole read, so the caller never gets a partial list.
 */
#include "exchange/gis/ArcViewPolygons.h"

#include "common/VlmFunctionsText.h"
#include "exchange/points/PointPane.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace ArcViewPolygons {
namespace {

// A line too long to be one of the text's, as the other readers refuse it.
constexpr qsizetype kMaxLine = 16 * 1024 * 1024;
// Caps the number of parts and each part's point count separately. Their total is bounded by the
// text itself, since every part and point uses up a line.
constexpr int kMaxPoints = 1000000;

// Keeps the lines and the pane by reference, so both must outlive it; Read uses it only as a
// temporary.
class Reader {
public:
    Reader(const QStringList& lines, const PointPane& pane, Target target,
           const Precision::PrecisionSettings& precision)
        : m_lines(lines), m_pane(pane), m_target(target), m_precision(precision) {}

    QVector<Polygon> read() {
        QVector<Polygon> out;
        qsizetype i = m_pane.StartLine();
        while (i < m_lines.size()) {
            if (line(i) != QLatin1String("NewPolygon")) {
                ++i;
                continue;
            }
            const qsizetype p = i;
            Polygon poly;
            poly.Line = int(p + 1);
            poly.Name = line(p + 1);
            qsizetype shape = p + 3;
            bool take = true;
            switch (m_target) {
            case Target::Parcels:
                poly.Address = line(p + 2);
                // The IKN line is optional. If the third line below the marker mentions a polygon
                // it is already the shape line; otherwise it is the IKN and the shape line comes
                // one later.
                if (!line(p + 3).contains(QLatin1String("Polygon"))) {
                    poly.IKN = line(p + 3);
                    shape = p + 4;
                }
                // The shape may stand on either line, so both are tested. A null shape on the
                // third line has just been stored as the IKN, but the polygon is then dropped
                // whole.
                take = !line(p + 3).contains(QLatin1String("Null")) &&
                       !line(p + 4).contains(QLatin1String("Null"));
                break;
            case Target::Plans:
                poly.Key = line(p + 2);
                take = !line(p + 3).contains(QLatin1String("Null"));
                break;
            case Target::Soils:
                poly.Key = line(p + 2);
                shape = p + 6;
                take = !line(p + 6).contains(QLatin1String("Null"));
                // Numbers are parsed only for a shape that is kept, so a null soil group with
                // blank values is passed over instead of refused.
                if (take) {
                    poly.Kof = number(p + 3);
                    poly.Agro = number(p + 4);
                    long double code = 0;
                    try {
                        code = VlmFunctions::StrToFloatLenient(line(p + 5), 0);
                    } catch (const VlmError&) {
                        // An unreadable code just leaves the land type unset, whereas a bad Kof or
                        // Agro refuses the text.
                        code = -1;
                    }
                    // Only the codes 0 to 3 name a land type; any other
                    // number, however large, leaves it unset.
                    const double rounded = std::nearbyint(double(code));
                    // The range is tested before the cast because converting a double outside
                    // int's range is undefined; NaN fails the test too. A code of 2.4 rounds to 2
                    // and gives 14.
                    switch (rounded >= 0 && rounded <= 3 ? int(rounded) : -1) {
                    case 0:
                        poly.ID_TypeLand = 7;
                        break;
                    case 1:
                        poly.ID_TypeLand = 13;
                        break;
                    case 2:
                        poly.ID_TypeLand = 14;
                        break;
                    case 3:
                        poly.ID_TypeLand = 10;
                        break;
                    default:
                        break;
                    }
                }
                break;
            }
            if (!take) {
                i = p + 1;
                continue;
            }
            i = points(poly, shape);
            out.append(poly);
        }
        return out;
    }

private:
    QString line(qsizetype i) const {
        // Past the end reads as empty, so read can look several lines below a marker without
        // bounds checks.
        if (i >= m_lines.size())
            return QString();
        if (m_lines[i].size() > kMaxLine)
            throw VlmError(u"Строка %1: строка длиннее 16 МБ"_s.arg(i + 1));
        return m_lines[i].trimmed();
    }
    [[noreturn]] void fail(qsizetype i, const QString& what) const {
        throw VlmError(u"Строка %1: %2"_s.arg(i + 1).arg(what));
    }
    double number(qsizetype i) const {
        const QString text = line(i);
        try {
            return VlmFunctions::StrToFloatLocal(text);
        } catch (const VlmError&) {
            // Replaces the parser's error with one that names the line; fail does not return, so
            // no value is needed here.
            fail(i, u"%1 не является числом"_s.arg(quotedText(text, u'«', u'»')));
        }
    }
    int count(qsizetype i) const {
        if (i >= m_lines.size())
            fail(i, u"текст окончился до числа частей или точек"_s);
        bool ok = false;
        const int n = line(i).toInt(&ok);
        if (!ok || n < 0 || n > kMaxPoints)
            fail(i, u"%1 не является числом частей или точек"_s.arg(quotedText(line(i), u'«', u'»')));
        return n;
    }
    // A coordinate line: the easting, ",", the northing.
    std::pair<double, double> place(qsizetype i) const {
        const QString text = line(i);
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma < 0)
            fail(i, u"ожидалась строка координат, а не %1 (число точек не совпадает со строками)"_s.arg(
                        quotedText(text, u'«', u'»')));
        double easting = 0, northing = 0;
        try {
            easting = VlmFunctions::StrToFloatLocal(text.left(comma));
            northing = VlmFunctions::StrToFloatLocal(text.mid(comma + 1));
        } catch (const VlmError&) {
            fail(i, u"координаты %1 не являются числами"_s.arg(quotedText(text, u'«', u'»')));
        }
        // The text gives the easting first, but X is the northing. Places are compared later as
        // rounded and offset here, so points differing only beyond the kept decimals count as one.
        long double x = Precision::RoundByPrecision(northing, Precision::Coordinates, 0, m_precision);
        long double y = Precision::RoundByPrecision(easting, Precision::Coordinates, 0, m_precision);
        m_pane.ApplyOffsets(x, y);
        return {double(x), double(y)};
    }
    qsizetype nonBlank(qsizetype i) const {
        while (i < m_lines.size() && line(i).isEmpty())
            ++i;
        return i;
    }

    // The parts from the shape line on; the index after the last line read.
    qsizetype points(Polygon& poly, qsizetype shape) {
        // The parts count must directly follow the shape line; blank lines are skipped only after
        // it. Zero parts yield a polygon without vertices.
        const int parts = count(shape + 1);
        qsizetype i = shape + 2;
        QVector<QVector<std::pair<double, double>>> rings;
        for (int part = 0; part < parts; ++part) {
            i = nonBlank(i);
            const int n = count(i);
            ++i;
            QVector<std::pair<double, double>> ring;
            // The bound is inclusive: a count of 4 takes five coordinate lines, and 0 still takes
            // one.
            for (int k = 0; k <= n; ++k) {
                i = nonBlank(i);
                if (i >= m_lines.size())
                    fail(i, u"текст окончился раньше, чем точки части"_s);
                ring.append(place(i));
                ++i;
            }
            rings.append(ring);
        }
        number(poly, rings);
        return i;
    }

    void number(Polygon& poly, const QVector<QVector<std::pair<double, double>>>& rings) const {
        const bool dropRepeats = m_target != Target::Plans;
        std::optional<std::pair<double, double>> previous; // starts again with every polygon
        if (m_target == Target::Soils) {
            // Rings by place: a vertex back at its ring's first one takes its
            // number and ends the ring.
            int running = 0;
            Vertex start;
            bool open = false; // a ring has begun
            for (const auto& ring : rings)
                for (const auto& at : ring) {
                    if (previous && *previous == at)
                        continue;
                    previous = at;
                    // A closing vertex uses up a number although it takes the start's: places A,
                    // B, C, A, D get 1, 2, 3, 1, 5. A ring may run across parts.
                    Vertex v{at.first, at.second, double(++running)};
                    if (open && start.X == v.X && start.Y == v.Y) {
                        v.Number = start.Number;
                        open = false;
                    } else if (!open) {
                        start = v;
                        open = true;
                    }
                    poly.Points.append(v);
                }
            return;
        }
        // Rings by part: each part's last vertex takes the part's first
        // number; the others run on.
        int running = 0;
        for (const auto& ring : rings) {
            const qsizetype first = poly.Points.size();
            for (const auto& at : ring) {
                if (dropRepeats && previous && *previous == at)
                    continue;
                previous = at;
                poly.Points.append({at.first, at.second, double(++running)});
            }
            // The places need not coincide: four kept vertices get 1, 2, 3, 1 and the next part
            // starts at 5. Without the size test, a part whose vertices were all dropped would
            // renumber the previous part's last vertex.
            if (poly.Points.size() - first > 1)
                poly.Points.last().Number = poly.Points[first].Number;
        }
    }

    const QStringList& m_lines;
    const PointPane& m_pane;
    Target m_target;
    Precision::PrecisionSettings m_precision;
};

} // namespace

QVector<Polygon> Read(const QStringList& lines, const PointPane& pane, Target target,
                      const Precision::PrecisionSettings& precision) {
    return Reader(lines, pane, target, precision).read();
}

} // namespace ArcViewPolygons
