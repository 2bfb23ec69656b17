/*
 * Rewrites stored coordinates and fills the editor's calculation table. The rewriting commands
 * check the right, post pending edits, work on the database inside a transaction and then read the
 * datasets again. TransformCurrent and TransformMarked pass a parcel through CalcRotate::Engine in
 * the order collect, transform, write; RunContourOperation hands the points of one contour to a
 * callback, and AddPlanMinPoly shifts the plan in SQL alone. AddClickPoint adds its row through
 * the dataset instead, and the two table functions touch only the editor's grid.
 */
#include "geodesy/transform/CoordinateCommands.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "drawing/EditorHost.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"
#include "register/MainRoutines.h"
#include "register/geometry/ParcelBatch.h"
#include "register/geometry/RegisterMainCommandsInternal.h"

namespace CoordinateCommands {
using namespace MainGeometry::Internal;

namespace {
// Pending edits of the parcel's tables posted before their rows are read.
void postAll() {
    TDM1& d = TDM1::instance();
    post({d.TbPoint, d.TbPolygon, d.TbNotePoint, d.TbNote, d.TbOtherPoint, d.TbOther, d.TbRoad, d.TbAgroPoint,
          d.TbAgro, d.TbPlanPoint, d.TbPlan, d.TbServPoint, d.TbServitut, d.TbLimPoint, d.TbLimination,
          d.QbObject});
}

// The parcel's datasets read again, each back on its row.
void rereadAll() {
    TDM1& d = TDM1::instance();
    const struct {
        Dataset* ds;
        const char* key;
    } tables[] = {{d.QbObject, "ID_Object"},
                  {d.TbPolygon, "ID_Polygon"},
                  {d.TbPoint, "ID_Point"},
                  {d.TbNote, "ID_Note"},
                  {d.TbNotePoint, "ID_NotePoint"},
                  {d.TbOther, "ID_Other"},
                  {d.TbOtherPoint, "ID_OtherPoint"},
                  {d.TbRoad, "ID_Road"},
                  {d.TbAgro, "ID_Ground"},
                  {d.TbAgroPoint, "ID_Point"},
                  {d.TbPlan, "ID_Land"},
                  {d.TbPlanPoint, "ID_Point"},
                  {d.TbServitut, "ID_Servitut"},
                  {d.TbServPoint, "ID_ServPoint"},
                  {d.TbLimination, "ID_Limination"},
                  {d.TbLimPoint, "ID_LimPoint"},
                  {d.TbObjShp, nullptr}};
    // All keys are noted before the first reread, so that no reread can move a dataset whose row
    // is still to be noted. The 0 for TbObjShp is not used: it has no key here and is only
    // refreshed when active.
    int keys[std::size(tables)];
    for (size_t i = 0; i < std::size(tables); ++i)
        keys[i] = tables[i].key ? currentKey(tables[i].ds, tables[i].key) : 0;
    for (size_t i = 0; i < std::size(tables); ++i)
        if (tables[i].key)
            reread(tables[i].ds, tables[i].key, keys[i]);
        else if (tables[i].ds && tables[i].ds->isActive())
            tables[i].ds->refresh();
}
} // namespace

QString MarkedQuestion() {
    return QStringLiteral(
        "Вы уверены, что хотите трансформировать координаты для всех отмеченных участков ?");
}
QString MarkedDone() {
    return QStringLiteral("Трансформирование координат для всех отмеченных участков выполнено успешно !");
}
QString CurrentDone() {
    return QStringLiteral("Трансформирование координат успешно выполнено !");
}

void RequireRewriteRight() {
    requireEditPoints();
}

void TransformCurrent(CalcRotate::Engine& engine, const Transform& transform, const EditorRecalc& recalc) {
    RequireRewriteRight();
    postAll();
    const int parcel = currentKey(TDM1::instance().QbObject, "ID_Object");
    if (parcel <= 0)
        return;
    DbConnection& c = DbConnection::current();
    {
        Transaction transaction(c);
        // The order matters: the engine must hold the parcel before transform changes it, and the
        // contours are recalculated after the new coordinates are written. An exception skips the
        // commit, the reread and recalc.
        engine.CollectObjects(c, parcel);
        transform(engine);
        engine.WriteObjects(c);
        if (!recalc)
            Geometry::Db::RecalcContours(c, parcel, settings());
        transaction.commit();
    }
    // The editor's recalculation comes after the commit and the reread, so that the datasets
    // already hold the new coordinates.
    rereadAll();
    if (recalc)
        recalc();
}

bool TransformMarked(MainRoutines& main, MainGeometry::BatchProgress& progress, bool markedRowsOnly,
                     const Transform& transform, const EditorRecalc& recalc) {
    RequireRewriteRight();
    // This comes before the question, so pending edits are posted even if the answer is no.
    postAll();
    if (!Prompt::confirm(MarkedQuestion()))
        return false;
    const Geometry::Db::RecalcSettings s = settings();
    bool complete = false;
    {
        // The keeper goes out of scope before rereadAll, so the list has its own filter and parcel
        // back when the current keys are noted.
        MainGeometry::ListKeeper keeper(main);
        const std::vector<int> parcels = markedRowsOnly ? keeper.parcels(true) : keeper.listed();
        CalcRotate::Engine engine;
        engine.KeepSource = false; // each parcel is collected, carried and written once
        const int done = MainGeometry::eachParcel(parcels, progress, [&](DbConnection& c, int parcel) {
            engine.CollectObjects(c, parcel);
            transform(engine);
            engine.WriteObjects(c);
            // Done in the database for each parcel even with an editor open, because recalc covers
            // only the current one.
            Geometry::Db::RecalcContours(c, parcel, s);
        });
        // A stop after 4 of 10 parcels leaves this false: there is no success message, and those 4
        // stay transformed.
        complete = done == int(parcels.size());
    }
    rereadAll();
    if (recalc)
        recalc();
    if (complete)
        Prompt::information(MarkedDone());
    return complete;
}

void RunContourOperation(const QString& mode, const ContourOperation& operation) {
    RequireRewriteRight();
    TDM1& d = TDM1::instance();
    // Any mode other than "20" works on the parcel's own contour.
    const bool plan = mode == QLatin1String("20");
    Dataset* contours = plan ? d.TbPlan : d.TbPolygon;
    Dataset* points = plan ? d.TbPlanPoint : d.TbPoint;
    post({points, contours});
    const int owner = currentKey(contours, plan ? "ID_Land" : "ID_Polygon");
    if (owner <= 0)
        return;
    const int current = currentKey(points, "ID_Point");
    const TransformXY::ContourTable table =
        plan ? TransformXY::ContourTable::Plan() : TransformXY::ContourTable::Parcel();
    DbConnection& c = DbConnection::current();
    {
        Transaction transaction(c);
        const TransformXY::Points before = table.Read(c, owner);
        // Points 11, 12, 15 with 12 current give at = 1. It stays 0 when the current point is not
        // in the list or the list is empty, so an operation must test for an empty list before
        // using it.
        int at = 0;
        for (int i = 0; i < before.size(); ++i)
            if (before[i].ID_Point == current)
                at = i;
        QVector<int> removed;
        const TransformXY::Points after = operation(before, at, &removed);
        table.Write(c, owner, after, removed);
        transaction.commit();
    }
    reread(points, "ID_Point", current);
}

void AddPlanMinPoly() {
    RequireRewriteRight();
    TDM1& d = TDM1::instance();
    post({d.TbPlanPoint, d.TbPlan, d.TbPoint, d.TbPolygon});
    const int parcel = currentKey(d.QbObject, "ID_Object");
    if (parcel <= 0)
        return;
    DbConnection& c = DbConnection::current();
    {
        SqlStatements st(c);
        Transaction transaction(c);
        SqlStatement& m = st.run(QStringLiteral("SELECT MIN(p.{X}), MIN(p.{Y}), COUNT(*) FROM {Point} p JOIN "
                                                "{Polygon} l ON l.{ID_Polygon} = p.{ID_Polygon} WHERE "
                                                "l.{ID_Object} = ?"),
                                 {parcel});
        // An aggregate without GROUP BY returns one row even when there are no points, with NULL
        // minimums, so the count decides. Leaving here changes nothing.
        if (!m.next() || m.value(2).toInt() == 0)
            return;
        const double minX = m.number(0), minY = m.number(1);
        // With minimums 1000 and 2000 a plan point (5, 7) becomes (1005, 2007). The minimums are
        // added to what is stored, so each run moves the plan again.
        st.run(
            QStringLiteral("UPDATE {LandPoint} SET {X} = {X} + ?, {Y} = {Y} + ? WHERE {ID_Land} IN (SELECT "
                           "{ID_Land} FROM {Land} WHERE {ID_Object} = ?)"),
            {minX, minY, parcel});
        transaction.commit();
    }
    reread(d.TbPlan, "ID_Land", currentKey(d.TbPlan, "ID_Land"));
    reread(d.TbPlanPoint, "ID_Point", currentKey(d.TbPlanPoint, "ID_Point"));
}

void AddClickPoint(const QString& x, const QString& y, const QString& z) {
    RequireRewriteRight();
    // Read first: nothing is appended when a field is not a number.
    const double X = VlmFunctions::StrToFloatLocal(x);
    const double Y = VlmFunctions::StrToFloatLocal(y);
    const double Z = VlmFunctions::StrToFloatLocal(z);
    Dataset* points = TDM1::instance().TbPoint;
    if (!points || !points->isActive())
        return;
    points->append();
    try {
        points->fieldByName(QStringLiteral("X")).setAsFloat(X);
        points->fieldByName(QStringLiteral("Y")).setAsFloat(Y);
        points->fieldByName(QStringLiteral("Z")).setAsFloat(Z);
        points->post();
    } catch (...) {
        // Drops the half-filled row, which would otherwise stay open in the dataset; the caller
        // still gets the error.
        points->cancel();
        throw;
    }
}
void ClearCalcTable(EditorHost& host) {
    // Row 0 is the header and stays. Nothing is redrawn here: FillCalcTable does that after
    // filling, and other callers must see to it themselves.
    for (size_t r = 1; r < host.StringGrid1.size(); ++r)
        for (QString& cell : host.StringGrid1[r])
            cell.clear();
}

void FillCalcTable(EditorHost& host, const QVector<VlmTypes::TVlmObjPoint>& points) {
    ClearCalcTable(host);
    // Row 1 stays empty. A grid of 10 rows takes 8 points, in rows 2 to 9, and further points are
    // dropped. Each row filled needs at least 9 cells.
    size_t row = 2;
    for (const VlmTypes::TVlmObjPoint& p : points) {
        if (row >= host.StringGrid1.size())
            break;
        auto& cells = host.StringGrid1[row++];
        cells[6] = VlmFunctions::FloatToStrLocale(p.X);
        cells[7] = VlmFunctions::FloatToStrLocale(p.Y);
        cells[8] = VlmFunctions::FloatToStrLocale(p.Z);
    }
    host.Table->RedrawTableOverlay();
}
} // namespace CoordinateCommands
