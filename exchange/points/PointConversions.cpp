/*
 * Turns points into the text formats of other programs. ArcViewText and Sdr33Text work on the
 * pane's lines from its start line and give back line lists, which a caller shows or passes to
 * SaveLines. PrismExport instead reads vertices from the database, collects the whole text in
 * memory and saves it at the end. That late save is what lets a stop leave the old file as it was.
 */
#include "exchange/points/PointConversions.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsPoints.h"
#include "common/VlmFunctionsText.h"
#include "exchange/OutputSet.h"
#include "exchange/StoreSupport.h"
#include "exchange/points/PointPane.h"
#include "geometry/GeometryRounding.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatement.h"
#include "platform/system/CodePage.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace PointConversions {
namespace {
QString dot(long double x) {
    return VlmFunctions::FloatToStrDot(x);
}
} // namespace

QStringList ArcViewText(const PointPane& pane, bool offsets) {
    QStringList out{QStringLiteral("\"Z_coord\",\"Y_coord\",\"X_coord\",\"Site\",\"CD\"")};
    for (qsizetype i = pane.StartLine(); i < pane.Lines.size(); ++i) {
        VlmFunctions::TMapPoint p;
        try {
            VlmFunctions::ParsePointLine(pane.Lines[i], p);
        } catch (const VlmError& e) {
            throw VlmError(u"Строка %1: %2"_s.arg(i + 1).arg(e.message()));
        }
        long double x = p.X, y = p.Y;
        // ApplyOffsets changes x and y in place, hence the copies; the height is written as
        // parsed.
        if (offsets)
            pane.ApplyOffsets(x, y);
        out << dot(p.H) + QLatin1Char(',') + dot(x) + QLatin1Char(',') + dot(y) + QLatin1Char(',') + p.Name +
                   QLatin1Char(',') + (p.Code.isEmpty() ? QStringLiteral(" ") : p.Code);
    }
    return out;
}

// "12.5" becomes "12.50000000", "7" becomes "7.00000000" and an empty word "0.00000000". More than
// eight decimals are kept, not cut or rounded.
QString Sdr33Value(const QString& word) {
    QString text = word.isEmpty() ? QStringLiteral("0") : word;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text + QStringLiteral(".00000000");
    const qsizetype decimals = text.size() - point - 1;
    if (decimals < 8)
        text += QString(8 - decimals, QLatin1Char('0'));
    return text;
}

QStringList Sdr33Text(const PointPane& pane, const QString& address) {
    // Four characters of "10NM" and up to 15 of the address make 19 at most; padding to 20 keeps
    // "121112" starting at column 21 whatever the address length.
    QString second = QStringLiteral("10NM") + address.trimmed().left(15);
    second += QString(qMax<qsizetype>(0, 20 - second.size()), QLatin1Char(' '));
    QStringList out{QStringLiteral("00NMSDR33  V04-04.26    17-Feb-00 20:56 111111"),
                    second + QStringLiteral("121112")};
    for (qsizetype i = pane.StartLine(); i < pane.Lines.size(); ++i) {
        // Number, X, Y, height, name and code; words past the sixth are left.
        QStringList w =
            pane.Lines[i].trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        w = w.mid(0, 6);
        // Runs after the split, so a "!" turned into a blank here puts a blank inside a name or
        // code without making a new word. The first comma and the first "!" of a word are changed.
        for (QString& word : w) {
            const qsizetype comma = word.indexOf(QLatin1Char(','));
            if (comma >= 0)
                word[comma] = QLatin1Char('.');
            const qsizetype bang = word.indexOf(QLatin1Char('!'));
            if (bang >= 0)
                word[bang] = QLatin1Char(' ');
        }
        // Padding to six words makes the indexes below valid for short and blank lines; missing
        // coordinates then come out as zeros.
        while (w.size() < 6)
            w << QString();
        // Without a name the number serves, less its first character: "01234" gives "1234". A name
        // is cut to four characters.
        const QString id = w[4].isEmpty() ? w[0].mid(1, 4) : w[4].left(4);
        out << QStringLiteral("08TP") + QString(12, QLatin1Char(' ')) + id + Sdr33Value(w[1]) +
                   Sdr33Value(w[2]) + Sdr33Value(w[3]) + w[5];
    }
    return out;
}

QStringList PrismHeader() {
    return {QStringLiteral("ASHTECH POINTS FILE"),
            QStringLiteral("PROGRAM:           PRISM v2.1.00       Mar 12 1999"),
            QStringLiteral("CREATED FROM:      Fillnet Output File 1.FOP"),
            QStringLiteral("SYSTEM:            GK33                Gaussa Krugera 33"),
            QStringLiteral("DATUM:             SK-42               SK-42"),
            QStringLiteral("ELLIPSOID:         KRASS               Krassovsky"),
            QStringLiteral("SEMI-MAJOR AXIS:                       6378245.000"),
            QStringLiteral("INVERSE FLATTENING:                    298.3000000"),
            QStringLiteral("PROJECTION:        TM83                Transverse Mercator"),
            QStringLiteral("ZONE:              Z100      100       Zona100"),
            QStringLiteral("UNITS:             METER               METER"),
            QString(),
            QStringLiteral("POINT   NORTHING       EASTING        HEIGHT     SITE"),
            QString()};
}

QString PrismLine(int n, int idPolygon, double x, double y, double z, bool shift,
                  const Precision::PrecisionSettings& precision) {
    // Both coordinates move together even if one reaches the limit: 5500000 and 300000 become
    // 4500000 and -700000.
    if (shift && (x >= 500000 || y >= 500000)) {
        x -= 1000000;
        y -= 1000000;
    }
    return Geometry::FormatPointLine(QString::number(n), QString::number(idPolygon), x, y, z, precision)
        .replace(QLatin1Char(','), QLatin1Char('.'));
}

void SaveLines(const QString& path, const QStringList& lines) {
    OutputSet out;
    QFile& file = out.Add(path);
    QByteArray bytes;
    // The text is encoded whole before anything is written, and Commit comes after the write, so
    // an exception on the way leaves before it.
    for (const QString& line : lines)
        bytes += CodePage::toCp1251(line) + "\r\n";
    OutputSet::Write(file, bytes, path);
    out.Commit();
}

Result PrismExport(DbConnection& connection, const QList<int>& keys, const QString& path, bool shift,
                   const Precision::PrecisionSettings& precision, GreedGauges& gauges) {
    Result result;
    SqlStatements sql(connection);
    // Prepared once and run again for each parcel with a new key. The inner join gives no row for
    // a contour without points, and the last sort keys settle ties so that the order is
    // repeatable.
    SqlStatement& points = sql.prepare(QStringLiteral(
        "Select G.{ID_Polygon}, P.{X}, P.{Y}, P.{Z} From {Polygon} G Join {Point} P On P.{ID_Polygon} = "
        "G.{ID_Polygon} Where G.{ID_Object} = ? Order By G.{ID_Layer}, G.{Number}, G.{ID_Polygon}, "
        "P.{SortNumber}, P.{ID_Point}"));
    QStringList lines = PrismHeader();
    gauges.Show();
    gauges.SetMax(int(keys.size()));
    StoreSupport::GaugesCloser closer{gauges};
    for (int id : keys) {
        // Looked at between parcels, so a parcel once begun is read to its end.
        if (gauges.Stopped()) {
            result.Stopped = true;
            return result;
        }
        points.bind(0, id).exec();
        // The counter is raised before use and runs on over all parcels, so it is both the vertex
        // number from 1 and the total returned.
        while (points.next())
            lines << PrismLine(++result.Points, points.value(0).toInt(), points.number(1), points.number(2),
                               points.number(3), shift, precision);
        gauges.Step();
    }
    // Catches a stop asked for during the last parcel, which the loop has no further turn to
    // notice, before the file is written.
    if (gauges.Stopped()) {
        result.Stopped = true;
        return result;
    }
    lines << QString();
    SaveLines(path, lines);
    return result;
}

} // namespace PointConversions
