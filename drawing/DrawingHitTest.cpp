// What lies under a point of the drawing: the hit test over the other
// parcels' shapes and the model's objects, the label under a pixel, and the
// rectangle selections of objects and labels.
#include "drawing/DrawingInteraction.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureOverlays.h"
#include "geometry/GeometryDb.h"
#include "geometry/SegmentTools.h"

#include <algorithm>
#include <cmath>

using namespace VlmTypes;
using namespace NeighbourWalk;

// ---- hit test ----

HitTolerances DrawingInteraction::Tolerances() const {
    // Converts pixel reaches into world distances by dividing by the scale. At 10 pixels per metre
    // and TrackBarSnap 2, Extent is 14 / 10 = 1.4, Vertex 7 * 2 / 10 = 1.4 and Segment 0.2 * 2 /
    // 10 = 0.04. Without a positive finite scale the three keep the defaults of HitTolerances.
    HitTolerances t;
    const double ppm = Doc.PixelsPerMetre;
    // A setting of zero or less counts as 1, so the snap reaches never shrink to nothing.
    const int R = std::max(1, TrackBarSnap);
    if (ppm > 0 && std::isfinite(ppm)) {
        t.Extent = 14 / ppm;
        t.Vertex = 7.0 * R / ppm;
        t.Segment = 0.2 * R / ppm;
    }
    t.Precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    return t;
}

// Kinds 3 to 7 are their own row numbers. The answer -1 means the kind has no row in the list,
// which LayerAnswers takes as always pickable.
int DrawingInteraction::LayerRowOf(int layerKind) {
    switch (layerKind) {
    case 0:
        return EditorHost::RowParcel;
    case 2:
        return EditorHost::RowPlan;
    case 1:
        return EditorHost::RowSoil;
    case 9:
        return EditorHost::RowServitudes;
    case 10:
        return EditorHost::RowRestrictions;
    case 11:
        return EditorHost::RowLease;
    default:
        return layerKind >= 3 && layerKind <= 7 ? layerKind : -1;
    }
}

bool DrawingInteraction::LayerAnswers(int layerKind) const {
    const int row = LayerRowOf(layerKind);
    if (row < 0)
        return true;
    const EditorHost::LayerRow& r = Host.ListLayers[size_t(row)];
    return r.ShownImage == EditorHost::ImageShown && r.SelectImage == EditorHost::ImageSelectable;
}

const std::vector<NeighbourShape>* DrawingInteraction::Neighbours() const {
    return Composer ? &Composer->Neighbours : nullptr;
}

// Collects at most one candidate per walk of an object, then ranks them. It can change the
// document: neighbours near the point are copied into the model so that a hit can name them by
// index.
TSelObjectItem DrawingInteraction::HitTest(double E, double N) {
    TSelObjectItem hit;
    std::vector<TSelObjectItem> candidates;
    const HitTolerances tol = Tolerances();
    // Clears flags and indices between objects but leaves PointE and PointN as the previous walk
    // left them.
    auto reset = [&hit] {
        const double e = hit.PointE, n = hit.PointN;
        hit = TSelObjectItem();
        hit.PointE = e;
        hit.PointN = n;
    };

    // Other parcels.
    const std::vector<NeighbourShape>* rows = Neighbours();
    if ((Host.NViewAll || Host.CheckBox7) && rows) {
        for (const NeighbourShape& row : *rows) {
            if (!InExtent(E, N, row.ObjXMin, row.ObjYMin, row.ObjXMax, row.ObjYMax, tol.Extent) ||
                (row.ObjType != 3 && row.ObjType != 5) || !row.Shape)
                continue;
            // The search for an existing copy starts behind the document's own objects and
            // compares the layer as well as the ID, so an own object with the same number is not
            // taken for the neighbour.
            int index = -1;
            for (int i = Doc.OwnObjectCount; i < Doc.Model.Items.size(); ++i)
                if (Doc.Model.Items[i].LayerKind == LayerNeighbour &&
                    Doc.Model.Items[i].ID == row.ID_Object) {
                    index = i;
                    break;
                }
            const bool appended = index < 0;
            // The copy is added before the walk and stays in the model even when the walk finds
            // nothing.
            if (appended) {
                Doc.Model.Items.append(NeighbourWalk::NewCopy(row));
                index = int(Doc.Model.Items.size()) - 1;
            }
            // The model item is fetched only here, after the append, because growing the list can
            // move its elements and would invalidate an earlier reference.
            NeighbourWalk::Walk(row, E, N, tol, index, Doc.Model.Items[index], hit, PointH);
            if (appended)
                Doc.RecalcObject(index);
            if (hit.OnObject)
                candidates.push_back(hit);
            reset();
        }
    }

    // The model's objects.
    for (int i = 0; i < Doc.Model.Items.size(); ++i) {
        // This loop also meets the neighbour copies appended above, so a neighbour whose layer
        // answers can yield a second candidate.
        const TArrPoly& o = Doc.Model.Items[i];
        if (!LayerAnswers(o.LayerKind))
            continue;
        // A box of four zeros counts as not computed, and such an object is walked without the
        // extent check.
        const bool unset = o.Min[0] == 0 && o.Min[1] == 0 && o.Max[0] == 0 && o.Max[1] == 0;
        if (!unset && !InExtent(E, N, o.Min[0], o.Min[1], o.Max[0], o.Max[1], tol.Extent))
            continue;
        RingWalk w{tol, E, N, hit, PointH};
        // Relies on the order of the object kinds: whatever lies between ObjectPolygon and
        // ObjectPicture is treated as an area.
        const bool area = o.ObjectKind >= ObjectPolygon && o.ObjectKind <= ObjectPicture;
        const bool segments = o.ObjectKind != ObjectText && o.ObjectKind != ObjectSymbols &&
                              o.ObjectKind != ObjectPoints && o.ObjectKind != ObjectPicture;
        const int n = int(o.Points.size());
        for (int j = 0; j < n; ++j) {
            const TArrPoint& a = o.Points[j];
            // Points store northing in X and easting in Y, so the two are swapped here to match E
            // and N.
            const double ax = a.Y - o.Oy, ay = a.X - o.Ox;
            if (j + 1 < n) {
                const TArrPoint& b = o.Points[j + 1];
                const double bx = b.Y - o.Oy, by = b.X - o.Ox;
                // Only the segment is skipped; its vertex is still tested below. No segment joins
                // the last point to the first, so a ring is closed only when it repeats its first
                // point.
                if (!SkipSegment(ax, ay, bx, by)) {
                    if (area)
                        w.crossings(o.Min[0], o.Max[0], ax, ay, bx, by);
                    if (segments)
                        w.segment(i, j, ax, ay, a.H, bx, by, b.H, a.Y, a.X, b.Y, b.X);
                }
            }
            w.vertex(i, j, ax, ay);
        }
        // A picture needs no crossing test; getting past the extent check is enough.
        if (area && (w.inside() || o.ObjectKind == ObjectPicture)) {
            hit.ObjectIndex = i;
            hit.OnObject = true;
        }
        if (hit.OnObject)
            candidates.push_back(hit);
        reset();
    }

    // The winner.
    const int A = Doc.GetActiveLayerKind();
    // Each variable holds an index into candidates, -1 meaning none found.
    int editVertex = -1, editSegment = -1, vertexWinner = -1, segmentWinner = -1, general = -1;
    for (int k = 0; k < int(candidates.size()); ++k) {
        const TSelObjectItem& c = candidates[size_t(k)];
        if (EditHit.OnObject && c.ObjectIndex == EditHit.ObjectIndex) {
            if (c.OnVertex)
                editVertex = k;
            if (c.OnSegment)
                editSegment = k;
        }
        const int kind = Doc.Model.Items[c.ObjectIndex].LayerKind;
        // The active layer's candidates always take over; others count only while a vertex or
        // segment winner is missing. With active kind 0 and candidates of kind 3 on a vertex, then
        // kind 0 on a segment, the vertex winner is 0 and the segment winner 1, so the vertex is
        // chosen although its layer is not active.
        if (kind == A || vertexWinner < 0 || segmentWinner < 0) {
            general = k;
            if (c.OnVertex && (kind == A || vertexWinner < 0))
                vertexWinner = k;
            if (c.OnSegment && (kind == A || segmentWinner < 0))
                segmentWinner = k;
        }
    }
    // The order is the ranking: a vertex of the object being edited, its segment, then a vertex, a
    // segment and a plain hit on the other terms above.
    for (int k : {editVertex, editSegment, vertexWinner, segmentWinner, general})
        if (k >= 0) {
            hit = candidates[size_t(k)];
            break;
        }
    // A vertex hit takes the stored coordinates of the vertex, so snap() lands exactly on it and
    // not on the pointer.
    if (hit.OnVertex && hit.ObjectIndex >= 0 && hit.ObjectIndex < Doc.Model.Items.size() &&
        hit.VertexIndex >= 0 && hit.VertexIndex < Doc.Model.Items[hit.ObjectIndex].Points.size()) {
        const TArrPoint& v = Doc.Model.Items[hit.ObjectIndex].Points[hit.VertexIndex];
        hit.PointE = v.Y;
        hit.PointN = v.X;
    }
    // Set on each test, also when nothing was hit, so the snap indicator goes dark again.
    SnapObject = hit.OnObject;
    SnapSegment = hit.OnSegment;
    SnapVertex = hit.OnVertex;
    return hit;
}

// ---- labels ----

TSelLabelItem DrawingInteraction::LabelAt(int X, int Y) const {
    TSelLabelItem item;
    if (!Composer)
        return item;
    const std::vector<TLabelRecord>& labels = Composer->Labels;
    for (size_t k = 0; k < labels.size(); ++k) {
        const TLabelRecord& r = labels[k];
        // Values 13 to 16 are the label's left, top, right and bottom in pixels, edges included.
        // The loop does not stop at a match, so of overlapping labels the last record wins.
        if (X >= r.Value(13) && X <= r.Value(15) && Y >= r.Value(14) && Y <= r.Value(16)) {
            item.ID = r.OwnerKey;
            item.Kind = r.Kind;
            item.Index = int(k);
            item.Point = TCorner{double(X), double(Y), 0, 0, 0};
        }
    }
    return item;
}

void DrawingInteraction::SelectLabelsInRect(int X, int Y, Qt::KeyboardModifiers Shift) {
    // Sorting the press and release pixels lets the rectangle be dragged in any direction.
    const double l = std::min<double>(RoundPixel(DownPixelX), X),
                 r = std::max<double>(RoundPixel(DownPixelX), X);
    const double t = std::min<double>(RoundPixel(DownPixelY), Y),
                 b = std::max<double>(RoundPixel(DownPixelY), Y);
    if (!Shift.testFlag(Qt::ShiftModifier))
        SelectedLabels.Items.clear();
    SelectedLabels.Flag = 0;
    const bool touching = Shift.testFlag(Qt::ControlModifier);
    auto inside = [&](double x, double y) { return x >= l && x <= r && y >= t && y <= b; };
    if (Composer) {
        const std::vector<TLabelRecord>& labels = Composer->Labels;
        for (size_t k = 0; k < labels.size(); ++k) {
            const TLabelRecord& rec = labels[k];
            const double L = rec.Value(13), T = rec.Value(14), R = rec.Value(15), B = rec.Value(16);
            // With Ctrl one corner inside is enough; otherwise the whole label must lie inside. A
            // label that crosses the rectangle without a corner in it is not found.
            const bool found = touching ? inside(L, T) || inside(R, B) || inside(L, B) || inside(R, T)
                                        : inside(L, T) && inside(R, B);
            if (!found)
                continue;
            auto& items = SelectedLabels.Items;
            const auto before = items.size();
            // A label already selected is removed, a new one added. With Shift, a selection of 4
            // and 7 and a rectangle over 7 and 9 leaves 4 and 9.
            items.removeIf([&](const TSelLabelItem& i) { return i.Index == int(k); });
            if (items.size() == before) {
                TSelLabelItem item;
                item.ID = rec.OwnerKey;
                item.Kind = rec.Kind;
                item.Index = int(k);
                items.append(item);
            }
        }
    }
    // The overlays must get the new indices before they draw the selected labels below.
    syncLabelSelection();
    if (SelectedLabels.Items.size() < 2) {
        Host.Picture->DrawVertexMarkers(-1, -1);
    } else if (Overlays) {
        Overlays->DrawSelectedLabels();
    }
}

void DrawingInteraction::SelectObjectsInRect(int X, int Y, Qt::KeyboardModifiers Shift) {
    // The corners are compared in world coordinates, because the objects' boxes are kept in them.
    const QPointF a = Doc.ScreenToWorld(DownPixelX, DownPixelY), b = Doc.ScreenToWorld(X, Y);
    const double minE = std::min(a.x(), b.x()), maxE = std::max(a.x(), b.x());
    const double minN = std::min(a.y(), b.y()), maxN = std::max(a.y(), b.y());
    TSelObjects& sel = Doc.Selection;
    if (!Shift.testFlag(Qt::ShiftModifier))
        sel.Items.clear();
    sel.RotateMode = 0;
    const bool touching = Shift.testFlag(Qt::ControlModifier);
    const Precision::PrecisionSettings ps = Geometry::Db::RecalcSettingsFromSettings().Precision;
    for (int i = 0; i < Doc.Model.Items.size(); ++i) {
        const TArrPoly& o = Doc.Model.Items[i];
        if (!LayerAnswers(o.LayerKind))
            continue;
        const bool within = o.Min[0] >= minE && o.Max[0] <= maxE && o.Min[1] >= minN && o.Max[1] <= maxN;
        bool found = within;
        if (!found && touching) {
            // Catches a rectangle drawn wholly within the object's box, where no outline segment
            // need cross its sides. The box decides here, not the outline.
            found = minE >= o.Min[0] && maxE <= o.Max[0] && minN >= o.Min[1] && maxN <= o.Max[1];
            const double sides[4][4] = {{minE, minN, maxE, minN},
                                        {maxE, minN, maxE, maxN},
                                        {maxE, maxN, minE, maxN},
                                        {minE, maxN, minE, minN}};
            // Tests each pair of neighbouring points against the four sides and stops at the first
            // crossing.
            for (int k = 1; !found && k < o.Points.size(); ++k) {
                const TArrPoint& p = o.Points[k - 1];
                const TArrPoint& q = o.Points[k];
                for (const auto& s : sides)
                    if (Geometry::IntersectSegments(2, p.Y, p.X, 0, q.Y, q.X, 0, s[0], s[1], 0, s[2], s[3], 0,
                                                    ps)
                            .Result == 1) {
                        found = true;
                        break;
                    }
            }
        }
        if (!found)
            continue;
        const auto before = sel.Items.size();
        // Toggles as the label selection does: an object already selected drops out when it is
        // caught again under Shift.
        sel.Items.removeIf([&](const TSelObjectItem& it) { return it.ObjectIndex == i; });
        if (sel.Items.size() == before) {
            TSelObjectItem item;
            item.ObjectIndex = i;
            item.VertexIndex = 0;
            item.GripIndex = 0;
            item.OnObject = true;
            sel.Items.append(item);
        }
    }
    if (sel.Items.isEmpty()) {
        Host.Picture->DrawVertexMarkers(-1, -1);
    } else if (Overlays) {
        Overlays->DrawSelectionFrame();
    }
}
