#pragma once
// A generated geodetic project for the benchmarks, on a connection with the
// whole schema: one project of `stations` stations in traverses of 100, each
// from a fixed point of its own, and `pickets` pickets in groups of 50, each
// group set up on a station of a traverse.
#include "bench/BenchSupport.h"
#include "platform/sql/Transaction.h"

#include <QSqlQuery>
#include <algorithm>
#include <functional>

namespace Bench {

// angleError: seconds added to a measured angle; picketAngle and
// picketLength: a picket's horizontal angle (degrees) and length (metres).
inline void writeGeodeticProject(DbConnection& c, int stations, int pickets,
                                 const std::function<double()>& angleError,
                                 const std::function<double()>& picketAngle,
                                 const std::function<double()>& picketLength) {
    QSqlDatabase db = c.database();
    Transaction tx(c);
    QSqlQuery q(db);
    exec(q, QStringLiteral("INSERT INTO geodetic (name, hv, round, degree, serror, merror, lens) "
                           "VALUES ('Bench', 1, 3, 1, 5, 5000, 3)"));
    const int project = 1;
    QSqlQuery st(db);
    st.prepare(QStringLiteral(
        "INSERT INTO geostation (id_geodetic, sortnumber, npoint, x, y, z) VALUES (?, ?, ?, ?, ?, 0)"));
    QSqlQuery pr(db);
    pr.prepare(QStringLiteral("INSERT INTO geoproject (id_geodetic, move, sortnumber, npoint, lcut, l, dcut) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery pk(db);
    pk.prepare(
        QStringLiteral("INSERT INTO geopoint (id_geoproject, move, sortnumber, nchildpoint, nsubpoint, "
                       "lcut, l, hp, hh, vcut) VALUES (?, ?, ?, ?, ?, ?, ?, 1.5, 1.5, 0)"));
    const int traverses = stations / 100;
    for (int t = 0; t < traverses; ++t) {
        const double x0 = 10000 + 3000 * t, y0 = 10000;
        insert(st, {project, double(t + 1), QStringLiteral("F%1").arg(t), x0, y0});
        for (int i = 0; i < 100; ++i)
            insert(pr, {project, t + 1, double(i + 1),
                        i == 0 ? QStringLiteral("F%1").arg(t) : QStringLiteral("T%1_%2").arg(t).arg(i),
                        i == 0 ? 0.0 : 180 + angleError() / 3600, i == 99 ? 0.0 : 50.0, i == 0 ? 90.0 : 0.0});
    }
    int sort = 0;
    for (int k = 0; k < pickets; ++k) {
        const int group = k / 50;
        const int t = group % std::max(1, traverses);
        if (k % 50 == 0)
            insert(pk,
                   {project, group + 1, double(++sort), QStringLiteral("T%1_%2").arg(t).arg(1 + group % 98),
                    QStringLiteral("T%1_%2").arg(t).arg(2 + group % 98), 0.0, 0.0});
        const double angle = picketAngle();
        insert(pk, {project, group + 1, double(++sort), QStringLiteral("K%1").arg(k), QString(), angle,
                    picketLength()});
    }
    tx.commit();
}

} // namespace Bench
