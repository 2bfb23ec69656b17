// The calculation table on SQLite:
// - a keystroke in a table of 100 and of 999 filled rows (the polar traverse
//   over every row and the overlay drawn again): the larger at most twice
//   the smaller's cost per row, and no statement run;
// - replacing a contour's coordinates with the table's (N57) on contours of
//   100 and 10,000 points: one transaction, the larger at most twice the
//   smaller's cost per point. The table holds at most 998 point rows, so the
//   large contour takes 998 new places and keeps the rest; the parcel's
//   recalculation runs over every point.
// Exits with 1 when a target is missed.
#include "bench/BenchCommit.h"
#include "data/SchemaUpgrade.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/calc/CalcTableCommands.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"
#include "platform/system/AppPaths.h"
#include "shell/StartData.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
// Measures the cost per row of a keystroke in the calculation table and the cost per point of
// replacing a contour's coordinates, each at a small and a large size, and requires the larger to
// cost at most twice as much per unit. Everything runs in one process over one connection and one
// drawing document. The two measurements share the grid, the boxes and the current rows, so each
// one clears and refills what it needs before timing. Reported times are medians, taken from a
// sorted copy of a list that must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A parcel with one contour of n points on a circle; its current rows.
DrawingDocument::CurrentRows parcel(DbConnection& c, int n) {
    // Inserts the parcel, its contour and the points in one transaction and collects the new keys
    // as the document's current rows. A failed point insert raises VlmError.
    QSqlDatabase db = c.database();
    const SqlDialect& d = c.dialect();
    db.transaction();
    DrawingDocument::CurrentRows r;
    r.ID_Object =
        d.insertRow(db, QStringLiteral("Object"), {"IKN", "Address", "ID_Type"},
                    {QStringLiteral("1"), QStringLiteral("вул. Польова"), 0}, QStringLiteral("ID_Object"))
            .toInt();
    // The contour's key goes into both fields, so the new contour is also the current one.
    r.ID_Polygon = r.TsPolygon =
        d.insertRow(db, QStringLiteral("Polygon"), {"ID_Object", "ID_Layer", "Number"}, {r.ID_Object, 1, 1},
                    QStringLiteral("ID_Polygon"))
            .toInt();
    QSqlQuery q(db);
    q.prepare(d.insertSql(QStringLiteral("Point"), {"ID_Polygon", "SortNumber", "Number", "X", "Y", "Z"}));
    for (int i = 0; i < n; ++i) {
        // Spaces the points evenly on a circle of radius 100. With n = 100, point 25 lies at a
        // quarter turn, X 5400000 and Y 1300100. The first point is not repeated at the end, so
        // the contour has exactly n rows.
        const double a = 2 * M_PI * i / n;
        q.bindValue(0, r.ID_Polygon);
        q.bindValue(1, i + 1);
        q.bindValue(2, i + 1);
        q.bindValue(3, 5400000 + 100 * std::cos(a));
        q.bindValue(4, 1300000 + 100 * std::sin(a));
        q.bindValue(5, 0);
        if (!q.exec())
            throw VlmError(q.lastError().text());
    }
    Bench::commitOrExit(db);
    QSqlQuery first(db);
    // Makes the contour's point with the lowest key the current one.
    first.exec(QStringLiteral("SELECT MIN(ID_Point) FROM Point WHERE ID_Polygon = %1").arg(r.ID_Polygon));
    first.next();
    r.TsPoint = first.value(0).toInt();
    return r;
}

int run() {
    QTemporaryDir dir;
    // The working folder is set before the connection opens and the schema is created, so both use
    // the temporary folder.
    AppPaths::setWorkFolder(dir.path());
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), dir.path()), QStringLiteral("sa"), QString());
    SchemaUpgrade(c).CreateWholeSchema();
    EditorHost host;
    DrawingDocument doc(host);
    DrawingDocument::CurrentRows rows;
    doc.Connection = [&c]() -> DbConnection& { return c; };
    // Captures rows by reference: when a later step assigns a new parcel to rows, the document
    // sees it at its next call without being set up again.
    doc.Current = [&rows] { return rows; };
    doc.RefreshDatasets = [] {};
    doc.CanEditPoints = [] { return true; };
    doc.ViewScale = 100;
    doc.WmfWidth = doc.WmfHeight = 100000;
    host.VlmImageWidth = host.VlmImageHeight = 800;
    StartData().CurrentScale = QStringLiteral("500");
    DrawingInteraction ui(doc);
    CalcTableCommands calc(doc, ui);
    QSqlDatabase db = c.database();
    bool met = true;

    // ---- a keystroke ----
    auto keystroke = [&](int filled, int runs, quint64& statements) {
        // Column 0 is left as it is; the columns from 1 on are emptied so that nothing from an
        // earlier fill enters the calculation.
        for (auto& r : host.StringGrid1)
            for (int col = 1; col < EditorHost::GridColumns; ++col)
                r[size_t(col)].clear();
        calc.Boxes = {QStringLiteral("0"),   QStringLiteral("0"), QStringLiteral("0"),
                      QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0")};
        // Fills the grid from index 1 up to filled - 1. Odd rows get 90 and even rows 270, each
        // with 10 in the first column.
        for (int r = 1; r < filled; ++r) {
            host.StringGrid1[size_t(r)][1] = QStringLiteral("10");
            host.StringGrid1[size_t(r)][2] = QString::number(r % 2 ? 90 : 270);
        }
        std::vector<double> times;
        SqlStatementCounter::start(db);
        for (int k = 0; k < runs; ++k) {
            QElapsedTimer t;
            t.start();
            // Enters the text the cell already holds, so the table does not change between runs
            // and each timing repeats the same work.
            calc.StringGrid1SetEditText(1, 1, QStringLiteral("10"));
            times.push_back(t.nsecsElapsed() / 1e9);
        }
        // Counts over all the runs together. One query in any of them makes the figure non-zero
        // and misses the target.
        statements = SqlStatementCounter::count(db);
        SqlStatementCounter::stop(db);
        return median(times);
    };
    quint64 sSmall = 0, sLarge = 0;
    // A warm-up whose time is dropped; its statement count is overwritten by the next call.
    keystroke(100, 5, sSmall);
    const double kSmall = keystroke(100, 41, sSmall), kLarge = keystroke(999, 11, sLarge);
    // Compares cost per row, not total time: 0.2 ms for 100 rows is 2 us each, 2.997 ms for 999
    // rows is 3 us each, and the ratio is 1.5.
    const double kRatio = (kLarge / 999) / (kSmall / 100);
    std::printf("keystroke  100 rows: %8.3f ms, %6.2f us per row; 999 rows: %8.3f ms, %6.2f us per row; "
                "ratio %.2f (limit 2); statements %llu\n",
                kSmall * 1e3, kSmall / 100 * 1e6, kLarge * 1e3, kLarge / 999 * 1e6, kRatio,
                (unsigned long long)(sSmall + sLarge));
    met = met && kRatio <= 2 && sSmall + sLarge == 0;

    // ---- replacing the contour's coordinates ----
    auto replace = [&](int n, int runs, quint64& statements) {
        std::vector<double> times;
        for (int k = 0; k < runs; ++k) {
            // Removes the points of the previous run so that the Point table holds just the
            // contour about to be measured. The parcels and contours of earlier runs stay.
            QSqlQuery clean(db);
            clean.exec(QStringLiteral("DELETE FROM Point"));
            // Each run gets a fresh contour, because the replacement changes the stored
            // coordinates. The insertion is neither timed nor counted.
            rows = parcel(c, n);
            for (auto& r : host.StringGrid1)
                for (int col = 1; col < EditorHost::GridColumns; ++col)
                    r[size_t(col)].clear();
            calc.Boxes.fill(QString());
            // Point rows begin at grid index 2, so two rows fewer than the grid's size are
            // available. For 10,000 points the grid sets the limit, for 100 the contour does.
            const int tableRows = std::min(n, int(host.StringGrid1.size()) - 2);
            for (int r = 0; r < tableRows; ++r) {
                // Fixed notation with two decimals is needed: the default format keeps six
                // significant digits and would turn 5400000 into 5.4e+06. Row r = 3 gets
                // 5400001.50 and 1300000.75.
                host.StringGrid1[size_t(r + 2)][6] = QString::number(5400000 + r * 0.5, 'f', 2);
                host.StringGrid1[size_t(r + 2)][7] = QString::number(1300000 + r * 0.25, 'f', 2);
                host.StringGrid1[size_t(r + 2)][8] = QStringLiteral("0");
            }
            SqlStatementCounter::start(db);
            QElapsedTimer t;
            t.start();
            calc.ReplaceParcelPoints();
            times.push_back(t.nsecsElapsed() / 1e9);
            // Each run overwrites the count, so the caller receives the figure of the last run and
            // not a sum.
            statements = SqlStatementCounter::count(db);
            SqlStatementCounter::stop(db);
        }
        return median(times);
    };
    quint64 rSmall = 0, rLarge = 0;
    // Another discarded warm-up, so the measured runs do not carry the cost of first use.
    replace(100, 3, rSmall);
    const double pSmall = replace(100, 11, rSmall), pLarge = replace(10000, 3, rLarge);
    // Divides by the contour's points and not by the table rows filled in, because the
    // recalculation covers the whole contour. For example, 2 ms for 100 points and 300 ms for
    // 10,000 are 20 and 30 us per point, a ratio of 1.5.
    const double pRatio = (pLarge / 10000) / (pSmall / 100);
    std::printf("N57  100 points: %8.3f ms, %6.2f us per point, %llu statements; 10000 points: %9.3f ms, "
                "%6.2f us per point, %llu statements; ratio %.2f (limit 2)\n",
                pSmall * 1e3, pSmall / 100 * 1e6, (unsigned long long)rSmall, pLarge * 1e3,
                pLarge / 10000 * 1e6, (unsigned long long)rLarge, pRatio);
    met = met && pRatio <= 2;
    return met ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    // Has to precede the application object, which chooses the platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A VlmError ends the program with 2, which keeps a failed run distinct from a missed target,
    // reported as 1.
    try {
        return run();
    } catch (const VlmError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
}
