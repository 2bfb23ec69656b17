#pragma once
// What the benchmarks of batches over marked parcels share: a register of
// marked parcels with one closed square contour each, a prompt that says
// yes, and a gauge that never asks to stop.
#include "bench/BenchSupport.h"
#include "platform/dialogs/Prompt.h"
#include "register/geometry/RegisterMainCommands.h"

namespace Bench {

// parcels marked parcels ("ю") of one five-point contour each.
inline int generateMarkedSquares(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    db.transaction();
    QSqlQuery obj(db), poly(db), point(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, ID_State, ID_Type, Ok) "
                               "VALUES (?, ?, ?, 0, 0, 'ю')"));
    poly.prepare(
        QStringLiteral("INSERT INTO Polygon (ID_Polygon, ID_Object, ID_Layer, Number) VALUES (?, ?, 1, 1)"));
    point.prepare(
        QStringLiteral("INSERT INTO Point (ID_Polygon, SortNumber, Number, X, Y) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 1; i <= parcels; ++i) {
        const double x0 = 5400000 + (i % 1000) * 100.0, y0 = 7300000 + (i / 1000) * 100.0;
        if (!insert(obj, {i, iknOf(i), QStringLiteral("с. Іванівка, вул. Садова, %1").arg(i)}) ||
            !insert(poly, {i, i}) || !insertSquare(point, i, x0, y0))
            return 1;
    }
    return finishFill(db) ? 0 : 1;
}

struct Yes : PromptService {
    MsgButton message(MsgType, const QString&, MsgButtons buttons) override {
        return (buttons & MbOk) ? MbOk : MbYes;
    }
};

struct NoGauge : MainGeometry::BatchProgress {
    int steps = 0;
    void begin(int) override {}
    void step() override { ++steps; }
    bool stopRequested() override { return false; }
    void end() override {}
};
} // namespace Bench
