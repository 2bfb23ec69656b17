// The holders' total counts the holder rows whose parcel exists: a row left
// behind by a parcel deleted outside the program is not a holder.
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

VLM_BOTH_BACKENDS(RegisterTotalsOrphans, HoldersOfMissingParcelsAreNotCounted, DbKind kind) {
    RegisterDb db(kind, QList<int>{});
    const int a = db.addParcel("A", 0), b = db.addParcel("B", 0);
    for (int p : {a, a, b, b + 100})
        db.addHolder(p);
    db.start();
    ActiveMain main;
    main.Create();
    main.Activate();
    main.WaitForTotals();
    EXPECT_EQ(main.StatusText[2], "Итого собственников: 3");
    db.m.run("Delete From Object Where ID_Object = ?", {a});
    main.ShowTotals();
    EXPECT_EQ(main.StatusText[2], "Итого собственников: 1");
    EXPECT_EQ(main.StatusText[3], "Итого участков: 1");
}

// Two parcels, the second with two holders; the register created.
struct TwoParcels {
    RegisterDb db;
    int a = 0, b = 0;
    ActiveMain main;
    explicit TwoParcels(DbKind kind) : db(kind, QList<int>{}) {
        a = db.addParcel("A", 0);
        b = db.addParcel("B", 0);
        for (int p : {a, b, b})
            db.addHolder(p);
        db.start();
        main.Create();
    }
};

// Activation counts on a connection of its own: the status texts change
// through the event loop, without the window waiting.
VLM_BOTH_BACKENDS(RegisterTotalsBackground, TotalsArriveThroughTheEventLoop, DbKind kind) {
    TwoParcels f(kind);
    ActiveMain& main = f.main;
    main.Activate();
    EXPECT_EQ(main.StatusText[3], "Итого участков:") << "nothing shown before the event loop runs";
    QElapsedTimer t;
    t.start();
    while (main.StatusText[3] == "Итого участков:" && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(main.StatusText[2], "Итого собственников: 3");
    EXPECT_EQ(main.StatusText[3], "Итого участков: 2");
}

// Totals shown meanwhile (after a deletion, in the same transaction) are not
// overwritten by the older count that arrives afterwards.
VLM_BOTH_BACKENDS(RegisterTotalsBackground, ShowTotalsWinsOverAnOlderCount, DbKind kind) {
    TwoParcels f(kind);
    ActiveMain& main = f.main;
    QSqlDatabase conn = f.db.m.conn().database();
    ASSERT_TRUE(conn.transaction());
    main.Activate(); // counts what is committed: 3 holders, 2 parcels
    f.db.m.run("Delete From UserRec Where ID_Object = ?", {f.b});
    f.db.m.run("Delete From Object Where ID_Object = ?", {f.b});
    main.ShowTotals();
    main.WaitForTotals();
    QCoreApplication::processEvents();
    EXPECT_EQ(main.StatusText[2], "Итого собственников: 1");
    EXPECT_EQ(main.StatusText[3], "Итого участков: 1");
    conn.rollback();
}

} // namespace
