/*
 * Turns mouse events on the drawing into a selection of model objects and into edits of their
 * geometry. A press settles the selection and records the grip and pixel where a drag starts;
 * moves only preview the drag, through the overlay; the release writes the result to the database.
 * In.Tracking links the stages: it is on while a grip is dragged, and DownGrip, DownX and DownY
 * must still hold the values of the press when the release computes the edit. The Offset flag
 * switches the same handlers to moving contour offsets instead of vertices.
 */
#include "drawing/tools/PickTool.h"

#include "drawing/DrawingEditRows.h"
#include "drawing/DrawingSql.h"
#include "drawing/PictureOverlays.h"
#include "geometry/GeometryDb.h"
#include "platform/dialogs/Prompt.h"
#include "platform/picture/Canvas.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace VlmTypes;

// ---- press ----

void PickTool::press(const DrawMouseEvent& e) {
    const QPointF w = In.Doc.ScreenToWorld(e.X, e.Y);
    const TSelObjectItem hit = In.HitTest(w.x(), w.y());
    // Grip 0 means the press missed the selection frame's grips, 9 is the centre one, and 1 to 8
    // index the cursor tables in setHoverCursor.
    In.DownGrip = In.GripAt(e.X, e.Y);
    // The press that follows a shown menu neither selects nor starts a drag; it only clears
    // MenuShown at the end, so the next press works normally.
    const bool left = e.Button == Qt::LeftButton && !e.Double && !In.MenuShown;
    // A press on a grip leaves the selection alone, otherwise starting to drag a group could
    // replace it with the object under the pointer.
    if (left && In.DownGrip == 0) {
        TSelObjects& sel = In.Doc.Selection;
        // Compared with the final count below to decide whether rotate mode survives. Branches
        // that pick a new object set it to 0, so that swapping one object for another, 1 against
        // 1, still counts as a change.
        int remembered = int(sel.Items.size());
        if (Offset) {
            sel.Items.clear();
            if (hit.OnObject && hit.ObjectIndex >= 0 && hit.ObjectIndex < In.Doc.Model.Items.size()) {
                const TArrPoly& o = In.Doc.Model.Items[hit.ObjectIndex];
                // The offset tool accepts only the parcel whose ID is the document's current
                // object; a click anywhere else leaves the selection empty, and Shift plays no
                // part.
                if (o.LayerKind == LayerParcel && o.ID == In.Doc.Rows().ID_Object) {
                    sel.Items = {hit};
                    sel.RotateMode = 0;
                    remembered = 0;
                }
            }
        } else if (!e.Modifiers.testFlag(Qt::ShiftModifier)) {
            if (hit.OnObject) {
                // Objects are matched by index alone, so a click on another vertex of a selected
                // object still counts as a click on the selection.
                const bool present =
                    std::any_of(sel.Items.begin(), sel.Items.end(),
                                [&](const TSelObjectItem& i) { return i.ObjectIndex == hit.ObjectIndex; });
                if (!sel.Items.isEmpty() && present) {
                    sel.RotateMode = sel.RotateMode ? 0 : 1;
                } else {
                    sel.Items = {hit};
                    sel.RotateMode = 0;
                    remembered = 0;
                }
            } else {
                sel.Items.clear();
            }
        } else if (hit.OnObject) {
            const auto before = sel.Items.size();
            // An unchanged count after the removal shows that the object was not selected, so it
            // is added; otherwise the removal itself was the toggle.
            sel.Items.removeIf([&](const TSelObjectItem& i) { return i.ObjectIndex == hit.ObjectIndex; });
            if (sel.Items.size() == before)
                sel.Items.append(hit);
        }
        // Shift-adding a second object takes the count from 1 to 2 and returns to resizing. A
        // second plain click keeps the count, so the mode it has just toggled stays.
        if (int(sel.Items.size()) != remembered && !sel.Items.isEmpty())
            sel.RotateMode = 0;
        // Clicking a lone object drops a rotation centre that was placed by hand earlier.
        if (sel.Items.size() == 1 && hit.OnObject)
            sel.RotationCentre = TCorner{};
        if (In.Overlays)
            In.Overlays->SaveWindowImage();
    }
    if (Held(e, Qt::RightButton))
        In.SetObjCursor(12);
    if (left && In.DownGrip > 0)
        In.Tracking = true;
    // The anchor pixel of the drag: overlay, applyGripDrag and shiftOffsets measure from it to the
    // current or final pixel.
    In.DownX = e.X;
    In.DownY = e.Y;
    In.MenuShown = false;
}

// ---- move ----

void PickTool::move(const DrawMouseEvent& e) {
    QPointF w = In.Doc.ScreenToWorld(e.X, e.Y);
    const bool left = Held(e, Qt::LeftButton), right = Held(e, Qt::RightButton);
    const TSelObjectItem hit = In.HitTest(w.x(), w.y());
    const int grip = In.GripAt(e.X, e.Y);
    // Snapping replaces the pointer position with the vertex hit, so a dragged rotation centre
    // lands exactly on it. Here x is the easting and y the northing.
    if (In.TbSnap && hit.OnVertex)
        w = QPointF(hit.PointE, hit.PointN);
    fillObjectPanel();
    TSelObjects& sel = In.Doc.Selection;
    if (left && In.Tracking && In.DownGrip > 0 && !sel.Items.isEmpty()) {
        // In rotate mode the centre grip moves the pivot and not the objects, so no outline is
        // previewed and release skips applyGripDrag.
        if (sel.RotateMode == 1 && In.DownGrip == 9) {
            sel.RotationCentre = TCorner{w.x(), w.y(), 0, 0, 0};
            In.restoreWindow();
        } else if (!Offset || In.DownGrip == 9) {
            DragX = e.X;
            DragY = e.Y;
            DragGrip = In.DownGrip;
            In.showOverlay(*this);
        }
    }
    // The frame needs more than 2 pixels on both axes: a drag of 40 by 3 draws it, one of 40 by 2
    // does not. The release applies the same limits before selecting.
    if (!Offset && left && !In.Tracking && In.DownGrip == 0 && std::fabs(In.DownPixelX - e.X) > 2 &&
        std::fabs(In.DownPixelY - e.Y) > 2)
        In.ShowFrameShapes(e.X, e.Y, 2);
    if (!Offset)
        In.ActionCancelObjectEnabled = In.Tracking;
    if (!In.Tracking)
        setHoverCursor(e.Modifiers.testFlag(Qt::ShiftModifier), right, grip);
    if (right)
        In.ShowFrameShapes(In.DownX - e.X, In.DownY - e.Y, 1);
}

// The cursor over the picture while nothing is dragged: the grip's resize
// or rotate shape, else the tool's own.
void PickTool::setHoverCursor(bool shift, bool right, int grip) {
    const TSelObjects& sel = In.Doc.Selection;
    if (Offset) {
        In.SetObjCursor(!shift && grip == 9 && sel.RotateMode == 0 ? -22 : -2);
    } else if (shift || grip == 0) {
        In.SetObjCursor(right ? 12 : 20);
    } else {
        // Both tables are indexed by grip - 1, so grip must be 1 to 9 here. Entries repeat after
        // four because opposite grips share a shape: grips 1 and 5 both give -6 when resizing.
        static const int resize[] = {-6, -9, -8, -7, -6, -9, -8, -7, -22};
        static const int rotate[] = {21, 23, 21, 22, 21, 23, 21, 22, 24};
        In.SetObjCursor(sel.RotateMode == 1 ? rotate[grip - 1] : resize[grip - 1]);
    }
}

// The info panel on the selection: its perimeter and area, and for one
// object its layer and kind.
void PickTool::fillObjectPanel() {
    if (!In.PanelInfoShows)
        return;
    const TSelObjects& sel = In.Doc.Selection;
    if (sel.Items.isEmpty()) {
        In.Panel10Visible = In.Panel11Visible = In.Panel13Visible = false;
        return;
    }
    const QVector<TArrPoly>& items = In.Doc.Model.Items;
    double perimeter = 0, area = 0;
    for (const TSelObjectItem& i : sel.Items)
        if (i.ObjectIndex >= 0 && i.ObjectIndex < items.size()) {
            perimeter += items[i.ObjectIndex].Perimeter;
            area += items[i.ObjectIndex].Area;
        }
    In.Texts[u"Label103"_s] = CoordText(perimeter);
    In.Texts[u"Label104"_s] = DecimalText(area, 2);
    if (sel.Items.size() == 1) {
        const int i = sel.Items.front().ObjectIndex;
        // The order must follow the numeric layer kinds, and the bound of 12 below must match the
        // number of entries; the same holds for kinds and its bound of 8.
        static const char* layers[] = {
            "участок", "агрогруппа",        "план", "таблица расчётов", "обозначения", "ситуация",
            "чертёж",  "каталог координат", "",     "сервитуты",        "ограничения", "аренда"};
        static const char* kinds[] = {"текст",   "символы", "точки", "линия",
                                      "полигон", "квадрат", "круг",  "изображение"};
        QString layer, kind;
        if (i >= 0 && i < items.size()) {
            const TArrPoly& o = items[i];
            if (o.LayerKind == LayerNeighbour)
                layer = o.Name;
            else if (o.LayerKind < 12)
                layer = QString::fromUtf8(layers[o.LayerKind]);
            if (o.ObjectKind < 8)
                kind = QString::fromUtf8(kinds[o.ObjectKind]);
        }
        In.Texts[u"Label105"_s] = layer;
        In.Texts[u"Label106"_s] = kind;
    } else {
        In.Texts[u"Label105"_s] = u"группа"_s;
        In.Texts[u"Label106"_s] = QString();
    }
    In.Panel11Visible = true;
}

void PickTool::overlay(Canvas& c) {
    const DrawingDocument& doc = In.Doc;
    c.pen = CanvasPen{Qt::blue, Gdi::PS_SOLID, 2, Gdi::R2_COPYPEN};
    c.brush.style = Gdi::BS_CLEAR;
    for (const TSelObjectItem& item : doc.Selection.Items) {
        if (item.ObjectIndex < 0 || item.ObjectIndex >= doc.Model.Items.size())
            continue;
        const TArrPoly& o = doc.Model.Items[item.ObjectIndex];
        // Ox is the offset along the northing and Oy along the easting, matching the vertices,
        // whose X is the northing and Y the easting.
        OffsetE = o.Oy;
        OffsetN = o.Ox;
        QVector<QPair<double, double>> pts; // easting, northing
        if (o.ObjectKind != ObjectPicture) {
            // The drawn position is the stored vertex minus the contour offset; shiftOffsets
            // relies on this sign.
            for (const TArrPoint& v : o.Points)
                pts.append({v.Y - OffsetE, v.X - OffsetN});
        } else {
            // A picture is outlined by its bounding box, with the first corner repeated so that
            // the run closes.
            pts = {{o.Min[0], o.Min[1]},
                   {o.Min[0], o.Max[1]},
                   {o.Max[0], o.Max[1]},
                   {o.Max[0], o.Min[1]},
                   {o.Min[0], o.Min[1]}};
        }
        // The point list may hold several closed contours in a row. A run ends when a point
        // returns to its first pixel: A B C A D E F D is drawn as A B C A and then D E F D, with
        // no line joining them.
        QPolygon run;
        QPoint first;
        for (const auto& [e, n] : pts) {
            const QPoint px = doc.WorldToScreen(e, n);
            // The preview transforms screen pixels, while applyGripDrag transforms model
            // coordinates with both flags false. The vertical coordinate goes in first in both
            // calls: the pixel row here, the northing there.
            const QPointF m = In.TransformByGrip(DragX, DragY, In.DownX, In.DownY, DragGrip,
                                                 doc.Selection.RotateMode == 1, true, true, px.y(), px.x());
            const QPoint q(RoundPixel(m.x()), RoundPixel(m.y()));
            if (run.isEmpty()) {
                first = q;
                run.append(q);
            } else {
                run.append(q);
                if (q == first) {
                    c.polyline(run);
                    run.clear();
                }
            }
        }
        // Draws a contour that never returned to its start, such as an open line; a single
        // leftover point is dropped.
        if (run.size() > 1)
            c.polyline(run);
    }
}

// ---- release ----

void PickTool::release(const DrawMouseEvent& e) {
    TSelObjects& sel = In.Doc.Selection;
    if (sel.Items.isEmpty()) {
        In.Host.Picture->DrawVertexMarkers(-1, -1);
    } else if (In.Overlays) {
        In.Overlays->DrawSelectionFrame();
    }
    // Saved before the flag is cleared, because the branches below must know whether this release
    // ends a grip drag.
    const bool wasTracking = In.Tracking;
    if (e.Button == Qt::LeftButton)
        In.Tracking = false;
    if (!Offset) {
        In.ActionCancelObjectEnabled = In.Tracking;
        // A release on the pixel of the press changes nothing, and a moved rotation centre was
        // already stored by move.
        if (e.Button == Qt::LeftButton && wasTracking && In.DownGrip > 0 && !sel.Items.isEmpty() &&
            !(sel.RotateMode == 1 && In.DownGrip == 9) && (e.X != In.DownX || e.Y != In.DownY))
            applyGripDrag(e);
        else if (e.Button == Qt::LeftButton && !e.Double && !wasTracking && In.DownGrip == 0 &&
                 std::fabs(In.DownPixelX - e.X) > 2 && std::fabs(In.DownPixelY - e.Y) > 2 && e.X != -1 &&
                 e.Y != -1) {
            In.SelectObjectsInRect(e.X, e.Y, e.Modifiers);
            In.ShowFrameShapes(0, 0, 0);
        }
    } else if (e.Button == Qt::LeftButton) {
        const bool saved = In.Tracking;
        // shiftOffsets tests In.Tracking itself, so the flag is put back for the call and then
        // returned to its cleared state.
        In.Tracking = wasTracking;
        shiftOffsets(e);
        In.Tracking = saved;
    }
    if (e.Button == Qt::RightButton) {
        // Movement under 2 pixels on both axes counts as a click and opens the menu; with the
        // offset tool a right release always goes to panning.
        if (!Offset && std::abs(e.X - In.DownX) < 2 && std::abs(e.Y - In.DownY) < 2)
            In.openPopup(u"PMenuPick"_s, e, true);
        else
            In.panByRightButton(e, false);
    }
}

// The dragged grip resizes, rotates or moves the selected objects of the
// active layer, when that layer is open for editing; the layer's rows are
// recalculated in one transaction.
void PickTool::applyGripDrag(const DrawMouseEvent& e) {
    DrawingDocument& doc = In.Doc;
    TSelObjects& sel = doc.Selection;
    const int active = doc.GetActiveLayerKind();
    const bool editable = In.Host.LVLayer.EditImage == EditorHost::ImageEditable;
    QVector<int> objects;
    // Keeps each index once, since a repeated one would be transformed twice. Objects of other
    // layers stay selected but are not edited, and with nothing left the drag ends silently.
    for (const TSelObjectItem& i : sel.Items)
        if (i.ObjectIndex >= 0 && i.ObjectIndex < doc.Model.Items.size() &&
            !objects.contains(i.ObjectIndex) && editable &&
            doc.Model.Items[i.ObjectIndex].LayerKind == active)
            objects.append(i.ObjectIndex);
    if (objects.isEmpty())
        return;
    if (DrawingEditRows::needsPointsRight(active) && !doc.PointsRight()) {
        Prompt::error(u"Нет прав на изменение координат и контуров"_s);
        return;
    }
    const int grip = In.DownGrip;
    const bool rotate = sel.RotateMode == 1;
    try {
        DbConnection& c = doc.Db();
        Transaction transaction(c);
        const int idObject = doc.Rows().ID_Object;
        for (int obj : objects) {
            // A copy, so the vertices are transformed from their positions before the drag
            // whatever MoveVertex does to the model; locateParent below gets the same earlier
            // state.
            const TArrPoly object = doc.Model.Items[obj];
            for (int k = 0; k < object.Points.size(); ++k) {
                const TArrPoint& v = object.Points[k];
                const QPointF p =
                    In.TransformByGrip(e.X, e.Y, In.DownX, In.DownY, grip, rotate, false, false, v.X, v.Y);
                doc.MoveVertex(obj, k, p.x(), p.y(), 0, false, e.Modifiers);
            }
            if (const DrawingEditRows::LayerTables* t = DrawingEditRows::tablesOf(active)) {
                DrawingSql sql(c);
                // A parent of 0 skips the recalculation of the rows, as does a layer without
                // tables; RecalcObject runs in either case.
                if (const int parent = DrawingEditRows::locateParent(sql, *t, object, idObject))
                    DrawingEditRows::recalcLayer(c, active, parent, idObject,
                                                 Geometry::Db::RecalcSettingsFromSettings());
            }
            doc.RecalcObject(obj);
        }
        // Reached only after the last object, so an exception at any object skips the commit for
        // the whole group.
        transaction.commit();
    } catch (...) {
        // The transaction object is already destroyed when this handler runs. The reload replaces
        // a picture that may show half-moved objects, and the rethrow leaves reporting to the
        // caller.
        In.ReloadAndRedraw();
        throw;
    }
    In.compose();
}

// The centre grip dragged by the offset tool adds the drag to the offsets
// of the selected objects' contours.
void PickTool::shiftOffsets(const DrawMouseEvent& e) {
    DrawingDocument& doc = In.Doc;
    TSelObjects& sel = doc.Selection;
    if (e.Button == Qt::LeftButton && In.Tracking && In.DownGrip == 9 && !sel.Items.isEmpty() &&
        sel.RotateMode != 1 && (e.X != In.DownX || e.Y != In.DownY)) {
        const QPointF p1 = doc.ScreenToWorld(In.DownX, In.DownY), p2 = doc.ScreenToWorld(e.X, e.Y);
        // Several selected objects can share one ID_Polygon; without this check the row would be
        // shifted once for each of them.
        QVector<int> keys;
        for (const TSelObjectItem& i : sel.Items)
            if (i.ObjectIndex >= 0 && i.ObjectIndex < doc.Model.Items.size() &&
                !keys.contains(doc.Model.Items[i.ObjectIndex].ID_Polygon))
                keys.append(doc.Model.Items[i.ObjectIndex].ID_Polygon);
        {
            DbConnection& c = doc.Db();
            DrawingSql sql(c);
            Transaction transaction(c);
            // The difference is start minus end because offsets are subtracted when drawing: a
            // drag from northing 100 to 105 adds -5 to Ox, which moves the contour 5 up. COALESCE
            // makes an unset offset count as 0.
            for (int key : keys)
                sql.run(u"UPDATE {Polygon} SET {Ox} = COALESCE({Ox}, 0) + ?, {Oy} = COALESCE({Oy}, "
                        "0) + ? WHERE {ID_Polygon} = ?"_s,
                        {p1.y() - p2.y(), p1.x() - p2.x(), key});
            transaction.commit();
        }
        // Runs after the block has closed the transaction, so the document is read again with the
        // new offsets committed.
        doc.Refresh();
        In.ReloadAndRedraw();
    }
}

// Abandons a grip drag but keeps the selection. With Tracking off and DownGrip still above 0, the
// later release neither applies the drag nor selects by frame. The offset tool ignores the call,
// so its drag goes on.
void PickTool::cancel() {
    if (Offset)
        return;
    if (In.Overlays)
        In.Overlays->ResetOverlay();
    In.Tracking = false;
}
