/*
 * Turns marked parcels into a MapInfo text pair and hands the objects of such a file on to be
 * stored as a new parcel. Export walks the parcels once, splits their contours into rings and
 * appends one attribute row and one region per ring to two parallel buffers, so row n always
 * describes region n. The buffers are written out in parts through one OutputSet, which is
 * committed only after the walk has reached its end. Region and Row give the same pieces singly
 * through the same helpers, and Import passes Read to ImportedRun as its parser.
 */
#include "exchange/cad/MifMid.h"

#include "common/GreedGauges.h"
#include "common/RoundedFixed.h"
#include "common/VlmFunctionsText.h"
#include "exchange/OutputSet.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QFile>

#include <charconv>
#include <cmath>

namespace MifMid {
namespace {
// Bytes of region text (1 MiB) above which Export writes both buffers out. It is compared between
// parcels, so a single large parcel can go well past it.
constexpr qsizetype kFlushAt = 1 << 20;

void put(QByteArray& out, const char* line) {
    out.append(line);
    out.append("\r\n");
}

void flush(QFile& file, QByteArray& buffer, const QString& target) {
    if (buffer.isEmpty())
        return;
    OutputSet::Write(file, buffer, target);
    buffer.resize(0); // keeps its room for the next part
}

// Coordinates as the rounded text with a point: within 15 significant
// digits the fixed form of the rounded value (the padded text), written
// straight into the output; beyond them the padded text itself.
class CoordinateText {
public:
    // Looks the decimals up once for all coordinates. The settings are kept by reference and must
    // outlive this object. With 2 decimals m_limit is 10^13: 13 digits before the point and 2
    // after it make the 15 that a double holds reliably.
    explicit CoordinateText(const Precision::PrecisionSettings& precision)
        : m_precision(precision),
          m_decimals(Precision::PrecisionDecimals(Precision::Coordinates, 0, precision)),
          m_limit(std::pow(10.0, 15 - m_decimals)) {}

    // Whether write gives the text of v.
    bool fits(double v) const { return VlmFunctions::RoundedFixedFits(m_decimals, v); }
    // The text of a value that fits, at most kRoundedFixedRoom bytes at to;
    // returns its end.
    char* write(char* to, double v) const { return VlmFunctions::WriteRoundedFixed(to, m_decimals, v); }

    void append(QByteArray& out, double v) const {
        if (std::fabs(v) < m_limit) {
            VlmFunctions::AppendRoundedFixed(out, m_decimals, v);
            return;
        }
        QString padded = Precision::RoundByPrecisionText(v, Precision::Coordinates, 0, m_precision);
        const qsizetype comma = padded.indexOf(QLatin1Char(','));
        // The padded text may carry a decimal comma, while the file's numbers take a point and its
        // columns are delimited by commas.
        if (comma >= 0)
            padded[comma] = QLatin1Char('.');
        out.append(padded.toLatin1());
    }

private:
    const Precision::PrecisionSettings& m_precision;
    // Must stay declared before m_limit, whose initializer reads it.
    int m_decimals;
    double m_limit;
};

void appendRegion(QByteArray& out, const Exchange::Vertex* begin, const Exchange::Vertex* end,
                  const CoordinateText& coordinates) {
    put(out, "Region  1");
    out.append("  ").append(QByteArray::number(qsizetype(end - begin))).append("\r\n");
    // The points are written straight into room made for them; a value too
    // long for it is appended instead.
    constexpr qsizetype kPointRoom = 2 * VlmFunctions::kRoundedFixedRoom + 3;
    qsizetype done = out.size();
    // Makes room for the longest case: two coordinates per point, and 3 bytes for the blank, CR
    // and LF. From here on `at` points into the array's memory, so nothing may be appended to out
    // until its size is cut back to what was written.
    out.resize(done + (end - begin) * kPointRoom);
    char* at = out.data() + done;
    for (const Exchange::Vertex* v = begin; v != end; ++v) {
        if (coordinates.fits(v->Y) && coordinates.fits(v->X)) {
            at = coordinates.write(at, v->Y);
            *at++ = ' ';
            at = coordinates.write(at, v->X);
            *at++ = '\r';
            *at++ = '\n';
            continue;
        }
        // The append must follow the last written byte, not the unused room, so the size is cut
        // first. Appending may move the memory, so done and `at` are taken anew afterwards, with
        // room for the points still to come: of 5 points, one too long at index 2 leaves room for
        // 2.
        out.resize(at - out.constData());
        coordinates.append(out, v->Y);
        out.append(' ');
        coordinates.append(out, v->X);
        out.append("\r\n");
        done = out.size();
        out.resize(done + (end - v - 1) * kPointRoom);
        at = out.data() + done;
    }
    out.resize(at - out.constData());
    put(out, "    Pen (2,2,255)");
    put(out, "    Brush (5,16777168)");
}

// A text field in Windows-1251 appended to out: in double quotes, an
// embedded quote doubled (the same byte in the page), a character the page
// lacks as '?' (a pair of surrogates as one).
void appendQuoted(QByteArray& out, QStringView text) {
    const qsizetype n = text.size(), start = out.size();
    // Room for the longest outcome, a text of quotes only: two bytes per character and the
    // enclosing pair. a"b reserves 8 bytes and uses 6; the rest is cut off at the end.
    out.resize(start + 2 * n + 2);
    char* const begin = out.data() + start;
    char* at = begin;
    *at++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            if (u == u'"')
                *at++ = '"';
            *at++ = char(u);
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;
        // Zero stands for a character the page lacks. A real zero character cannot be mistaken for
        // it, as codes below 0x80 were copied above.
        const unsigned char c = CodePage::unicodeToChar(u, CodePage::Page::Cp1251);
        *at++ = c ? char(c) : '?';
    }
    *at++ = '"';
    out.resize(start + (at - begin));
}

void appendRow(QByteArray& out, int id, QStringView holder, QStringView name, QStringView document,
               const QByteArray& area) {
    char number[16];
    // to_chars writes no terminator, so the length is taken from the end it returns. The longest
    // int, -2147483648, needs 11 of the 16 bytes.
    out.append(number, std::to_chars(number, number + sizeof number, id).ptr - number);
    out.append(',');
    appendQuoted(out, holder);
    out.append(',');
    appendQuoted(out, name.left(255));
    out.append(',');
    appendQuoted(out, document);
    out.append(',').append(area).append("\r\n");
}

// Calls ring with the bounds of each ring of a contour's points: a ring
// ends at a later point carrying the ring's first number and place, and at
// the contour's end.
template <typename Visit> void forEachRing(const Exchange::Ring& points, Visit ring) {
    const Exchange::Vertex* const data = points.constData();
    // Numbers 1 2 3 1 5 6 5, with equal places at equal numbers, give two rings, points 0 to 3 and
    // 4 to 6, each with its closing point. Places are compared exactly. Points left after the last
    // closed ring form an open ring, and an empty contour gives no call.
    qsizetype start = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const Exchange::Vertex& first = data[start];
        const Exchange::Vertex& v = data[i];
        if (i > start && v.Number == first.Number && v.X == first.X && v.Y == first.Y) {
            ring(data + start, data + i + 1);
            start = i + 1;
        }
    }
    if (start < points.size())
        ring(data + start, data + points.size());
}
} // namespace

Targets TargetsOf(const QString& chosen) {
    const QString suffix = chosen.right(4);
    // A name that is nothing but ".mif" does not count as having the suffix. "Plan.MIF" pairs with
    // "Plan.MID", while "plan.txt" becomes "plan.txt.mif" and "plan.txt.mid".
    if (chosen.size() > 4 && suffix.compare(QLatin1String(".mif"), Qt::CaseInsensitive) == 0) {
        QString mid = chosen;
        // "mif" -> "mid" letter by letter: only the last letter changes.
        const QChar f = chosen.back();
        mid.back() = f.isUpper() ? QLatin1Char('D') : QLatin1Char('d');
        return {chosen, mid};
    }
    return {chosen + QStringLiteral(".mif"), chosen + QStringLiteral(".mid")};
}

QByteArray Header() {
    QByteArray out;
    put(out, "Version 300");
    put(out, "Charset \"WindowsCyrillic\"");
    put(out, "Delimiter \",\"");
    put(out, "CoordSys NonEarth Units \"m\" Bounds (-41628368.4929, -14681521.8736) (41628368.4929, "
             "14681521.8736)");
    // The number, order and types of the columns must agree with appendRow, which writes id,
    // holder, name, document and area with the delimiter declared above.
    put(out, "Columns 5");
    put(out, "  ID Integer");
    put(out, "  User Char(200)");
    put(out, "  Address Char(200)");
    put(out, "  Doc Char(20)");
    put(out, "  Area Float");
    put(out, "Data");
    put(out, "");
    return out;
}

QByteArray Region(const Exchange::Ring& ring, const Precision::PrecisionSettings& precision) {
    QByteArray out;
    // Only a first guess at the size; appendRegion makes the room it needs. The ring is written as
    // one polygon and is not split here.
    out.reserve(40 + ring.size() * 28);
    appendRegion(out, ring.constData(), ring.constData() + ring.size(), CoordinateText(precision));
    return out;
}

QString Quoted(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray Row(int id, const QString& holder, const QString& name, const QString& document, double area) {
    QByteArray out;
    appendRow(out, id, holder, name, document, VlmFunctions::FloatToStrDot(area).toLatin1());
    return out;
}

QVector<Exchange::Ring> RingsOf(const Exchange::Ring& points) {
    QVector<Exchange::Ring> rings;
    forEachRing(points, [&rings](const Exchange::Vertex* begin, const Exchange::Vertex* end) {
        rings.append(Exchange::Ring(begin, end));
    });
    return rings;
}

ExportResult Export(DbConnection& connection, const QList<int>& keys, const QString& chosen, bool parcels,
                    bool plans, const Precision::PrecisionSettings& precision, GreedGauges& gauges) {
    ExportResult result;
    const Targets t = TargetsOf(chosen);
    Exchange::SourceParts parts;
    parts.Contours = parcels;
    parts.Plans = plans;
    // One switch covers both soil groups and plan contours.
    parts.Soils = plans;
    parts.HolderRule = Exchange::SourceParts::Which::Located;
    parts.BriefHolder = true;
    Exchange::MarkedParcelSource source(connection, keys, parts);

    OutputSet out;
    QFile& mif = out.Add(t.Mif);
    QFile& mid = out.Add(t.Mid);
    QByteArray mifText = Header(), midText;
    mifText.reserve(kFlushAt + (64 << 10));
    midText.reserve(kFlushAt / 2);
    const CoordinateText coordinates(precision);
    // Runs on over all parcels, so the ids are unique in the file and follow the order of the
    // regions.
    int id = 0;
    const bool whole = Exchange::ForEachParcel(source, gauges, [&](const Exchange::MarkedParcel& p) {
        // A parcel without a holder still gets its row, with empty quoted fields. The views point
        // into p and are used only inside this call.
        const QStringView holder = p.User ? QStringView(p.User->NameUser) : QStringView();
        const QStringView document =
            p.User && p.User->ActFound ? QStringView(p.User->BlankNum) : QStringView();
        auto write = [&](const Exchange::Ring& points, const QString& name, double area) {
            // All points are checked before any text is made from them. The throw leaves before
            // Commit, so the old files stay.
            for (const Exchange::Vertex& v : points)
                if (!std::isfinite(v.X) || !std::isfinite(v.Y))
                    throw VlmError(QStringLiteral("Участок \"%1\": точка %2 без конечных координат")
                                       .arg(p.Address)
                                       .arg(v.Number));
            // The area belongs to the whole contour, and the row of each of its rings repeats it.
            const QByteArray areaText = VlmFunctions::FloatToStrDot(area).toLatin1();
            forEachRing(points, [&](const Exchange::Vertex* begin, const Exchange::Vertex* end) {
                appendRow(midText, ++id, holder, name, document, areaText);
                appendRegion(mifText, begin, end, coordinates);
                ++result.Regions;
            });
        };
        for (const Exchange::Ring& contour : p.Contours)
            write(contour, p.Address, p.Area);
        for (const Exchange::SoilGroup& g : p.Soils)
            write(g.Points, g.Name, g.Area.value_or(0));
        for (const Exchange::PlanContour& c : p.Plans)
            write(c.Points, c.Name, c.Area.value_or(0));
        // Only the region text is measured, but both buffers are written together, so between
        // parcels the two files stand at the same ring.
        if (mifText.size() > kFlushAt) {
            flush(mif, mifText, t.Mif);
            flush(mid, midText, t.Mid);
        }
    });
    if (!whole) {
        result.Stopped = true;
        // Parts may have been written already, but without Commit they do not become the files, so
        // no region is reported.
        result.Regions = 0;
        return result;
    }
    // Writes the last part; with no marked parcels that is the header alone.
    flush(mif, mifText, t.Mif);
    flush(mid, midText, t.Mid);
    out.Commit();
    return result;
}

ImportedRun::Result Import(TDM1& dm1, DbConnection& connection, const QString& path, GreedGauges& gauges) {
    return ImportedRun::ImportFile(
        dm1, connection, path, gauges,
        [&path](const QByteArray& text, const std::function<bool(qint64)>& progress, bool* stopped) {
            QVector<QVector<ImportedRun::Run>> lists;
            const QVector<ImportedRun::Run> runs = Read(text, path, progress, stopped);
            // A file without runs, or a stopped reading, gives no list at all instead of one empty
            // parcel. The text passed last is the message for a file without points.
            if (!runs.isEmpty())
                lists.append(runs);
            return lists;
        },
        QStringLiteral("В файле %1 нет точек линий, полилиний и областей").arg(path));
}

} // namespace MifMid
