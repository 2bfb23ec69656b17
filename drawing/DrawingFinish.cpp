// A drawn object stored as a new object of the active layer.
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingEditRows.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"

#include <cmath>
#include <exception>

using namespace VlmTypes;
using namespace DrawingEditRows;
namespace Sql = Geometry::Db::Sql;

// Without a current contour the answer is false and no query runs.
bool DrawingDocument::HasBoundaryPoints() const {
    const int contour = current().ID_Polygon;
    if (!contour)
        return false;
    DrawingSql sql(connection());
    auto& q = sql.run(QStringLiteral("SELECT COUNT(*) FROM {Point} WHERE {ID_Polygon} = ?"), {contour});
    return q.next() && q.value(0).toInt() > 0;
}

void DrawingDocument::StoreDrawnObject(int layerKind, const QVector<QPointF>& points) {
    // Nothing drawn, nothing stored; not finite points are never stored.
    if (points.isEmpty())
        return;
    for (const QPointF& p : points)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return;
    const Precision::PrecisionSettings precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    // Rounds drawn coordinates by the current precision settings, both for storing them and for
    // deciding whether the ring is closed.
    auto rounded = [&precision](double v) {
        return Precision::RoundByPrecision(v, Precision::Coordinates, 0, precision);
    };

    if (layerKind == LayerCalcTable) {
        runEdit([&] {
            const int last = LastCalcRow();
            // One free row separates the drawing from what is there: after last used row 7 it
            // starts at 9. In an empty table it starts at 2, so the row above, read below, exists.
            int row = last == 0 ? 2 : last + 2;
            for (const QPointF& p : points) {
                if (row >= int(Host.StringGrid1.size()))
                    break;
                auto& r = Host.StringGrid1[size_t(row)];
                // In a drawn point x() is Y and y() is X, so the two are swapped on storing: the
                // point (500, 200) gives X = 200 in column 6 and Y = 500 in column 7.
                r[6] = cellText(p.y(), precision);
                r[7] = cellText(p.x(), precision);
                r[8] = QStringLiteral("0");
                const auto& above = Host.StringGrid1[size_t(row - 1)];
                r[9] = above[6];
                r[10] = above[7];
                r[11] = above[8];
                ++row;
            }
            LoadModel(true);
            Host.Table->RedrawTableOverlay();
        });
        return;
    }
    const LayerTables* t = tablesOf(layerKind);
    if (!t || layerKind == LayerNeighbour || layerKind == LayerLease)
        return;
    if (pointsRefused(layerKind))
        return;
    const bool note = t->kind == LayerNotes;
    const bool card = !note && layerKind != LayerParcel;
    // Set inside the edit and read after it, when the card needs the key of the new row.
    int parent = 0;
    runEdit([&] {
        DbConnection& c = connection();
        const CurrentRows rows = current();
        const int idObject = rows.ID_Object;
        DrawingSql sql(c);
        Transaction transaction(c);
        if (layerKind == LayerParcel) {
            parent = rows.ID_Polygon;
            // Unlike a duplicated ring, a drawn one does not create a contour; the exception ends
            // the edit before a point is written.
            if (!parent)
                throw VlmError(QStringLiteral("У участка нет текущего контура"));
        } else if (note) {
            QSqlDatabase db = c.database();
            const QVariant id = c.dialect().insertRow(
                db, QStringLiteral("Note"),
                {"ID_Object", "Note", "ID_Type", "ID_Layer", "PenStyle", "SortNumber", "Area", "Visible"},
                {idObject, QStringLiteral("Новый объект"), layerKind == LayerCatalogue ? 2 : 3,
                 noteLayerOf(layerKind), 1, nextNoteSortNumber(sql, idObject), 0.0, true},
                QStringLiteral("ID_Note"));
            if (!id.isValid())
                throw VlmError(QStringLiteral("Не удалось добавить запись в Note"));
            parent = id.toInt();
        } else {
            parent = appendParent(c, sql, layerKind, idObject, QStringLiteral("Новый объект"));
        }
        const char* pt = t->points;
        double sort = lastSortNumber(sql, *t, parent);
        double firstSort = 0;
        int lastKey = 0;
        for (const QPointF& p : points) {
            // Whole numbers continue after the last one, so a ring added to a contour that ends at
            // 7.5 starts at 8. firstSort keeps that 8 for closing the ring.
            sort = std::trunc(sort) + 1;
            if (firstSort == 0)
                firstSort = sort;
            lastKey = appendPoint(
                c, *t, parent, {"SortNumber", "Number", "X", "Y"},
                {sort, sort, Sql::number(rounded(p.y()), pt, "X"), Sql::number(rounded(p.x()), pt, "Y")});
        }
        const QPointF first = points.first(), last = points.last();
        // Ends are compared after rounding, so two that differ by less than the precision keeps
        // count as the same point.
        const bool closes = points.size() > 1 && rounded(first.x()) == rounded(last.x()) &&
                            rounded(first.y()) == rounded(last.y());
        if (closes) {
            // The last point drawn already lies on the first, so it just takes over its Number: A,
            // B, C, A in a new row is numbered 1, 2, 3, 1.
            sql.run(names(*t, "UPDATE {@points} SET {Number} = ? WHERE {@pointKey} = ?"),
                    {firstSort, lastKey});
        } else if (!note) {
            // An open drawing is closed with an extra point on the first one: A, B, C gains a
            // fourth with SortNumber 4 and Number 1. Notes are left open, since a line is valid
            // there.
            sort = std::trunc(sort) + 1;
            appendPoint(c, *t, parent, {"SortNumber", "Number", "X", "Y"},
                        {sort, firstSort, Sql::number(rounded(first.y()), pt, "X"),
                         Sql::number(rounded(first.x()), pt, "Y")});
        }
        if (layerKind == LayerParcel) {
            refreshDatasets();
            RecalcParcelMeasures();
        } else if (card) {
            recalcLayer(c, layerKind, parent, idObject, Geometry::Db::RecalcSettingsFromSettings());
        } else {
            refreshDatasets();
            LoadModel(true);
            ComposeParcelPicture();
        }
        transaction.commit();
    });
    if (!card)
        return;

    // Called after the commit and outside runEdit, so a failure of the card does not take back the
    // stored object.
    completeOnLayerCard(layerKind, parent);
}

void DrawingDocument::completeOnLayerCard(int layerKind, int parent) {
    // The new row is stored; its card completes it, then the drawing follows.
    std::exception_ptr failure;
    try {
        // Kinds not named here get the TNewLimination card.
        const NewRowCards::Card card = layerKind == LayerSoil        ? NewRowCards::TNewAgro
                                       : layerKind == LayerPlan      ? NewRowCards::TNewPlan
                                       : layerKind == LayerServitude ? NewRowCards::TNewServitut
                                                                     : NewRowCards::TNewLimination;
        if (Host.Cards->Opens(card))
            Host.Cards->Open(card, parent, QStringLiteral("Edit"));
    } catch (...) {
        // Held back so that the reload and redrawing below still happen: the row is already
        // stored, and the model must show it even when its card failed. The exception is passed on
        // afterwards.
        failure = std::current_exception();
    }
    refreshDatasets();
    LoadModel(true);
    ComposeParcelPicture();
    if (failure)
        std::rethrow_exception(failure);
}
