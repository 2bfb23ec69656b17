/*
 * Sets up one geodetic project in a test database and gives tests short ways to fill it, read it
 * back and make it fail. Rows are written and read by direct SQL, while the data module and the
 * computation work on the same database through their datasets. Traverses are derived from known
 * true points: directions and distances become measured angles and sides, optionally with errors,
 * and are stored as station rows. A computed result can then be compared with the points it
 * started from.
 */
#pragma once
// A project in the geodetic tables with the data module and the computation
// installed, on SQLite or PostgreSQL.
#include "data/Data3.h"
#include "data/tests/ModulesFixture.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/ScriptedPrompt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

// Members are built in the order they are declared: the computation holds on to dm3 and so must
// stay below it. The global DM3 points into this object, so two projects cannot be alive side by
// side.
struct GeoProject {
    Modules m;
    TDM3 dm3;
    ScriptedPrompt prompt;
    CalcGeodeticData calc{dm3};
    int project = 0;

    explicit GeoProject(DbKind kind, bool rightAngles = true, int round = 3) : m(kind) {
        m.startWorking();
        DM3 = &dm3;
        dm3.Create();
        calc.Install();
        m.run("Insert Into Geodetic (Name, HV, Round, Degree, SError, MError, Lens) Values ('П', ?, ?, 1, 5, "
              "5000, 3)",
              {rightAngles, round});
        // The highest key is the row just inserted, as long as nothing else adds projects in
        // between.
        project = m.value("Select Max(ID_Geodetic) From Geodetic").toInt();
        dm3.TGeodetic->refresh();
        // The row was added by plain SQL, so TGeodetic is refreshed first and then placed on it;
        // locate() could not find it in the old data.
        dm3.TGeodetic->locate(QStringLiteral("ID_Geodetic"), project);
    }
    // Runs before the members are destroyed, so the global never points at a dead data module.
    ~GeoProject() { DM3 = nullptr; }

    // SortNumber counts the rows of the whole table, not just of this project. An empty sub is
    // stored as Null, not as empty text.
    void fixed(const QString& name, double x, double y, double z = 0, const QString& sub = QString()) {
        m.run("Insert Into Geostation (ID_Geodetic, SortNumber, NPoint, NSubPoint, X, Y, Z) "
              "Values (?, (Select Count(*) + 1 From Geostation), ?, ?, ?, ?, ?)",
              {project, name, sub.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(sub), x, y,
               z});
    }
    // A station row: angle and direction in decimal degrees.
    void station(int move, const QString& name, double lcut, double l, double dcut = 0, double x = 0,
                 double y = 0) {
        // Numbering runs within one project and traverse, so stations sort in the order they were
        // added: the third one of a traverse gets 3.
        const int sort =
            m.value("Select Count(*) + 1 From Geoproject Where ID_Geodetic = ? And Move = ?", {project, move})
                .toInt();
        m.run("Insert Into Geoproject (ID_Geodetic, Move, SortNumber, NPoint, Lcut, L, Dcut, X, Y) "
              "Values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
              {project, move, sort, name, lcut, l, dcut, x, y});
    }
    // The column name is pasted into the SQL, since a name cannot be bound. If a point name
    // repeats in the traverse, the lowest SortNumber comes first. Null reads as 0 here;
    // stationRaw() keeps the difference.
    double stationValue(int move, const QString& name, const char* column) const {
        return m
            .value(
                QStringLiteral("Select %1 From Geoproject Where ID_Geodetic = ? And Move = ? And NPoint = ? "
                               "Order By SortNumber")
                    .arg(QString::fromLatin1(column)),
                {project, move, name})
            .toDouble();
    }
    QVariant stationRaw(int move, const QString& name, const char* column) const {
        return m.value(
            QStringLiteral("Select %1 From Geoproject Where ID_Geodetic = ? And Move = ? And NPoint = ? "
                           "Order By SortNumber")
                .arg(QString::fromLatin1(column)),
            {project, move, name});
    }
    QVariant moveValue(int type, int number, const char* column) const {
        return m.value(
            QStringLiteral("Select %1 From Geomove Where ID_Geodetic = ? And Type = ? And Number = ?")
                .arg(QString::fromLatin1(column)),
            {project, type, number});
    }
    // From now on the server refuses `operation` ("INSERT", "UPDATE",
    // "DELETE") on `table` where `when` holds (NEW./OLD. columns).
    void failOn(const char* table, const char* operation, const QString& when) const {
        const QString cond = m.conn().dialect().adaptSql(when);
        // Throws when a statement fails; otherwise a trigger that was not created would look like
        // an operation that wrongly succeeded.
        auto exec = [this](const QString& sql) {
            QSqlQuery q(m.conn().database());
            if (!q.exec(sql))
                throw VlmError(sql + QStringLiteral(": ") + q.lastError().text());
        };
        const QString t = m.conn().dialect().adaptSql(QStringLiteral("\"%1\"").arg(QLatin1String(table)));
        const QString op = QString::fromLatin1(operation);
        if (m.isPg()) {
            // PostgreSQL triggers can only call a function, so the error is raised in one; OR
            // REPLACE allows it to be defined again.
            exec(QStringLiteral("CREATE OR REPLACE FUNCTION vlm_geodesy_failure() RETURNS trigger LANGUAGE "
                                "plpgsql AS $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$"));
            exec(QStringLiteral("CREATE TRIGGER vlm_fail BEFORE %1 ON %2 FOR EACH ROW WHEN (%3) EXECUTE "
                                "FUNCTION vlm_geodesy_failure()")
                     .arg(op, t, cond));
        } else {
            // ABORT undoes just the failing statement and leaves the transaction open, so removing
            // earlier rows is up to the code under test. The trigger name is fixed, so a second
            // call on the same SQLite database fails.
            exec(QStringLiteral("CREATE TRIGGER vlm_fail BEFORE %1 ON %2 FOR EACH ROW WHEN %3 BEGIN SELECT "
                                "RAISE(ABORT, 'injected failure'); END")
                     .arg(op, t, cond));
        }
    }
    // Every geodetic table as text, to prove that nothing changed.
    QStringList snapshot() const {
        QStringList all;
        for (const char* t : {"Geodetic", "Geostation", "Geomove", "Geoproject", "Geopoint", "Geoheight"}) {
            QSqlQuery q = m.run(QStringLiteral("Select * From %1").arg(QString::fromLatin1(t)));
            QStringList rows;
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                rows << cells.join(QLatin1Char('|'));
            }
            // The queries have no Order By, so rows are sorted as text to make two snapshots
            // comparable. Null and empty text look the same in them.
            rows.sort();
            all << QString::fromLatin1(t) << rows;
        }
        return all;
    }
};

constexpr double kSecond = 1.0 / 3600.0;

// A traverse laid over true points: the measured angles and sides that
// lead through them, each with the given error (seconds, metres). The first
// and the last point are sighted only when `sightedEnds` (orientation
// points: no side to or from them). Angle errors follow `angleError(i)`.
struct TruePoint {
    QString name;
    double x, y;
};
// Measured from the x axis towards y and brought into 0 to 360 degrees. From (0, 0) to (0, -10)
// atan2 gives -90, which becomes 270.
inline double trueDirection(const TruePoint& a, const TruePoint& b) {
    double d = std::atan2(b.y - a.y, b.x - a.x) * 180 / M_PI;
    return d < 0 ? d + 360 : d;
}
// Row i holds the angle at point i and the side from i to i + 1, so the last row has no side and
// both end rows have angle 0. At least two points are needed, because the first row reads pts[1].
inline void layTraverse(GeoProject& g, int move, const std::vector<TruePoint>& pts, bool right,
                        bool sightedStart, bool sightedEnd, const std::function<double(int)>& angleError = {},
                        const std::function<double(int)>& sideError = {}) {
    const int n = int(pts.size());
    for (int i = 0; i < n; ++i) {
        double lcut = 0, l = 0, dcut = 0;
        if (i > 0 && i < n - 1) {
            const double back = trueDirection(pts[i], pts[i - 1]), fwd = trueDirection(pts[i], pts[i + 1]);
            // For points (0, 0), (100, 0), (100, 100) the middle one has back 180 and forward 90:
            // the right angle is 90, the left one -90, which the loops below turn into 270.
            lcut = right ? back - fwd : fwd - back;
            while (lcut < 0)
                lcut += 360;
            while (lcut >= 360)
                lcut -= 360;
            if (angleError)
                lcut += angleError(i) / 3600;
        }
        // Side i starts at point i, so the last side belongs to row n - 2. A sighted side stays 0
        // in the table.
        const bool sightedSide = (i == 0 && sightedStart) || (i == n - 2 && sightedEnd);
        if (i < n - 1 && !sightedSide) {
            l = std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
            if (sideError)
                l += sideError(i);
        }
        // Only the first row gets a direction. It comes from the true points and takes no error,
        // so the injected errors stay in the angles and sides.
        if (i == 0)
            dcut = trueDirection(pts[0], pts[1]);
        // Coordinates are not passed, so X and Y are stored as 0 and the true positions do not
        // leak into the station rows.
        g.station(move, pts[i].name, lcut, l, dcut);
    }
}
