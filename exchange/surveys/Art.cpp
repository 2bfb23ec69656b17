#include "exchange/surveys/Art.h"

#include "common/PrecisionRounding.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "geometry/RingClosure.h"
#include "geometry/RingNesting.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Art {
namespace {

// Blanks so that the line and the value end at column, then the value. A
// value that does not fit its field widens it: one blank still parts it from
// the value before, so that the reader can cut the line into its words.
void alignTo(QString& line, const QString& value, int column) {
    const qsizetype pad = column - line.size() - value.size();
    if (pad > 0)
        line += QString(pad, QLatin1Char(' '));
    else if (!value.isEmpty() && !line.isEmpty() && !line.endsWith(QLatin1Char(' ')))
        line += QLatin1Char(' ');
    line += value;
}

QString firstCommaToDot(QString text) {
    const qsizetype at = text.indexOf(QLatin1Char(','));
    if (at >= 0)
        text[at] = QLatin1Char('.');
    return text;
}

QString coordinate(double value) {
    return firstCommaToDot(Precision::RoundByPrecisionText(value, Precision::AnyDecimals, 2, {}));
}

// The ring as the program closes it: a ring typed open (only a contour's
// last ring can be) ends with a copy of its first vertex (the closing side's
// length, the first vertex's neighbours), and the closing vertex of a ring
// typed closed carries the first vertex's neighbours before its own. The
// closing line, which the writer puts first, thus holds the neighbours of
// the ring's first vertex.
QVector<Vertex> closedRing(const QVector<Vertex>& typed) {
    QVector<Vertex> ring = typed;
    if (Geometry::AppendClosingPoint(ring, [](Vertex& v, double length) { v.LenLine = length; }))
        return ring;
    if (ring.size() >= 3) {
        const Vertex& first = ring.first();
        Vertex& last = ring.last();
        if (last.Number == first.Number || (last.X == first.X && last.Y == first.Y))
            last.Vectors = first.Vectors + last.Vectors;
    }
    return ring;
}

} // namespace

QStringList ParcelLines(const Parcel& parcel, Variant variant) {
    QStringList out;
    const bool described = variant == Variant::Descriptions;
    // Every ring closed, contour by contour.
    QVector<QVector<QVector<Vertex>>> contours;
    for (const QVector<Vertex>& contour : parcel.Contours) {
        QVector<QVector<Vertex>> rings;
        for (const auto& [from, to] : Geometry::RingSpans(contour))
            rings << closedRing(contour.mid(qsizetype(from), qsizetype(to - from + 1)));
        contours << rings;
    }
    if (described) {
        out << parcel.Holder << QStringLiteral("l");
    } else {
        qsizetype first = 0;
        if (!contours.isEmpty())
            for (const QVector<Vertex>& ring : contours.first())
                first += ring.size();
        out << QString::number(first);
    }
    QStringList descriptions;
    for (const QVector<QVector<Vertex>>& contour : contours) {
        for (const QVector<Vertex>& ring : contour) {
            QStringList own;
            const qsizetype firstLine = out.size();
            for (qsizetype i = 0; i < ring.size(); ++i) {
                const Vertex& v = ring[i];
                const bool previous = described && i > 0;
                QString line = described ? QStringLiteral("  ") : QString();
                line += VlmFunctions::FloatToStrLocale(v.Number);
                if (previous)
                    alignTo(line,
                            v.LenLine ? firstCommaToDot(VlmFunctions::FloatToStrLocale(*v.LenLine))
                                      : QString(),
                            26);
                alignTo(line, coordinate(v.X), 36);
                alignTo(line, coordinate(v.Y), 46);
                if (previous) {
                    const Vertex& p = ring[i - 1];
                    const double a = VlmFunctions::DirectionAngle(p.X, p.Y, v.X, v.Y);
                    for (const Vector& vector : v.Vectors) {
                        if (vector.Gradus == 0)
                            continue;
                        // A mark past column 48 still needs its blank, or the
                        // reader takes it for part of the value before it.
                        if (line.size() < 48)
                            line += QString(48 - line.size(), QLatin1Char(' '));
                        else if (!line.endsWith(QLatin1Char(' ')))
                            line += QLatin1Char(' ');
                        line += vector.Litera;
                        const double d = VlmFunctions::RoundDecimals(2, vector.Gradus + a - 180);
                        if (d != 0)
                            line += QLatin1Char(' ') + VlmFunctions::FloatToStrLocale(d);
                        const QString opismej = vector.Opismej.trimmed(), opisDel = vector.OpisDel.trimmed(),
                                      opisAdr = vector.OpisAdr.trimmed();
                        if (!opismej.isEmpty() || !opisDel.isEmpty() || !opisAdr.isEmpty())
                            own << vector.Litera.trimmed() + QStringLiteral("  ") + opismej +
                                       QLatin1Char(' ') + opisDel + QLatin1Char(' ') + opisAdr;
                    }
                }
                out << line;
            }
            // The ring's closing line (its length, the first vertex's
            // neighbours) comes first, its first vertex's place last.
            if (described && out.size() - firstLine > 1)
                out.swapItemsAt(firstLine, out.size() - 1);
            // Each line starts with the two letters of its stretch: its own
            // and the next one's along the ring, the last one's pairing with
            // the first.
            QStringList paired = own;
            for (qsizetype i = 0; i < own.size(); ++i) {
                const QString& next = own[(i + 1) % own.size()];
                if (paired[i].size() > 1 && !next.isEmpty())
                    paired[i][1] = next[0];
            }
            descriptions << paired;
        }
    }
    out << QStringLiteral("///");
    if (described)
        out << descriptions;
    return out;
}

// ---- Reading ---------------------------------------------------------------

namespace {
// A line starting below "A" in the character code: a point line.
bool pointClass(const QString& line) {
    return !line.isEmpty() && line[0].unicode() < 'A';
}

QStringList wordsOf(QString line) {
    line.replace(QLatin1Char('.'), QLatin1Char(','));
    return line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

double strict(const QStringList& words, qsizetype index, int line, const char* what) {
    if (index >= words.size())
        throw VlmError(u"Строка %1: нет значения (%2)"_s.arg(line).arg(QString::fromUtf8(what)));
    try {
        return VlmFunctions::StrToFloatLocal(words[index]);
    } catch (const VlmError&) {
        throw VlmError(u"Строка %1: %2 %3 не является числом"_s.arg(line).arg(
            QString::fromUtf8(what), quotedText(words[index], u'«', u'»')));
    }
}

struct Line {
    QString Text;
    int Number = 0;
};

// The points' rings put into contours: a ring that lies inside the rings of
// the contour being built at an odd depth (inside its first ring, in none of
// its cut-outs) is its cut-out; any other ring (an island in a cut-out among
// them) starts a contour. Returns where the contours after the first start.
QVector<qsizetype> contourStarts(const QVector<Point>& points) {
    QVector<qsizetype> out;
    std::vector<Geometry::PlaceRing> contour;
    for (const auto& [from, to] : Geometry::RingSpans(points)) {
        Geometry::PlaceRing ring;
        for (size_t k = from; k <= to; ++k)
            ring.push_back({points[qsizetype(k)].X, points[qsizetype(k)].Y});
        contour.push_back(std::move(ring));
        if (contour.size() == 1 || Geometry::NestRings(contour).Depth.back() % 2 == 1)
            continue;
        out.append(qsizetype(from));
        contour.erase(contour.begin(), contour.end() - 1);
    }
    return out;
}
} // namespace

QVector<Record> Read(const QStringList& paneLines, int start) {
    const QStringList lines =
        paneLines.join(QLatin1Char('\n')).trimmed().split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    QVector<Record> out;
    int counter = 0;
    qsizetype i = qMax(0, start);
    while (i < lines.size()) {
        // The record: its non-blank lines up to "///" or the end.
        QVector<Line> own;
        for (; i < lines.size(); ++i) {
            const QString t = lines[i].trimmed();
            if (t.startsWith(QLatin1String("///")))
                break;
            if (!t.isEmpty())
                own.append({t, int(i + 1)});
        }
        const bool closed = i < lines.size();
        if (closed)
            ++i; // past "///"
        if (own.isEmpty())
            continue;
        bool described = false;
        for (const Line& l : own)
            described = described || (pointClass(l.Text) && wordsOf(l.Text).size() >= 5);
        // Descriptions: up to the next record, which begins two lines before
        // its first point line or "///".
        QVector<QStringList> descriptions;
        if (described && closed) {
            qsizetype next = i;
            while (next < lines.size() && !pointClass(lines[next].trimmed()))
                ++next;
            const qsizetype end = next < lines.size() ? qMax(i, next - 2) : lines.size();
            for (; i < end; ++i) {
                const QString t = lines[i].trimmed();
                if (t.isEmpty())
                    continue;
                const qsizetype first = t.indexOf(QLatin1Char(' '));
                const QString rest = first < 0 ? QString() : t.mid(first).trimmed();
                const qsizetype second = rest.indexOf(QLatin1Char(' '));
                descriptions.append({first < 0 ? t : t.left(first), second < 0 ? rest : rest.left(second),
                                     second < 0 ? QString() : rest.mid(second).trimmed()});
            }
        }
        Record r;
        r.Address = u"ділянка № "_s + QStringLiteral("%1").arg(++counter, 3, 10, QLatin1Char('0'));
        auto describe = [&](Segment& s) {
            for (const QStringList& d : descriptions)
                if (!s.Litera.isEmpty() && d[0].startsWith(s.Litera[0])) {
                    s.Opismej = d[1];
                    s.OpisDel = d[2];
                    return;
                }
        };
        // The header: the holder line and "l" with descriptions, else the
        // count. A parcel without a holder has a blank holder line, which
        // was skipped: its header is the "l" alone.
        qsizetype header = 1;
        if (described && !(own[0].Text == QLatin1String("l") && own.size() > 1 && pointClass(own[1].Text)))
            header = 2;
        for (qsizetype k = header; k < own.size(); ++k) {
            const Line& l = own[k];
            if (l.Text.size() == 1)
                continue;
            const QStringList w = wordsOf(l.Text);
            Point p;
            p.Number = strict(w, 0, l.Number, "номер точки");
            const bool four = w.size() >= 4;
            p.X = strict(w, four ? 2 : 1, l.Number, "X");
            p.Y = strict(w, four ? 3 : 2, l.Number, "Y");
            if (described) {
                for (qsizetype letter : {4, 6}) {
                    if (letter >= w.size())
                        break;
                    Segment s;
                    s.Litera = w[letter];
                    if (letter + 1 < w.size())
                        s.Gradus = strict(w, letter + 1, l.Number, "угол");
                    describe(s);
                    p.Segments.append(s);
                }
            }
            r.Points.append(p);
        }
        if (described) {
            // Angles turned into the drawing's convention by the incoming side.
            // The first vertex of a ring written closed is its closing vertex:
            // its side comes in from the vertex before the ring's last line.
            const auto turn = [](Point& b, const Point& a) {
                const double direction = VlmFunctions::DirectionAngle(a.X, a.Y, b.X, b.Y);
                for (Segment& s : b.Segments)
                    if (s.Gradus)
                        s.Gradus = VlmFunctions::RoundDecimals(2, *s.Gradus + 180 - direction);
            };
            for (const auto& [first, end] : Geometry::RingSpans(r.Points)) {
                const qsizetype from = qsizetype(first), to = qsizetype(end);
                const bool closedOnFirst = to - from >= 3 && r.Points[from].X == r.Points[to].X &&
                                           r.Points[from].Y == r.Points[to].Y;
                for (qsizetype k = from + 1; k <= to; ++k)
                    turn(r.Points[k], r.Points[k - 1]);
                if (closedOnFirst)
                    turn(r.Points[from], r.Points[to - 1]);
                else if (from > 0)
                    turn(r.Points[from], r.Points[from - 1]);
            }
        } else {
            // Rings closed by number: a vertex back at its ring's start takes
            // the start's number, and the next one starts a ring.
            qsizetype ring = 0;
            for (qsizetype k = 1; k < r.Points.size(); ++k) {
                if (ring < 0) {
                    ring = k;
                    continue;
                }
                if (r.Points[k].X == r.Points[ring].X && r.Points[k].Y == r.Points[ring].Y) {
                    r.Points[k].Number = r.Points[ring].Number;
                    ring = -1;
                }
            }
        }
        r.ContourStarts = contourStarts(r.Points);
        out.append(r);
    }
    return out;
}

} // namespace Art
