#pragma once
// Parcels of eight vertices on a grid, for the benchmarks of the exchange
// formats: as a shapefile with Windows-1251 attributes, as marked parcels
// of the register with one holder each, and as CSV with 21 columns.
#include "bench/BenchCommit.h"
#include "common/MapTypes.h"
#include "common/ShapeFile.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/system/DbaseTable.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace Bench {
namespace Octagons {

inline void exec(QSqlQuery& q) {
    if (!q.exec())
        throw VlmError(q.lastError().text() + QStringLiteral("\n") + q.lastQuery());
}

inline constexpr double X0 = 5400000, Y0 = 300000;

// Eight vertices (the ninth closes) of parcel i on a grid of 50 m cells.
inline QVector<MapTypes::TMapPoint> octagon(int i) {
    const double x = Y0 + 50 * (i % 1000), y = X0 + 50 * (i / 1000);
    const double d[8][2] = {{10, 0}, {30, 0}, {40, 10}, {40, 30}, {30, 40}, {10, 40}, {0, 30}, {0, 10}};
    QVector<MapTypes::TMapPoint> p;
    for (int k = 7; k >= 0; --k) // clockwise
        p.append({x + d[k][0], y + d[k][1], 0});
    p.append(p.first());
    return p;
}

// The shapefile of n parcels with a name and an address in Windows-1251.
inline void writeInput(const QString& base, int n) {
    QFile shp(base + QStringLiteral(".shp")), shx(base + QStringLiteral(".shx")),
        dbf(base + QStringLiteral(".dbf"));
    for (QFile* f : {&shp, &shx, &dbf})
        if (!f->open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw VlmError(f->fileName());
    ShapeWriter::Writer w(shp, shx, 5, shp.fileName());
    DbaseWriter t(dbf,
                  DbaseEmptyTable({{QStringLiteral("NAME"), 40, 'C', 0},
                                   {QStringLiteral("ADDRESS"), 80, 'C', 0},
                                   {QStringLiteral("IKN"), 25, 'C', 0}},
                                  QDate(2024, 1, 1), 0xC9),
                  DbaseCodePage::Cp1251, dbf.fileName());
    for (int i = 0; i < n; ++i) {
        w.Append({0}, octagon(i));
        t.Append();
        t.SetText(0, QStringLiteral("Ділянка %1").arg(i));
        t.SetText(1, QStringLiteral("с. Прибужжя, вул. Садова, %1").arg(i));
        t.SetText(2, QStringLiteral("4810136900:01:001:%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
        t.Post();
    }
    w.Finish();
    t.Finish();
    QFile cpg(base + QStringLiteral(".cpg"));
    cpg.open(QIODevice::WriteOnly);
    cpg.write("1251");
}

// n marked parcels of one octagon and one holder each.
inline QList<int> fillRegister(DbConnection& c, int n) {
    QSqlDatabase db = c.database();
    const SqlDialect& d = c.dialect();
    db.transaction();
    QSqlQuery parcel(db), contour(db), point(db), holder(db);
    parcel.prepare(
        d.insertSql(QStringLiteral("Object"), {"IKN", "Address", "ID_Type", "Area", "Ok"}, "ID_Object"));
    contour.prepare(d.insertSql(QStringLiteral("Polygon"), {"ID_Object", "ID_Layer"}, "ID_Polygon"));
    point.prepare(
        d.insertSql(QStringLiteral("Point"), {"ID_Polygon", "SortNumber", "Number", "X", "Y"}, "ID_Point"));
    holder.prepare(d.insertSql(QStringLiteral("UserRec"),
                               {"ID_Object", "ID_Type", "NameUser", "Part", "DateFirst"}, "ID_User"));
    QList<int> keys;
    for (int i = 0; i < n; ++i) {
        parcel.bindValue(0, QStringLiteral("4810136900:01:001:%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
        parcel.bindValue(1, QStringLiteral("Ділянка № %1").arg(i));
        parcel.bindValue(2, 0);
        parcel.bindValue(3, 1200.0);
        parcel.bindValue(4, QStringLiteral("ю"));
        exec(parcel);
        parcel.next();
        const int id = parcel.value(0).toInt();
        keys << id;
        contour.bindValue(0, id);
        contour.bindValue(1, 1);
        exec(contour);
        contour.next();
        const int polygon = contour.value(0).toInt();
        const QVector<MapTypes::TMapPoint> p = octagon(i);
        for (int k = 0; k < p.size(); ++k) {
            point.bindValue(0, polygon);
            point.bindValue(1, k + 1);
            point.bindValue(2, k < 8 ? k + 1 : 1);
            point.bindValue(3, p[k].Y);
            point.bindValue(4, p[k].X);
            exec(point);
        }
        holder.bindValue(0, id);
        holder.bindValue(1, 0);
        holder.bindValue(2, QStringLiteral("Іваненко Іван %1").arg(i));
        holder.bindValue(3, QStringLiteral("1/1"));
        holder.bindValue(4, d.dateValue(QDate(2004, 1, 1)));
        exec(holder);
    }
    // An insert whose returned key was read stays in progress, and SQLite
    // refuses to commit while it is.
    for (QSqlQuery* q : {&parcel, &contour, &point, &holder})
        q->finish();
    Bench::commitOrExit(db);
    return keys;
}

// The CSV of the same parcels and 21 columns, for ogr2ogr.
inline void writeCsv(const QString& path, int n) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QTextStream out(&f);
    out << "WKT";
    for (int c = 1; c <= 21; ++c)
        out << ",C" << c;
    out << "\n";
    for (int i = 0; i < n; ++i) {
        out << "\"POLYGON((";
        const QVector<MapTypes::TMapPoint> p = octagon(i);
        for (int k = 0; k < p.size(); ++k)
            out << (k ? "," : "") << QString::number(p[k].X, 'f', 3) << ' '
                << QString::number(p[k].Y, 'f', 3);
        out << "))\"";
        for (int c = 1; c <= 21; ++c)
            out << ",Ділянка " << i;
        out << "\n";
    }
}

} // namespace Octagons
} // namespace Bench
