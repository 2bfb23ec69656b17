/*
 * Turns marked parcels into a pair of MapInfo text files and hands text read from such a file to
 * the common import. Export receives its records through ForEachParcel, splits each point list
 * with RingsOf and appends one Row to the attribute text and one Region to the geometry text for
 * each ring, so the nth row belongs to the nth region. Both texts gather in memory and are flushed
 * into an OutputSet, whose Commit puts the two files in place together.
 */
#include "exchange/MifMid.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsText.h"
#include "exchange/OutputSet.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QFile>

#include <cmath>

namespace MifMid {
namespace {
// Compared with the geometry text only, after a whole parcel has been added, so the buffer may
// grow past this many bytes (1048576) before it is written.
constexpr qsizetype kFlushAt = 1 << 20;

void put(QByteArray& out, const char* line) {
    out.append(line);
    out.append("\r\n");
}

void flush(QFile& file, QByteArray& buffer, const QString& target) {
    if (buffer.isEmpty())
        return;
    if (file.write(buffer) != buffer.size())
        throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(target));
    buffer.clear();
}

// With d decimals the numeric path serves values below 10^(15-d): for d = 2 that is 10^13. A
// double holds 15 significant decimal digits reliably, so larger values are taken from the rounded
// text, whose decimal comma becomes a point.
QByteArray coordinate(double v, const Precision::PrecisionSettings& precision) {
    const int d = Precision::PrecisionDecimals(Precision::Coordinates, 0, precision);
    // Within 15 significant digits the fixed form of the rounded value is
    // the padded text; beyond them the padded text itself.
    if (std::fabs(v) < std::pow(10.0, 15 - d))
        return QByteArray::number(Precision::RoundByPrecision(v, Precision::Coordinates, 0, precision), 'f',
                                  d);
    QString text = Precision::RoundByPrecisionText(v, Precision::Coordinates, 0, precision);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    return text.toLatin1();
}
} // namespace

// "plot.MIF" gives "plot.MID" and "plot" gives "plot.mif" with "plot.mid". Any other ending is
// kept and extended, so "plot.txt" becomes "plot.txt.mif".
Targets TargetsOf(const QString& chosen) {
    const QString suffix = chosen.right(4);
    if (chosen.size() > 4 && suffix.compare(QLatin1String(".mif"), Qt::CaseInsensitive) == 0) {
        QString mid = chosen;
        // "mif" -> "mid" letter by letter: only the last letter changes.
        const QChar f = chosen.back();
        mid.back() = f.isUpper() ? QLatin1Char('D') : QLatin1Char('d');
        return {chosen, mid};
    }
    return {chosen + QStringLiteral(".mif"), chosen + QStringLiteral(".mid")};
}

// The five columns must keep the order of the fields in Row, and the delimiter and charset lines
// must agree with its commas and its conversion to code page 1251.
QByteArray Header() {
    QByteArray out;
    put(out, "Version 300");
    put(out, "Charset \"WindowsCyrillic\"");
    put(out, "Delimiter \",\"");
    put(out, "CoordSys NonEarth Units \"m\" Bounds (-41628368.4929, -14681521.8736) (41628368.4929, "
             "14681521.8736)");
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

// One region of one polygon: the point count, then the points. Y goes first because a Vertex keeps
// the northing in X and the easting in Y, while the format wants the horizontal coordinate first.
QByteArray Region(const Exchange::Ring& ring, const Precision::PrecisionSettings& precision) {
    QByteArray out;
    out.reserve(40 + ring.size() * 28);
    put(out, "Region  1");
    out.append("  ").append(QByteArray::number(ring.size())).append("\r\n");
    for (const Exchange::Vertex& v : ring)
        out.append(coordinate(v.Y, precision)).append(' ').append(coordinate(v.X, precision)).append("\r\n");
    put(out, "    Pen (2,2,255)");
    put(out, "    Brush (5,16777168)");
    return out;
}

// Doubling the inner quotes keeps a value in one field whatever commas or quotes it holds: A "B"
// becomes "A ""B""".
QString Quoted(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The area is the last field and stands unquoted, so its decimal sign must not be a comma, which
// would split it in two.
QByteArray Row(int id, const QString& holder, const QString& name, const QString& document, double area) {
    const QString line = QString::number(id) + QLatin1Char(',') + Quoted(holder) + QLatin1Char(',') +
                         Quoted(name.left(255)) + QLatin1Char(',') + Quoted(document) + QLatin1Char(',') +
                         VlmFunctions::FloatToStrDot(area) + QStringLiteral("\r\n");
    return CodePage::toCp1251(line);
}

// A ring ends at the vertex that repeats the number and both coordinates of its first one.
// Vertices 1,2,3,1,4,5,4 thus give the rings 1,2,3,1 and 4,5,4. Points left over at the end form a
// last ring that stays unclosed.
QVector<Exchange::Ring> RingsOf(const Exchange::Ring& points) {
    QVector<Exchange::Ring> rings;
    Exchange::Ring current;
    for (const Exchange::Vertex& v : points) {
        current.append(v);
        const Exchange::Vertex& first = current.first();
        // The size test is needed because the first vertex always equals itself and would close
        // the ring at once.
        if (current.size() > 1 && v.Number == first.Number && v.X == first.X && v.Y == first.Y) {
            rings.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        rings.append(current);
    return rings;
}

ExportResult Export(DbConnection& connection, const QList<int>& keys, const QString& chosen, bool parcels,
                    bool plans, const Precision::PrecisionSettings& precision, GreedGauges& gauges) {
    ExportResult result;
    const Targets t = TargetsOf(chosen);
    Exchange::SourceParts parts;
    parts.Contours = parcels;
    parts.Plans = plans;
    parts.Soils = plans;
    parts.HolderRule = Exchange::SourceParts::Which::Located;
    parts.BriefHolder = true;
    Exchange::MarkedParcelSource source(connection, keys, parts);

    OutputSet out;
    QFile& mif = out.Add(t.Mif);
    QFile& mid = out.Add(t.Mid);
    QByteArray mifText = Header(), midText;
    int id = 0;
    const bool whole = Exchange::ForEachParcel(source, gauges, [&](const Exchange::MarkedParcel& p) {
        const QString holder = p.User ? p.User->NameUser : QString();
        const QString document = p.User && p.User->ActFound ? p.User->BlankNum : QString();
        auto write = [&](const Exchange::Ring& points, const QString& name, double area) {
            for (const Exchange::Ring& ring : RingsOf(points)) {
                // The whole ring is checked before either text grows, so a row is never added
                // without its region. The exception leaves Export before Commit, and the
                // destructor of the set removes the temporary files.
                for (const Exchange::Vertex& v : ring)
                    if (!std::isfinite(v.X) || !std::isfinite(v.Y))
                        throw VlmError(QStringLiteral("Участок \"%1\": точка %2 без конечных координат")
                                           .arg(p.Address)
                                           .arg(v.Number));
                // The identifiers start at 1 and run on across all parcels, one for each ring and
                // not for each parcel.
                midText.append(Row(++id, holder, name, document, area));
                mifText.append(Region(ring, precision));
                ++result.Regions;
            }
        };
        for (const Exchange::Ring& contour : p.Contours)
            write(contour, p.Address, p.Area);
        for (const Exchange::SoilGroup& g : p.Soils)
            write(g.Points, g.Name, g.Area.value_or(0));
        for (const Exchange::PlanContour& c : p.Plans)
            write(c.Points, c.Name, c.Area.value_or(0));
        // Both buffers are emptied at the same point, between parcels.
        if (mifText.size() > kFlushAt) {
            flush(mif, mifText, t.Mif);
            flush(mid, midText, t.Mid);
        }
    });
    // Returning before Commit drops whatever was already flushed, so the count of regions goes
    // back to zero with it.
    if (!whole) {
        result.Stopped = true;
        result.Regions = 0;
        return result;
    }
    flush(mif, mifText, t.Mif);
    flush(mid, midText, t.Mid);
    out.Commit();
    return result;
}

ImportedRun::Result Import(TDM1& dm1, DbConnection& connection, const QString& path, GreedGauges& gauges) {
    return ImportedRun::ImportFile(
        dm1, connection, path, gauges,
        [&path](const QByteArray& text, const std::function<bool(qint64)>& progress, bool* stopped) {
            // A read without runs leaves the outer list empty rather than holding one empty list.
            QVector<QVector<ImportedRun::Run>> lists;
            const QVector<ImportedRun::Run> runs = Read(text, path, progress, stopped);
            if (!runs.isEmpty())
                lists.append(runs);
            return lists;
        },
        QStringLiteral("В файле %1 нет точек линий, полилиний и областей").arg(path));
}

} // namespace MifMid
