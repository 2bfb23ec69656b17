// Walking a long list in keyed pages: a parcel-like table of 3,000 and of
// 300,000 rows on SQLite, sorted by a number with ties (an index on it, as
// on the register's IKN), walked from the first row to the last through a
// dataset, reading two fields of each row. Walking the large list must cost
// at most 1.5 times per row what the small one costs.
//
//   paging_bench [folder]   (default: a temporary folder, removed afterwards)
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool generate(DbConnection& c, int rows) {
    QSqlDatabase db = c.database();
    QSqlQuery q(db);
    for (const char* sql : {"CREATE TABLE Parcel (ID_Object INTEGER PRIMARY KEY, IKN VARCHAR(30) NOT NULL, "
                            "Address VARCHAR(100), Area FLOAT, ID_State INT)",
                            "CREATE INDEX SE_Parcel_IKN ON Parcel (IKN)"})
        if (!q.exec(QString::fromLatin1(sql))) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return false;
        }
    db.transaction();
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral(
        "INSERT INTO Parcel (ID_Object, IKN, Address, Area, ID_State) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 1; i <= rows; ++i) {
        // About three parcels share a number, in no particular order.
        const qint64 n = (qint64(i) * 7919) % std::max(1, rows / 3);
        ins.addBindValue(i);
        ins.addBindValue(QStringLiteral("51234%1:01").arg(n, 7, 10, QLatin1Char('0')));
        ins.addBindValue(QStringLiteral("с. Іванівка, вул. Садова, %1").arg(i));
        ins.addBindValue(1000.0 + i % 5000);
        ins.addBindValue(i % 10 == 0 ? 1 : 0);
        if (!ins.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(ins.lastError().text()));
            return false;
        }
    }
    if (!db.commit())
        return false;
    return q.exec(QStringLiteral("ANALYZE"));
}

// Nanoseconds per row of one walk from opening to the last row.
double walk(DbConnection& c, int rows) {
    QElapsedTimer t;
    t.start();
    Dataset ds(nullptr, &c);
    ds.setSql(QStringLiteral("Select * From Parcel Order By IKN"));
    ds.open();
    const int ikn = ds.fieldByName(QStringLiteral("IKN")).index();
    const int area = ds.fieldByName(QStringLiteral("Area")).index();
    int n = 0;
    double sum = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        sum += ds.field(area).AsFloat() + ds.field(ikn).AsString().size();
        ++n;
    }
    const double ns = double(t.nsecsElapsed());
    if (n != rows || sum <= 0) {
        std::fprintf(stderr, "walked %d rows of %d\n", n, rows);
        std::exit(2);
    }
    return ns / rows;
}

void open(DbConnection& c, const QString& folder, int rows) {
    c.open(ConnectionTarget::fromServer(QStringLiteral("paging%1.sqlite").arg(rows), folder), QString(),
           QString());
    if (!c.isOpen() || !generate(c, rows)) {
        std::fprintf(stderr, "cannot create the list of %d rows in %s\n", rows, qPrintable(folder));
        std::exit(2);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(folder);
    DbConnection smallDb, largeDb;
    open(smallDb, folder, 3000);
    open(largeDb, folder, 300000);
    // The walks of both sizes take turns, so that a busy moment of the
    // machine falls on both alike; the first round only warms the caches.
    // The best walk of each size counts.
    double small = 1e300, large = 1e300;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 10; ++i) {
            const double ns = walk(smallDb, 3000);
            if (round > 0)
                small = std::min(small, ns);
        }
        const double ns = walk(largeDb, 300000);
        if (round > 0)
            large = std::min(large, ns);
    }
    const double ratio = large / small;
    std::printf("3,000 rows:   %.0f ns per row\n300,000 rows: %.0f ns per row\nratio: %.2f (at most 1.5)\n",
                small, large, ratio);
    return ratio <= 1.5 ? 0 : 1;
}
