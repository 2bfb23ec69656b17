// Recalculation of a parcel's boundary contours on SQLite (lengths, corners,
// areas, the parcel's totals and its shape record): a parcel of 100 vertices
// and one of 10,000, then a register of 10,000 parcels recalculated one by
// one. Prints the cost per vertex of both parcels; the large parcel's must be
// at most twice the small one's (no quadratic work, no statement per vertex
// outside the one transaction).
#include "bench/BenchCommit.h"
#include "data/SchemaUpgrade.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/AppPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
// Common origin of the generated parcels. Offsets along X keep them apart: the large one reaches
// at most 1071 from its centre at X0 + 5000, well short of the register that starts at X0 + 10000.
constexpr double X0 = 5400000, Y0 = 1300000;

// Runs a prepared query and turns a failure into a VlmError carrying the driver's text and the
// SQL, which main reports with exit code 2.
void exec(QSqlQuery& q) {
    if (!q.exec())
        throw VlmError(q.lastError().text() + QStringLiteral("\n") + q.lastQuery());
}

// Inserts parcels through four statements prepared once and rebound for each row, so generating
// the register doesn't parse SQL per point. It opens no transaction itself; the caller wraps the
// calls in one. The dialect is held by reference, so the connection must outlive the writer.
class Writer {
public:
    explicit Writer(DbConnection& c) : m_db(c.database()), m_d(c.dialect()) {
        m_parcel =
            prepare(m_d.insertSql(QStringLiteral("Object"), {"IKN", "Address", "ID_Type"}, "ID_Object"));
        m_contour =
            prepare(m_d.insertSql(QStringLiteral("Polygon"), {"ID_Object", "ID_Layer"}, "ID_Polygon"));
        m_point = prepare(m_d.insertSql(QStringLiteral("Point"),
                                        {"ID_Polygon", "SortNumber", "Number", "X", "Y", "Z"}, "ID_Point"));
        // No key column is named here, since no later row refers to a Vector row.
        m_vector = prepare(m_d.insertSql(QStringLiteral("Vector"), {"ID_Point", "Litera"}));
    }

    // A parcel of one ring of n vertices on a wavy circle, closed on its first
    // vertex; every tenth vertex has a boundary description.
    int parcel(int n, double x, double y) {
        m_parcel.bindValue(0, QStringLiteral("1"));
        m_parcel.bindValue(1, QStringLiteral("вул. Польова"));
        m_parcel.bindValue(2, 0);
        exec(m_parcel);
        // Parents go in before children, because each returned key is bound into the rows below
        // it: object, polygon, point, vector.
        const int idObject = Bench::returnedKey(m_parcel);
        m_contour.bindValue(0, idObject);
        m_contour.bindValue(1, 1);
        exec(m_contour);
        const int idPolygon = Bench::returnedKey(m_contour);
        // The radius grows with n so that neighbouring vertices stay distinct: 100 vertices give
        // radius 30 and steps of about 1.9, 10,000 give 1020 and about 0.64.
        const double radius = 20 + n / 10.0;
        // Writes n + 1 points: for n = 100 the last has i = 100, k = 0, so SortNumber 101 but
        // Number 1.
        for (int i = 0; i <= n; ++i) {
            const int k = i % n;
            // The angle comes from k, not i, so the closing point gets exactly the first point's
            // coordinates, with no rounding difference.
            const double a = -2 * M_PI * k / n; // clockwise
            const double r = radius * (1 + 0.05 * std::sin(7.0 * a));
            m_point.bindValue(0, idPolygon);
            m_point.bindValue(1, i + 1);
            m_point.bindValue(2, k + 1);
            m_point.bindValue(3, x + r * std::cos(a));
            m_point.bindValue(4, y + r * std::sin(a));
            m_point.bindValue(5, 100 + std::sin(a));
            exec(m_point);
            const int idPoint = Bench::returnedKey(m_point);
            if (i % 10 == 0) {
                m_vector.bindValue(0, idPoint);
                m_vector.bindValue(1, QStringLiteral("А"));
                exec(m_vector);
            }
        }
        return idObject;
    }

private:
    QSqlQuery prepare(const QString& sql) {
        QSqlQuery q(m_db);
        if (!q.prepare(sql))
            throw VlmError(q.lastError().text());
        return q;
    }
    QSqlDatabase m_db;
    const SqlDialect& m_d;
    QSqlQuery m_parcel, m_contour, m_point, m_vector;
};

// Clears what a recalculation writes, so every timed run writes every row.
void clearResults(DbConnection& c, int idObject) {
    QSqlQuery q(c.database());
    q.prepare(c.dialect().adaptSql(QStringLiteral(
        "UPDATE Point SET LenLine = NULL, CutIn = NULL, DCut = NULL, Flag = NULL, Litera = NULL "
        "WHERE ID_Polygon IN (SELECT ID_Polygon FROM Polygon WHERE ID_Object = ?)")));
    q.addBindValue(idObject);
    exec(q);
}

// The median time of a recalculation of the parcel, in seconds.
double timeParcel(DbConnection& c, int idObject, int runs, const Geometry::Db::RecalcSettings& settings) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        clearResults(c, idObject);
        // Started after the clearing, so that the update isn't counted.
        QElapsedTimer t;
        t.start();
        const auto r = Geometry::Db::RecalcContours(c, idObject, settings);
        times.push_back(t.nsecsElapsed() / 1e9);
        // A skipped recalculation would give a meaninglessly short time, so it ends the benchmark.
        if (!r.Recalculated)
            throw VlmError(QStringLiteral("parcel not recalculated"));
    }
    // The middle element is the exact median for the odd run counts used here: 101 runs pick index
    // 50. At least one run is required.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int run() {
    // Declared before the connection, so the connection is destroyed first and the folder removed
    // after it.
    QTemporaryDir dir;
    AppPaths::setWorkFolder(dir.path());
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), dir.path()), QStringLiteral("sa"), QString());
    SchemaUpgrade(c).CreateWholeSchema();
    Geometry::Db::RecalcSettings settings;
    settings.AutoLandBalance = true;

    const int small = 100, middle = 1000, large = 10000, parcels = 10000, parcelVertices = 12;
    std::vector<int> register_;
    int smallParcel = 0, middleParcel = 0, largeParcel = 0;
    {
        QSqlDatabase db = c.database();
        // One transaction covers all rows, about 141,000 of them in Point alone, instead of a
        // commit for each insert.
        db.transaction();
        Writer w(c);
        smallParcel = w.parcel(small, X0, Y0);
        middleParcel = w.parcel(middle, X0 + 2000, Y0);
        largeParcel = w.parcel(large, X0 + 5000, Y0);
        // Lays the register out as a 100 by 100 grid with a step of 100: i = 257 lands at column
        // 57, row 2. A 12-vertex parcel reaches about 22 from its centre, so neighbours don't
        // touch.
        for (int i = 0; i < parcels; ++i)
            register_.push_back(w.parcel(parcelVertices, X0 + 10000 + 100 * (i % 100), Y0 + 100 * (i / 100)));
        Bench::commitOrExit(db);
    }

    timeParcel(c, smallParcel, 5, settings); // warm the caches
    const double tSmall = timeParcel(c, smallParcel, 101, settings);
    const double tMiddle = timeParcel(c, middleParcel, 21, settings);
    const double tLarge = timeParcel(c, largeParcel, 7, settings);
    // Divides by the stored points, closing one included: 101 and 10,001.
    const double perSmall = tSmall / (small + 1), perLarge = tLarge / (large + 1);
    std::printf("parcel of %5d vertices: %8.3f ms, %6.2f us per vertex\n", small, tSmall * 1e3,
                perSmall * 1e6);
    std::printf("parcel of %5d vertices: %8.3f ms, %6.2f us per vertex\n", middle, tMiddle * 1e3,
                tMiddle / (middle + 1) * 1e6);
    std::printf("parcel of %5d vertices: %8.3f ms, %6.2f us per vertex\n", large, tLarge * 1e3,
                perLarge * 1e6);

    // This figure is only printed; the exit code rests on the per-vertex ratio alone.
    QElapsedTimer t;
    t.start();
    for (int id : register_)
        Geometry::Db::RecalcContours(c, id, settings);
    const double tRegister = t.nsecsElapsed() / 1e9;
    std::printf("register of %d parcels of %d vertices, one by one: %.2f s, %.3f ms per parcel\n", parcels,
                parcelVertices, tRegister, tRegister * 1e3 / parcels);

    // Linear work gives about 1 or less, as fixed costs per parcel weigh more on the small one;
    // purely quadratic work would give about 99.
    const double ratio = perLarge / perSmall;
    std::printf("per-vertex cost, %d / %d vertices: %.2f (limit 2)\n", large, small, ratio);
    return ratio <= 2.0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    // Qt's SQL drivers need an application object before a connection is opened.
    QCoreApplication app(argc, argv);
    try {
        return run();
    } catch (const VlmError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 2;
    }
}
