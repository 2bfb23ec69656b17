/*
 * Lays parcels out as a fixed-width text sheet of their vertices, with perimeter and area below.
 * Export goes through the keys inside TextExports::WriteSteps: for each it recalculates the
 * contours, reads the parcel back from the register and turns it into lines with Block. The
 * recalculation has to come first, because the lengths and angles shown are read from the stored
 * columns. With store off, both steps run in a transaction that is rolled back, so the sheet shows
 * fresh values that the register does not keep.
 */
#include "exchange/exports/CoordSheet.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsGeodesy.h"
#include "exchange/exports/TextExports.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"

#include <QDate>

#include <cmath>

namespace CoordSheet {
namespace {
// Pads but does not cut: a text wider than its column stays whole and pushes the rest of the row
// to the right.
QString padLeft(const QString& text, int width) {
    return text.rightJustified(width, QLatin1Char(' '));
}
QString padLeft(int value, int width) {
    return padLeft(QString::number(value), width);
}
} // namespace

// 74 is the width of the header lines and of a vertex line whose values fit their columns; the
// three have to change together.
QString RuleLine() {
    return QString(74, QLatin1Char('-'));
}

QStringList HeaderLines() {
    return {QStringLiteral("|   Точка   |    |          Координати           |Горіз.  | Дирекційний  |"),
            QStringLiteral("|-----------|Межа|-------------------------------|прокла- |      кут     |"),
            QStringLiteral("|  №  |назва|    |      X        |       Y       |дання,м |   o  `   ``  |")};
}

// The widths add up to the header's columns: the coordinates take 14 characters each and the
// length 7, while degrees, minutes and seconds take 3, 2 and 5 with single spaces between.
QString VertexLine(int running, int number, const QString& litera, const QString& x, const QString& y,
                   const QString& length, int degrees, int minutes, const QString& seconds) {
    return QStringLiteral("|") + padLeft(running, 4) + QStringLiteral(" |") + padLeft(number, 4) +
           QStringLiteral(" | ") + padLeft(litera, 1) + padLeft(QString(), 1) + QStringLiteral(" |") +
           padLeft(x, 14) + QStringLiteral(" |") + padLeft(y, 14) + QStringLiteral(" |") +
           padLeft(length, 7) + QStringLiteral(" | ") + padLeft(degrees, 3) + QLatin1Char(' ') +
           padLeft(minutes, 2) + QLatin1Char(' ') + padLeft(seconds, 5) + QStringLiteral(" |");
}

// Seconds come as text with two decimals under default settings, so the caller's precision options
// do not reach them.
void AngleParts(double degrees, int& d, int& m, QString& seconds) {
    VlmTypes::TDms dms;
    VlmFunctions::DegToDms(dms, degrees);
    d = dms.D;
    m = dms.M;
    seconds =
        Precision::RoundByPrecisionText(dms.S, Precision::AnyDecimals, 2, Precision::PrecisionSettings());
}

QStringList Block(const Parcel& p, const Options& o) {
    QStringList out;
    out << QStringLiteral("  ") + p.Address << QStringLiteral("  Землекористувач: ") + p.Holder << RuleLine();
    out << HeaderLines() << RuleLine();
    // Counts through all contours of the parcel, while the second column shows each vertex's own
    // number, which repeats where a ring closes.
    int running = 0;
    for (const auto& contour : p.Contours)
        for (const Vertex& v : contour) {
            // A vertex without an angle is shown as 0 0 and zero seconds, whereas a missing length
            // leaves its column blank.
            int d = 0, m = 0;
            QString s;
            AngleParts(v.DCut.value_or(0), d, m, s);
            out << VertexLine(++running, int(std::nearbyint(v.Number)), v.Litera,
                              DatasetFormat::formatFloat(v.X, o.CoordFormat),
                              DatasetFormat::formatFloat(v.Y, o.CoordFormat),
                              v.LenLine ? DatasetFormat::floatToText(*v.LenLine) : QString(), d, m, s);
        }
    out << RuleLine();
    out << QStringLiteral("Периметр ") + (p.Perimetr ? DatasetFormat::floatToText(*p.Perimetr) : QString()) +
               QStringLiteral(" м");
    const Precision::PrecisionSettings& precision = o.Recalc.Precision;
    // Type 1 prints hectares, so an area of 25000 is passed on as 2.5; other types print square
    // metres. Each has its own precision setting.
    if (p.Area_Type == 1)
        out << QStringLiteral("Площа    ") +
                   Precision::RoundByPrecisionText(p.Area / 10000, Precision::ParcelHectares, 0, precision) +
                   QStringLiteral(" га");
    else
        out << QStringLiteral("Площа    ") +
                   Precision::RoundByPrecisionText(p.Area, Precision::ParcelArea, 0, precision) +
                   QStringLiteral(" кв.м");
    // The empty line separates this parcel from the next one in the sheet.
    out << QString();
    return out;
}

// Gives nullopt when the object's row is gone. A parcel without contours is still returned, and
// its sheet then has no vertex lines.
std::optional<Parcel> ReadParcel(DbConnection& connection, int idObject) {
    const QSqlDatabase db = connection.database();
    const SqlDialect& dialect = connection.dialect();
    Parcel p;
    {
        SqlStatement s(db, dialect,
                       QStringLiteral("Select {Address}, {Perimetr}, {Area}, {Area_Type} From {Object} Where "
                                      "{ID_Object} = ?"));
        s.bind(0, idObject).exec();
        if (!s.next())
            return std::nullopt;
        p.Address = s.value(0).toString();
        // Kept optional so that an unknown perimeter prints as a blank and not as 0.
        p.Perimetr = s.optionalNumber(1);
        p.Area = s.number(2);
        p.Area_Type = s.value(3).isNull() ? 0 : s.value(3).toInt();
    }
    {
        // The current holder: the first right in force today, else the last row.
        SqlStatement s(
            db, dialect,
            QStringLiteral("Select {NameUser}, {ID_Type}, {DateLast} From {UserRec} Where {ID_Object} = ? "
                           "Order By {DateFirst}, {ID_User}"));
        s.bind(0, idObject).exec();
        const QDate today = QDate::currentDate();
        bool found = false;
        // Holder is overwritten on each pass, which is how the last row remains when no row ends
        // the loop. A row of type 1 does not end it; another does if its end date is missing,
        // today or later.
        while (!found && s.next()) {
            p.Holder = s.value(0).toString();
            const QDate last = s.value(2).isNull() ? QDate() : SqlDialect::dateFromDb(s.value(2)).date();
            found = s.value(1).toInt() != 1 && (!last.isValid() || last >= today);
        }
    }
    {
        SqlStatement s(
            db, dialect,
            QStringLiteral("Select G.{ID_Polygon}, P.{Number}, P.{Litera}, P.{X}, P.{Y}, P.{LenLine}, "
                           "P.{DCut}, P.{ID_Point} From {Polygon} G Left Join {Point} P On P.{ID_Polygon} "
                           "= G.{ID_Polygon} Where G.{ID_Object} = ? Order By G.{ID_Layer}, G.{Number}, "
                           "G.{ID_Polygon}, P.{SortNumber}, P.{ID_Point}"));
        s.bind(0, idObject).exec();
        int polygon = 0;
        while (s.next()) {
            // Rows of one polygon come together, so a changed key opens a new contour. The isEmpty
            // test opens the first one whatever its key is.
            if (p.Contours.isEmpty() || s.value(0).toInt() != polygon)
                p.Contours.append(QVector<Vertex>());
            polygon = s.value(0).toInt();
            // The left join gives a polygon without points a single row of nulls: its contour is
            // added above and stays empty.
            if (s.value(7).isNull())
                continue;
            Vertex v;
            v.Number = s.number(1);
            v.Litera = s.value(2).toString();
            v.X = s.number(3);
            v.Y = s.number(4);
            v.LenLine = s.optionalNumber(5);
            v.DCut = s.optionalNumber(6);
            p.Contours.last().append(v);
        }
    }
    return p;
}

Result Export(DbConnection& connection, const QList<int>& keys, const QString& path, bool store,
              const Options& options, GreedGauges& gauges) {
    Result result;
    const int lines = TextExports::WriteSteps(path, int(keys.size()), gauges, [&](int i, QStringList& out) {
        std::optional<Parcel> parcel;
        if (store) {
            Geometry::Db::RecalcContours(connection, keys[i], options.Recalc);
            parcel = ReadParcel(connection, keys[i]);
        } else {
            // The same recalculation, read and undone: nothing is written.
            Transaction undone(connection);
            Geometry::Db::RecalcContours(connection, keys[i], options.Recalc);
            parcel = ReadParcel(connection, keys[i]);
            // The parcel is already copied into memory, so it outlives the rollback. Reading after
            // this line would give the old stored values.
            undone.rollback();
        }
        // For a key no longer in the register, out is left untouched and the parcel is not
        // counted.
        if (parcel) {
            out = Block(*parcel, options);
            ++result.Parcels;
        }
    });
    // A negative result from WriteSteps is taken as a stop.
    result.Stopped = lines < 0;
    return result;
}

} // namespace CoordSheet
