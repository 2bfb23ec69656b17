// The selection of the map window: the object under a press selected,
// added or taken out, and the boxes of the selected objects.
#include "map/document/MapDocument.h"

namespace {
bool sameObject(const TMapSelItem& a, const TMapSelItem& b) {
    return a.Layer == b.Layer && a.Object == b.Object;
}
} // namespace

void MapDocument::refreshSelectionBoxes() {
    for (TMapSelItem& it : Selection) {
        MapTypes::TShpObject s;
        ReadObjectGeometry(it.Layer, it.Object, s);
        if (!s.Parts.isEmpty())
            it.MinX = s.MinX, it.MinY = s.MinY, it.MaxX = s.MaxX, it.MaxY = s.MaxY;
    }
    View.Extents.Items.clear();
    for (const TMapSelItem& it : Selection)
        View.Extents.Items.append(it);
}

void MapDocument::SelectAt(QPoint P, bool Add) {
    const qsizetype before = Selection.size();
    const MapTypes::TMapPoint m = PixelToMap(P);
    TMapSelItem hit;
    PickObject(true, hit, m.X, m.Y);
    qsizetype found = -1;
    for (qsizetype i = 0; hit.Selected && i < Selection.size(); ++i)
        if (sameObject(Selection[i], hit))
            found = i;
    if (Add) {
        if (!hit.Selected)
            return;
        if (found >= 0)
            Selection.remove(found);
        else
            Selection.append(hit);
    } else if (found >= 0) {
        // A press on a selected object switches between stretching and turning.
        View.Extents.Flag = View.Extents.Flag == 0 ? 1 : 0;
        Selection[found].Vertex = hit.Vertex;
        return;
    } else {
        Selection.clear();
        if (hit.Selected)
            Selection.append(hit);
    }
    const uint8_t mode = View.Extents.Flag;
    if (Selection.isEmpty()) {
        View.ResetExtents();
        return;
    }
    refreshSelectionBoxes();
    CalcSelectionFrame();
    View.Extents.Flag = Selection.size() != before ? 0 : mode;
}
