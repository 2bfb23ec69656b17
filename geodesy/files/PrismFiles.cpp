/*
 * Moves point and measurement data between the project's tables and two text formats. ProjectRows
 * reads stations and then pickets into one list. The composers and ImportWindowLines take such a
 * list and number points by place in it, so its order decides the numbers in the output. ParseIcs
 * goes the other way: it reads lines of the form that ComposeIcs writes and returns picket
 * operations, without touching the database itself. A number that fails to convert there is thrown
 * as a VlmError and ends up as the result's error text.
 */
#include "geodesy/files/PrismFiles.h"

#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "geometry/GeometryRounding.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/sql/SqlRun.h"
#include "platform/system/CodePage.h"

#include <QSqlQuery>

namespace PrismFiles {

namespace {
QByteArray fileOf(const QStringList& lines) {
    // The join puts no line end after the last line, so one is added.
    return CodePage::toCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Throws on empty text too, which is why ParseIcs tests each part for emptiness before calling. "
// 45 " gives 45, "45,5" throws.
int wholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw VlmError(QStringLiteral("%1 не является правильным целым числом").arg(quotedText(text)));
    return v;
}
} // namespace

QVector<Row> ProjectRows(DbConnection& connection, int project) {
    QVector<Row> rows;
    // Both queries give the same eight columns in the same order, because the loop below reads
    // them by index; a change to one must be made in the other. The project key is bound as
    // ID_Geodetic in the first and as ID_Geoproject in the second.
    const char* selects[] = {
        "Select NPoint, X, Y, Z, L, Lcutg, Lcutm, Lcutc From Geoproject Where ID_Geodetic = ? "
        "Order By Move, SortNumber",
        "Select NChildPoint, X, Y, Z, L, Lcutg, Lcutm, Lcutc From Geopoint Where ID_Geoproject = ? "
        "Order By Move, SortNumber"};
    for (const char* sql : selects) {
        QSqlQuery q = SqlRun::exec(connection, QString::fromLatin1(sql), {project});
        while (q.next()) {
            Row r;
            r.Name = q.value(0).toString();
            r.X = q.value(1).toDouble();
            r.Y = q.value(2).toDouble();
            r.Z = q.value(3).toDouble();
            r.L = q.value(4).toDouble();
            r.Lcutg = q.value(5).toInt();
            r.Lcutm = q.value(6).toInt();
            r.Lcutc = q.value(7).toDouble();
            rows.append(r);
        }
    }
    return rows;
}

QString PointLine(int number, const Row& row, const Precision::PrecisionSettings& settings) {
    return Geometry::FormatPointLine(QString::number(number), row.Name, row.X, row.Y, row.Z, settings);
}

QStringList ImportWindowLines(const QVector<Row>& rows, const Precision::PrecisionSettings& settings) {
    QStringList lines;
    for (int i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        // With rows A (1, 2, 3), B (0, 0, 0) and C (4, 5, 6) the result is two lines, numbered 1
        // and 3.
        if (r.X != 0 || r.Y != 0 || r.Z != 0)
            lines << PointLine(i + 1, r, settings);
    }
    return lines;
}

QByteArray ComposePts(const QVector<Row>& rows, const Precision::PrecisionSettings& settings,
                      const std::function<void()>& step) {
    QStringList lines{QStringLiteral("!Export form Vlm6 To WinPrism"), QString()};
    for (int i = 0; i < rows.size(); ++i) {
        lines << PointLine(i + 1, rows[i], settings);
        if (step)
            step();
    }
    return fileOf(lines);
}

QByteArray ComposeIcs(const QVector<Row>& rows, const std::function<void()>& step) {
    QStringList lines{QStringLiteral("!Export form Vlm6 To PowerSet"), QString()};
    const QChar comma(QLatin1Char(','));
    for (const Row& r : rows) {
        // Name T1, L 25.5 and angle 45, 10, 30.5 give "T1";25,5;45 10 30,5. ParseIcs relies on the
        // quote followed by a semicolon and on the blanks inside the angle.
        lines << QStringLiteral("\"%1\";%2;%3 %4 %5")
                     .arg(r.Name, VlmFunctions::FloatToStrGeneral(r.L, comma))
                     .arg(r.Lcutg)
                     .arg(r.Lcutm)
                     .arg(VlmFunctions::FloatToStrGeneral(r.Lcutc, comma));
        if (step)
            step();
    }
    return fileOf(lines);
}

GeoFileRows::Parsed ParseIcs(const QByteArray& bytes, const QString& fileName, int picketGroup) {
    GeoFileRows::Parsed r;
    r.size = bytes.size();
    const QString pair = QStringLiteral("\";");
    for (const GeoFileRows::Line& l : GeoFileRows::Lines(bytes)) {
        const int lineNo = l.number;
        const qint64 at = l.end;
        const QString line = CodePage::fromCp1251(l.bytes);
        // The name ends at the first quote followed by a semicolon. Lines without that pair, such
        // as the "!Export" heading and the blank line after it, are passed over.
        const qsizetype quote = line.indexOf(pair);
        if (quote < 0)
            continue;
        const QString name = quote >= 1 ? line.mid(1, quote - 1) : QString();
        QString rest = line.mid(quote + 2);
        QString distance;
        // With no second semicolon the remainder is taken as the angle and L is left unset.
        const qsizetype semi = rest.indexOf(QLatin1Char(';'));
        if (semi >= 0) {
            distance = rest.left(semi);
            rest = rest.mid(semi + 1);
        }
        const qsizetype angleEnd = rest.indexOf(QLatin1Char(';'));
        const QString angle = angleEnd < 0 ? rest : rest.left(angleEnd);
        GeoFileRows::Op op;
        op.table = GeoFileRows::Table::Picket;
        op.line = lineNo;
        op.position = at;
        try {
            if (picketGroup > 0)
                op.values.append({QStringLiteral("Move"), picketGroup});
            if (!name.trimmed().isEmpty())
                op.values.append({QStringLiteral("NChildPoint"), name});
            if (!distance.isEmpty())
                op.values.append({QStringLiteral("L"), VlmFunctions::StrToFloatLocal(distance)});
            // A blank marks the three-part form. The split keeps empty parts, so "45  30" is 45
            // degrees, no minutes and 30 seconds: Lcutm is not written, but Lcut is still computed
            // with 0 minutes.
            if (angle.contains(QLatin1Char(' '))) {
                const QStringList parts = angle.split(QLatin1Char(' '));
                const QString d = parts.value(0), m = parts.value(1), s = parts.value(2);
                const int deg = d.isEmpty() ? 0 : wholeNumber(d);
                const int min = m.isEmpty() ? 0 : wholeNumber(m);
                // Seconds keep their decimals, as the writer writes them.
                const double sec = s.isEmpty() ? 0 : VlmFunctions::StrToFloatLocal(s);
                if (!d.isEmpty())
                    op.values.append({QStringLiteral("Lcutg"), deg});
                if (!m.isEmpty())
                    op.values.append({QStringLiteral("Lcutm"), min});
                if (!s.isEmpty())
                    op.values.append({QStringLiteral("Lcutc"), sec});
                op.values.append(
                    {QStringLiteral("Lcut"), VlmFunctions::DmsToDeg(VlmFunctions::MakeDms(deg, min, sec))});
            } else if (!angle.trimmed().isEmpty()) {
                GeoFileRows::AddAngle(op.values, QStringLiteral("Lcut"),
                                      VlmFunctions::StrToFloatLocal(angle));
            }
        } catch (const VlmError& e) {
            // One bad number drops the operations of the earlier lines as well, so a file is never
            // half imported.
            r.ops.clear();
            r.error = GeoFileRows::LineError(fileName, lineNo, e.message());
            return r;
        }
        r.ops.append(op);
    }
    return r;
}

} // namespace PrismFiles
