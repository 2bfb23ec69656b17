// Edits of the drawing: one vertex inserted, moved or deleted, the selected
// objects reversed, deleted or duplicated. Each edit acts on objects of the
// active layer while that layer is open for editing, writes its rows and the
// layer's recalculation in one transaction and ends with one undo step.
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "data/Schema.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingEditRows.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"

#include <QSet>

#include <cmath>
#include <optional>

using namespace VlmTypes;
using namespace DrawingEditRows;
namespace Sql = Geometry::Db::Sql;

namespace {
// A text note's anchor is the note row itself, not one of its points.
bool isTextAnchor(const TArrPoly& o, const TArrPoint& v) {
    // The anchor carries the note's own key in ID, so that ID must not be used as a point key: in
    // the points table the same number could belong to an unrelated row. SortNumber 0 is tested as
    // well, because a real point of the note may by chance have a key equal to the note's.
    return o.ObjectKind == ObjectText && v.ID == o.ID && v.SortNumber == 0;
}

// A note object: of the annotation layers, or of the parcel layer without a contour.
bool isNoteObject(const TArrPoly& o) {
    // The first test relies on the values from LayerNotes to LayerCatalogue standing next to each
    // other; a layer kind inserted between them would count as a note layer here.
    return (o.LayerKind >= LayerNotes && o.LayerKind <= LayerCatalogue) ||
           (o.LayerKind == LayerParcel && o.ID_Polygon == 0);
}

// The picture pixel of a world point; nothing when the picture's extent has
// no width or height, or its size is unknown.
std::optional<QPoint> picturePixel(const EditorHost& host, int obj, const TArrPoly& o, double Y, double X) {
    // Index 0 of Min and Max is the Y axis, which runs along the picture's width; index 1 is X,
    // which runs along its height.
    const double width = o.Max[0] - o.Min[0];
    const double height = o.Max[1] - o.Min[1];
    // Both spans are divisors below, so a picture whose corners coincide on one axis has no pixel
    // position.
    if (width == 0 || height == 0)
        return std::nullopt;
    const std::optional<QSize> known = host.Notes->PictureSize(obj);
    if (!known)
        return std::nullopt;
    const QSize size = *known;
    // Columns grow with Y from the left edge, rows grow downwards from the largest X. With Y from
    // 100 to 200, X from 0 to 50 and a picture of 400 by 200 pixels, the point Y = 125, X = 40
    // gives column 400 * 25 / 100 = 100 and row 200 * 10 / 50 = 40. Nothing is clamped: a point
    // outside the extent gives a negative pixel or one past the picture's size.
    const qint64 col = VlmFunctions::RoundHalfEven((long double)size.width() * (Y - o.Min[0]) / width);
    const qint64 row = VlmFunctions::RoundHalfEven((long double)size.height() * (o.Max[1] - X) / height);
    return QPoint(int(col), int(row));
}

// The full-precision text reverse writes into the calculation table.
QString fullText(double v) {
    return VlmFunctions::FloatToStrLocale(v);
}

// Rings of copies close onto the first copied point only when the last one
// lies on it.
bool closesOnFirst(const QVector<TArrPoint>& points) {
    // The comparison is exact, without a tolerance. A single point does not close on itself, and
    // the size test also keeps first() and last() away from an empty list.
    return points.size() > 1 && points.last().X == points.first().X && points.last().Y == points.first().Y;
}
} // namespace

// Two conditions together: the object lies on the active layer, and that layer's state is the
// editable one. Objects that pass for the same state therefore share one layer kind, which
// editableSelection and ReverseSelected rely on.
bool DrawingDocument::editGate(int layerKind) const {
    return layerKind == GetActiveLayerKind() && Host.LVLayer.EditImage == EditorHost::ImageEditable;
}

// Turns the selection into model indices in the order of selection. Several selection items may
// name the same object, so repeats are dropped; otherwise an object would be reversed twice or
// copied twice. Indices outside the model are dropped too. With gated set, objects that fail
// editGate are left out; DuplicateSelected passes false because its sources may lie on other
// layers.
QVector<int> DrawingDocument::selectedObjects(bool gated) const {
    QVector<int> objects;
    for (const TSelObjectItem& s : Selection.Items)
        if (s.ObjectIndex >= 0 && s.ObjectIndex < Model.Items.size() && !objects.contains(s.ObjectIndex) &&
            (!gated || editGate(Model.Items[s.ObjectIndex].LayerKind)))
            objects.append(s.ObjectIndex);
    return objects;
}

// The CanEditPoints callback decides when it is set; otherwise the flag of DM1 does. With neither
// of them present the right is denied.
bool DrawingDocument::pointsRight() const {
    if (CanEditPoints)
        return CanEditPoints();
    return DM1 && DM1->CanEditPoints;
}

// Returns true when the edit must stop, and has already shown the error by then. Callers ask it
// after their silent checks, so that the message does not appear for an edit that would not have
// started anyway.
bool DrawingDocument::pointsRefused(int layerKind) const {
    if (!needsPointsRight(layerKind) || pointsRight())
        return false;
    Prompt::error(QStringLiteral("Нет прав на изменение координат и контуров"));
    return true;
}

// The common entry check of the single vertex edits; null means do nothing. The pointer leads into
// Model, so it is good until the model is reloaded or replaced. Callers copy what they still need
// before such a step.
const TArrPoly* DrawingDocument::editableVertex(int Row, int Index) const {
    if (Row < 0 || Row >= Model.Items.size())
        return nullptr;
    const TArrPoly& o = Model.Items[Row];
    // The order matters: the index is checked first, then the layer, and the right last, since
    // that check may open a message.
    if (Index < 0 || Index >= o.Points.size() || !editGate(o.LayerKind) || pointsRefused(o.LayerKind))
        return nullptr;
    return &o;
}

// An empty result means there is nothing to edit or the right was refused; callers simply return
// on it.
QVector<int> DrawingDocument::editableSelection() const {
    const QVector<int> objects = selectedObjects(true);
    // Asking for the first object is enough: the gated selection holds objects of the active
    // layer, so the answer is the same for the rest, and the user sees one message instead of one
    // per object.
    if (objects.isEmpty() || pointsRefused(Model.Items[objects.first()].LayerKind))
        return {};
    return objects;
}

// Runs an edit so that a failure leaves the document in memory as it was. The state an edit may
// change is copied first, the edit runs at once, and on an exception the copies are put back and
// the exception goes on to the caller. A new member that an edit changes has to be added both to
// the copies and to the restore, or it will keep its half-edited value after a failure.
void DrawingDocument::runEdit(const std::function<void()>& edit) {
    const TArrObjects model = Model;
    const int ownCount = OwnObjectCount;
    const TSelObjects selection = Selection;
    // The calculation table lives in this grid and not in database rows written here, so no
    // transaction covers its cells; the copy is their way back.
    const auto grid = Host.StringGrid1;
    const TSelObjectItem hit = Host.CurrentHit;
    const EditorHost::Vertex vertex = Host.CurrentVertex;
    const THistoryLayer history = History;
    const int slot = CurrentSlot;
    const auto slotFill = m_slotFill;
    const auto stepFill = m_stepFill;
    const int fills = m_fills;
    const auto rowAgain = m_rowAgain;
    const double offsetE = OffsetE, offsetN = OffsetN, centreE = CentreE, centreN = CentreN;
    const auto rings = RingAreas;
    const int ringCount = RingCount, ringCursor = RingCursor;
    const Extent extent = ParcelExtent;
    try {
        // Edits run synchronously, which is why their lambdas may capture the caller's locals by
        // reference.
        edit();
    } catch (...) {
        // Unwinding has already destroyed the Transaction declared inside the edit when this block
        // starts, so the refresh at its end does not run within that transaction.
        Model = model;
        OwnObjectCount = ownCount;
        Selection = selection;
        Host.StringGrid1 = grid;
        Host.CurrentHit = hit;
        Host.CurrentVertex = vertex;
        History = history;
        CurrentSlot = slot;
        m_slotFill = slotFill;
        m_stepFill = stepFill;
        m_fills = fills;
        m_rowAgain = rowAgain;
        OffsetE = offsetE;
        OffsetN = offsetN;
        CentreE = centreE;
        CentreN = centreN;
        RingAreas = rings;
        RingCount = ringCount;
        RingCursor = ringCursor;
        ParcelExtent = extent;
        // The buttons follow the restored History, so this call has to come after the assignments
        // above.
        setHistoryButtons();
        refreshDatasets();
        // Rethrown so that the caller learns of the failure and the code after runEdit is skipped,
        // such as the card that StoreDrawnObject opens.
        throw;
    }
}

// ---- vertices ----

void DrawingDocument::InsertVertex(int Row, int Index, double Y, double X, double, bool Recalc, bool Before) {
    // Places the new point by giving it a SortNumber between those of its neighbours, so no other
    // row needs renumbering.
    const TArrPoly* editable = editableVertex(Row, Index);
    if (!editable)
        return;
    const TArrPoly& o = *editable;
    const int n = int(o.Points.size());
    const TArrPoint& v = o.Points[Index];
    double S = 0, N = 0;
    if (Before && Index > 0) {
        // Half way between the two neighbours: before a point with 4 whose predecessor has 3, the
        // new one gets 4 - (4 - 3) / 2 = 3.5. Number is interpolated in the same way.
        S = v.SortNumber - (v.SortNumber - o.Points[Index - 1].SortNumber) / 2;
        N = v.Number - (v.Number - o.Points[Index - 1].Number) / 2;
    } else if (Before) {
        // The first point has no predecessor, so half of its own value is taken: 1 becomes 0.5,
        // which still sorts before 1.
        S = v.SortNumber - v.SortNumber / 2;
        N = v.Number - v.Number / 2;
    } else if (Index < n - 1) {
        S = v.SortNumber + (o.Points[Index + 1].SortNumber - v.SortNumber) / 2;
        N = v.Number + (o.Points[Index + 1].Number - v.Number) / 2;
    } else {
        // After the last point there is no upper neighbour to stay below, so a whole step is
        // added.
        S = v.SortNumber + 1;
        N = v.Number + 1;
    }

    if (o.LayerKind == LayerCalcTable) {
        // For the calculation table a point's ID is its grid row. It is copied because v refers
        // into Model, which LoadModel replaces. S and N are not used on this path, as the position
        // follows from the row and the Before flag.
        const int gridRow = v.ID;
        runEdit([&] {
            InsertCalcRow(gridRow, Before, X, Y, 0);
            if (Recalc) {
                LoadModel(true);
                Host.Table->RedrawTableOverlay();
                PushUndoSnapshot();
            }
        });
        return;
    }
    const LayerTables* t = tablesOf(o.LayerKind);
    if (!t)
        return;
    // Copies are taken here because LoadModel inside the edit would leave o and v pointing into
    // the replaced model.
    const TArrPoly object = o;
    const int pointKey = v.ID;
    runEdit([&] {
        DbConnection& c = connection();
        const int idObject = current().ID_Object;
        DrawingSql sql(c);
        Transaction transaction(c);
        const int parent = locateParent(sql, *t, object, idObject);
        // The row is looked up before writing, so a point or parent that is gone from the database
        // adds nothing, though the reload below still runs and brings the model in line.
        if (parent && locatePoint(sql, *t, parent, pointKey)) {
            const char* pt = t->points;
            QStringList columns{"SortNumber", "Number", "X", "Y"};
            QVariantList values{S, N, Sql::number(X, pt, "X"), Sql::number(Y, pt, "Y")};
            if (t->kind == LayerNotes && object.ObjectKind == ObjectPicture) {
                // A picture's points also carry their pixel position. When it cannot be worked
                // out, typed nulls are stored instead of a made-up pixel, so the lists of columns
                // and values stay the same length.
                const std::optional<QPoint> px = picturePixel(Host, Row, object, Y, X);
                columns << QStringLiteral("Xpt") << QStringLiteral("Ypt");
                values << (px ? QVariant(px->x()) : QVariant(QMetaType::fromType<int>()))
                       << (px ? QVariant(px->y()) : QVariant(QMetaType::fromType<int>()));
            }
            appendPoint(c, *t, parent, columns, values);
        }
        // Without Recalc the row is committed but the model is not reloaded; Model.Items[Row] then
        // does not contain the new point until a later load.
        if (Recalc) {
            if (parent)
                recalcLayer(c, object.LayerKind, parent, idObject,
                            Geometry::Db::RecalcSettingsFromSettings());
            // The reload follows the recalculation so that the model picks up the values it wrote.
            LoadModel(true);
            ComposeParcelPicture();
        }
        transaction.commit();
    });
}

void DrawingDocument::DeleteVertex(int Row, int Index) {
    const TArrPoly* editable = editableVertex(Row, Index);
    if (!editable)
        return;
    const TArrPoly& o = *editable;
    // Object and vertex are copied because the reload at the end of the edit replaces the model
    // they come from.
    const TArrPoly object = o;
    const TArrPoint v = o.Points[Index];
    runEdit([&] {
        DbConnection& c = connection();
        DrawingSql sql(c);
        Transaction transaction(c);
        if (object.LayerKind == LayerCalcTable) {
            // In the calculation table a vertex is a grid row, so one row is removed starting at
            // the one its ID names.
            DeleteCalcRows(v.ID, 1);
        } else if (const LayerTables* t = tablesOf(object.LayerKind); t && !isTextAnchor(object, v)) {
            const int parent = locateParent(sql, *t, object, current().ID_Object);
            if (parent && locatePoint(sql, *t, parent, v.ID)) {
                // Rows of Vector refer to the point by ID_Point, so they go first and none is left
                // naming a deleted point.
                if (t->kind == LayerParcel)
                    sql.run(QStringLiteral("DELETE FROM {Vector} WHERE {ID_Point} = ?"), {v.ID});
                sql.run(names(*t, "DELETE FROM {@points} WHERE {@pointKey} = ?"), {v.ID});
            }
        }
        ReloadAndRedraw();
        ComposeParcelPicture();
        transaction.commit();
    });
}

// Moves the vertex in the model and in its storage. An H of 0 means that the height stays as it
// is, so this method cannot set a height to 0. The model receives the coordinates as passed, while
// the database receives them rounded. Recompose set to false stores the new position without the
// recalculation and redrawing.
void DrawingDocument::MoveVertex(int Row, int Index, double Y, double X, double H, bool Recompose,
                                 Qt::KeyboardModifiers Shift) {
    const TArrPoly* editable = editableVertex(Row, Index);
    if (!editable)
        return;
    const TArrPoly& o = *editable;
    const Precision::PrecisionSettings precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    auto rounded = [&precision](double v) {
        return Precision::RoundByPrecision(v, Precision::Coordinates, 0, precision);
    };
    auto moveModel = [&] {
        TArrPoint& p = Model.Items[Row].Points[Index];
        p.Y = Y;
        p.X = X;
        if (H != 0)
            p.H = H;
    };

    if (o.LayerKind == LayerCalcTable) {
        runEdit([&] {
            moveModel();
            const qint64 gridRow = VlmFunctions::RoundHalfEven(Model.Items[Row].Points[Index].SortNumber);
            // A row number outside the grid leaves the cells alone, while the model has already
            // taken the new position.
            if (gridRow >= 0 && gridRow < qint64(Host.StringGrid1.size())) {
                auto& row = Host.StringGrid1[size_t(gridRow)];
                row[7] = DrawingEditRows::cellText(Y, precision);
                row[6] = DrawingEditRows::cellText(X, precision);
                if (H != 0)
                    row[8] = DrawingEditRows::cellText(H, precision);
            }
            if (Recompose) {
                RecalcObject(Row);
                Host.Table->RedrawTableOverlay();
                PushUndoSnapshot();
            }
        });
        return;
    }
    const LayerTables* t = tablesOf(o.LayerKind);
    if (!t)
        return;
    const bool picture = t->kind == LayerNotes && o.ObjectKind == ObjectPicture;
    runEdit([&] {
        DbConnection& c = connection();
        const int idObject = current().ID_Object;
        DrawingSql sql(c);
        Transaction transaction(c);
        const TArrPoly& object = Model.Items[Row];
        const int pointKey = object.Points[Index].ID;
        const int parent = locateParent(sql, *t, object, idObject);
        if (parent && !isTextAnchor(object, object.Points[Index]) && locatePoint(sql, *t, parent, pointKey)) {
            const char* pt = t->points;
            // With Ctrl held, a picture's point keeps its world coordinates and just its pixel
            // changes, in the model and in the row alike. If no pixel can be computed, nothing is
            // written.
            if (picture && (Shift & Qt::ControlModifier)) {
                if (const std::optional<QPoint> px = picturePixel(Host, Row, object, Y, X)) {
                    TArrPoint& p = Model.Items[Row].Points[Index];
                    p.Xpt = px->x();
                    p.Ypt = px->y();
                    sql.run(names(*t, "UPDATE {@points} SET {Xpt} = ?, {Ypt} = ? WHERE {@pointKey} = ?"),
                            {px->x(), px->y(), pointKey});
                }
            } else {
                // The model is moved before the recomposition below, since RecalcObject and
                // FitPicture are given the object's index and not the new coordinates.
                moveModel();
                if (H != 0)
                    sql.run(names(*t, "UPDATE {@points} SET {X} = ?, {Y} = ?, {Z} = ? WHERE {@pointKey} = ?"),
                            {Sql::number(rounded(X), pt, "X"), Sql::number(rounded(Y), pt, "Y"),
                             Sql::number(rounded(H), pt, "Z"), pointKey});
                else
                    sql.run(names(*t, "UPDATE {@points} SET {X} = ?, {Y} = ? WHERE {@pointKey} = ?"),
                            {Sql::number(rounded(X), pt, "X"), Sql::number(rounded(Y), pt, "Y"), pointKey});
            }
        }
        if (Recompose) {
            if (picture) {
                Host.Notes->FitPicture(Row);
            } else {
                RecalcObject(Row);
            }
            if (parent)
                recalcLayer(c, object.LayerKind, parent, idObject,
                            Geometry::Db::RecalcSettingsFromSettings());
            ComposeParcelPicture();
        }
        transaction.commit();
    });
}

// ---- selected objects ----

void DrawingDocument::ReverseSelected() {
    // Reversal keeps the set of positions and exchanges who holds them. In the calculation table
    // the coordinates move between fixed rows; in the database the coordinates stay and the
    // SortNumbers are exchanged.
    const QVector<int> objects = editableSelection();
    if (objects.isEmpty())
        return;
    runEdit([&] {
        DbConnection& c = connection();
        const int idObject = current().ID_Object;
        const Geometry::Db::RecalcSettings settings = Geometry::Db::RecalcSettingsFromSettings();
        DrawingSql sql(c);
        Transaction transaction(c);
        bool table = false;
        for (int index : objects) {
            // The copy supplies the old values throughout, so a value written for one point is
            // never read back as the source for another.
            const TArrPoly o = Model.Items[index];
            const int n = int(o.Points.size());
            if (o.LayerKind == LayerCalcTable) {
                table = true;
                for (int j = 0; j < n; ++j) {
                    // Point j goes into the row of its mirror point. For points A, B, C in rows 4,
                    // 5, 6, A is written to row 6, B to 5 and C to 4.
                    const int gridRow = o.Points[n - 1 - j].ID;
                    if (gridRow < 0 || gridRow >= int(Host.StringGrid1.size()))
                        continue;
                    auto& row = Host.StringGrid1[size_t(gridRow)];
                    row[7] = fullText(o.Points[j].Y);
                    row[6] = fullText(o.Points[j].X);
                    row[8] = fullText(o.Points[j].H);
                }
                continue;
            }
            const LayerTables* t = tablesOf(o.LayerKind);
            if (!t)
                continue;
            const int parent = locateParent(sql, *t, o, idObject);
            if (!parent)
                continue;
            // The parent's key is part of the condition, so a point that has since moved to
            // another parent is not renumbered.
            auto& update = sql.prepare(
                names(*t, "UPDATE {@points} SET {SortNumber} = ? WHERE {@pointKey} = ? AND {@key} = ?"));
            for (int j = 0; j < n; ++j) {
                // Both ends of the pair are tested: the anchor has no point row to renumber, and
                // its SortNumber 0 must not be given to a real point.
                if (isTextAnchor(o, o.Points[j]) || isTextAnchor(o, o.Points[n - 1 - j]))
                    continue;
                // Point j takes its mirror's number: SortNumbers 1, 2, 3.5 become 3.5, 2, 1, so
                // uneven steps left by inserted points need no special care.
                update.bind(0, o.Points[n - 1 - j].SortNumber).bind(1, o.Points[j].ID).bind(2, parent).exec();
            }
            recalcLayer(c, o.LayerKind, parent, idObject, settings);
        }
        refreshDatasets();
        LoadModel(true);
        // The gated objects share the active layer kind, so the table flag holds for the whole
        // selection or for none of it.
        if (table) {
            Host.Table->RedrawTableOverlay();
            PushUndoSnapshot();
        } else {
            ComposeParcelPicture();
        }
        transaction.commit();
    });
}

void DrawingDocument::DeleteSelected() {
    // Works in pick mode only, and checks that before the selection so that no message about
    // rights appears outside it.
    if (!Host.TbPick || Selection.Items.isEmpty())
        return;
    const QVector<int> objects = editableSelection();
    if (objects.isEmpty())
        return;
    runEdit([&] {
        DbConnection& c = connection();
        const int idObject = current().ID_Object;
        const Geometry::Db::RecalcSettings settings = Geometry::Db::RecalcSettingsFromSettings();
        DrawingSql sql(c);
        Transaction transaction(c);
        bool compact = false;
        bool parcel = false;
        for (int index : objects) {
            const TArrPoly& o = Model.Items[index];
            if (o.LayerKind == LayerCalcTable) {
                // Rows 0 and 1 are never cleared, and column 0 of the others is kept. The rows are
                // emptied but not removed inside the loop, because the IDs of the remaining
                // objects are row numbers that must stay valid.
                for (const TArrPoint& v : o.Points)
                    if (v.ID >= 2 && v.ID < int(Host.StringGrid1.size()))
                        for (int col = 1; col < EditorHost::GridColumns; ++col)
                            Host.StringGrid1[size_t(v.ID)][size_t(col)].clear();
                compact = true;
                continue;
            }
            const LayerTables* t = tablesOf(o.LayerKind);
            if (!t)
                continue;
            const int parent = locateParent(sql, *t, o, idObject);
            if (!parent)
                continue;
            // The subquery finds the point through the Point table and checks its contour, so this
            // statement must run before the point itself is deleted.
            auto& deleteVectors =
                sql.prepare(QStringLiteral("DELETE FROM {Vector} WHERE {ID_Point} IN (SELECT {ID_Point} FROM "
                                           "{Point} WHERE {ID_Point} = ? "
                                           "AND {ID_Polygon} = ?)"));
            auto& deletePoint =
                sql.prepare(names(*t, "DELETE FROM {@points} WHERE {@pointKey} = ? AND {@key} = ?"));
            for (const TArrPoint& v : o.Points) {
                if (isTextAnchor(o, v))
                    continue;
                if (t->kind == LayerParcel)
                    deleteVectors.bind(0, v.ID).bind(1, parent).exec();
                deletePoint.bind(0, v.ID).bind(1, parent).exec();
            }
            if (t->kind == LayerParcel) {
                parcel = true;
                // For the parcel the contour's record is kept even when it has no points left, and
                // the recalculation is put off until the loop is over, so that it runs once for
                // several rings.
                continue;
            }
            // The database is counted, not the model, because the parent may own points that the
            // selected object does not show. While points remain the parent is recalculated;
            // without them its record goes too.
            auto& left = sql.run(names(*t, "SELECT COUNT(*) FROM {@points} WHERE {@key} = ?"), {parent});
            const bool pointsLeft = left.next() && left.value(0).toInt() > 0;
            if (pointsLeft) {
                recalcLayer(c, o.LayerKind, parent, idObject, settings);
            } else {
                // Floor rows depend on the plan's record through ID_Polygon, so they are removed
                // before it.
                if (t->kind == LayerPlan)
                    sql.run(QStringLiteral("DELETE FROM {Floor} WHERE {ID_Polygon} = ?"), {parent});
                sql.run(names(*t, "DELETE FROM {@record} WHERE {@key} = ?"), {parent});
            }
        }
        if (parcel)
            recalcLayer(c, LayerParcel, 0, idObject, settings);
        if (compact)
            FillCalcTable();
        // The selection holds indices into the old model; after the reload they could point at
        // other objects.
        Selection.Items.clear();
        refreshDatasets();
        LoadModel(true);
        ComposeParcelPicture();
        transaction.commit();
    });
}

namespace {
// The selected objects' points after the last used row of the calculation
// table, a free row after each object; nothing goes beyond its last row.
void copyIntoCalcTable(DrawingDocument& doc, const QVector<int>& objects) {
    const Precision::PrecisionSettings precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    auto& grid = doc.Host.StringGrid1;
    const int last = doc.LastCalcRow();
    // With the last used row 7 copying starts at row 9, leaving row 8 free; an empty table starts
    // at row 2. A first object of three points fills rows 9 to 11, and the next one starts at 13.
    size_t r = last == 0 ? 2 : size_t(last) + 2;
    for (int index : objects) {
        for (const TArrPoint& v : doc.Model.Items[index].Points) {
            if (r >= grid.size())
                break;
            auto& row = grid[r];
            for (int col = 1; col < EditorHost::GridColumns; ++col)
                row[size_t(col)].clear();
            row[6] = DrawingEditRows::cellText(v.X, precision);
            row[7] = DrawingEditRows::cellText(v.Y, precision);
            row[8] = DrawingEditRows::cellText(v.H, precision);
            // Columns 9 to 11 repeat columns 6 to 8 of the row above. Since r starts at 2 or
            // later, that row exists; for the first point of a later object it is the free row.
            for (size_t col = 9; col <= 11; ++col)
                row[col] = grid[r - 1][col - 3];
            ++r;
        }
        ++r;
    }
}

// A parcel object's copy: a ring of the current contour, or of a new
// contour when none is current.
void duplicateIntoParcel(const EditTarget& to, int currentContour, const QVector<TArrPoint>& points) {
    DbConnection& c = to.c;
    DrawingSql& sql = to.sql;
    const char* pt = to.t.points;
    const int contour = contourOrNew(c, sql, to.idObject, currentContour);
    double sort = lastSortNumber(sql, to.t, contour);
    int firstKey = 0;
    double firstSort = 0;
    int lastKey = 0;
    for (const TArrPoint& v : points) {
        // Dropping the fraction before adding 1 gives whole numbers above the last one: after 7.5
        // come 8, 9 and 10.
        sort = std::trunc(sort) + 1;
        lastKey = appendPoint(c, to.t, contour, {"SortNumber", "Number", "X", "Y", "Z", "Name"},
                              {sort, sort, Sql::number(v.X, pt, "X"), Sql::number(v.Y, pt, "Y"),
                               Sql::number(v.H, pt, "Z"), v.Name.left(20)});
        if (!firstKey) {
            firstKey = lastKey;
            firstSort = sort;
        }
    }
    // The closing point takes the Number of the first one but keeps its own SortNumber. A copied
    // ring A, B, C, A after 7 has SortNumbers 8, 9, 10, 11 and Numbers 8, 9, 10, 8.
    if (closesOnFirst(points))
        sql.run(names(to.t, "UPDATE {@points} SET {Number} = ? WHERE {@pointKey} = ?"), {firstSort, lastKey});
}

// An annotation's copy: every field of the source note but its key, on the
// active layer at the end of the parcel's notes; a model object without its
// note row gets a plain one.
void duplicateNote(const EditTarget& to, const TArrPoly& o, const QVector<TArrPoint>& points) {
    DbConnection& c = to.c;
    DrawingSql& sql = to.sql;
    const char* pt = to.t.points;
    const int idObject = to.idObject;
    const Schema::Table* table = Schema::table(QStringLiteral("Note"));
    QStringList columns;
    QVariantList values;
    bool found = false;
    if (table && isNoteObject(o)) {
        // The column list comes from the schema, so a field added to Note there is copied without
        // a change here. The key is left out because the insert produces a new one.
        for (const Schema::Column& col : table->columns)
            if (col.name.compare(QLatin1String("ID_Note"), Qt::CaseInsensitive) != 0)
                columns << col.name;
        QStringList braced;
        for (const QString& col : columns)
            braced << QLatin1Char('{') + col + QLatin1Char('}');
        auto& q = sql.run(QStringLiteral("SELECT %1 FROM {Note} WHERE {ID_Note} = ? AND {ID_Object} = ?")
                              .arg(braced.join(QStringLiteral(", "))),
                          {o.ID, idObject});
        if (q.next()) {
            found = true;
            for (int i = 0; i < columns.size(); ++i)
                values << q.value(i);
        }
    }
    if (!found) {
        // The lists are assigned anew, as columns may already hold the schema's names while values
        // is empty. The layer and sort values given here are placeholders that the loop below
        // replaces.
        columns = QStringList{"ID_Object", "Note", "ID_Type", "ID_Layer", "SortNumber"};
        values = QVariantList{idObject, o.Name.left(50), int(o.ObjectKind), 0, 0.0};
    }
    // Read before the insert, so the new note's own row does not affect it.
    const double noteSort = nextNoteSortNumber(sql, idObject);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(QLatin1String("ID_Layer"), Qt::CaseInsensitive) == 0)
            values[i] = noteLayerOf(to.kind);
        else if (columns[i].compare(QLatin1String("SortNumber"), Qt::CaseInsensitive) == 0)
            values[i] = noteSort;
        else if (columns[i].compare(QLatin1String("ID_Object"), Qt::CaseInsensitive) == 0)
            values[i] = idObject;
    }
    QSqlDatabase db = c.database();
    const int note =
        c.dialect().insertRow(db, QStringLiteral("Note"), columns, values, QStringLiteral("ID_Note")).toInt();
    double sort = 0;
    for (const TArrPoint& v : points) {
        sort = std::trunc(sort) + 1;
        // The new points are numbered from 1, and Number keeps the SortNumber each point had in
        // the source. Pixel positions are copied unchanged.
        appendPoint(c, to.t, note, {"SortNumber", "Number", "Xpt", "Ypt", "X", "Y", "Z", "Name"},
                    {sort, v.SortNumber, v.Xpt, v.Ypt, Sql::number(v.X, pt, "X"), Sql::number(v.Y, pt, "Y"),
                     Sql::number(v.H, pt, "Z"), v.Name.left(20)});
    }
}

// A thematic layer object's copy: a new row of its layer, recalculated.
void duplicateLayerObject(const EditTarget& to, const TArrPoly& o, const QVector<TArrPoint>& points,
                          const Geometry::Db::RecalcSettings& settings) {
    DbConnection& c = to.c;
    DrawingSql& sql = to.sql;
    const char* pt = to.t.points;
    const int parent = appendParent(c, sql, to.kind, to.idObject, o.Name);
    double sort = 0;
    int lastKey = 0;
    for (const TArrPoint& v : points) {
        sort = std::trunc(sort) + 1;
        lastKey = appendPoint(c, to.t, parent, {"SortNumber", "Number", "X", "Y", "Z"},
                              {sort, v.SortNumber, Sql::number(v.X, pt, "X"), Sql::number(v.Y, pt, "Y"),
                               Sql::number(v.H, pt, "Z")});
    }
    if (closesOnFirst(points))
        sql.run(names(to.t, "UPDATE {@points} SET {Number} = ? WHERE {@pointKey} = ?"), {1.0, lastKey});
    recalcLayer(c, to.kind, parent, to.idObject, settings);
}
} // namespace

// Copies selected objects of whatever layer onto the active one, so the target's kind and state
// are checked directly here and not through editGate. The target's kind picks the helper that
// writes the copy.
void DrawingDocument::DuplicateSelected() {
    if (!Host.TbPick || Selection.Items.isEmpty() || Host.LVLayer.EditImage != EditorHost::ImageEditable)
        return;
    const int kind = GetActiveLayerKind();
    if (kind == LayerLease)
        return;
    if (pointsRefused(kind))
        return;
    const QVector<int> objects = selectedObjects(false);
    if (objects.isEmpty())
        return;

    if (kind == LayerCalcTable) {
        runEdit([&] {
            copyIntoCalcTable(*this, objects);
            LoadModel(true);
            Host.Table->RedrawTableOverlay();
            PushUndoSnapshot();
        });
        return;
    }
    const LayerTables* t = tablesOf(kind);
    if (!t)
        return;
    runEdit([&] {
        DbConnection& c = connection();
        const CurrentRows rows = current();
        const Geometry::Db::RecalcSettings settings = Geometry::Db::RecalcSettingsFromSettings();
        DrawingSql sql(c);
        Transaction transaction(c);
        const EditTarget to{c, sql, *t, kind, rows.ID_Object};
        for (int index : objects) {
            const TArrPoly o = Model.Items[index];
            QVector<TArrPoint> points;
            // The anchor of a text note is not copied as a point; as part of the note row it
            // travels with the fields that duplicateNote copies.
            for (const TArrPoint& v : o.Points)
                if (!isTextAnchor(o, v))
                    points.append(v);
            if (kind == LayerParcel)
                duplicateIntoParcel(to, rows.ID_Polygon, points);
            else if (t->kind == LayerNotes)
                duplicateNote(to, o, points);
            else
                duplicateLayerObject(to, o, points, settings);
        }
        refreshDatasets();
        // duplicateLayerObject has already recalculated its own row, so that branch just reloads
        // and redraws; parcel and note copies are recalculated together, once.
        if (kind == LayerParcel || t->kind == LayerNotes) {
            RecalcParcelMeasures();
        } else {
            LoadModel(true);
            ComposeParcelPicture();
        }
        transaction.commit();
    });
}
