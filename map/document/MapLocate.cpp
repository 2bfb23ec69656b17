/*
 * Finds an object's box by layer and index and, on request, makes that object the whole selection
 * and centres the view on it.
 */
#include "map/document/MapDocument.h"

MapTypes::TMapBox MapDocument::LocateObject(int Layer, int Index, bool Select) {
    MapTypes::TShpObject shape;
    ReadObjectGeometry(Layer, Index, shape);
    MapTypes::TMapBox box{shape.MinX, shape.MinY, shape.MaxX, shape.MaxY};
    // A lone point whose box reads as the default one gets a zero-size box at its coordinates.
    if (box == MapTypes::TMapBox() && shape.Parts.size() == 1 && shape.Parts[0].Points.size() == 1) {
        const MapTypes::TShpPoint& p = shape.Parts[0].Points[0];
        box = MapTypes::TMapBox{p.X, p.Y, p.X, p.Y};
    }
    if (!Select)
        return box;
    View.ResetExtents();
    Selection.clear();
    const TMapSelItem item = TMapSelItem::Of(Layer, Index, box);
    Selection.append(item);
    View.Extents.Items.append(item);
    View.CalcFullExtent();
    MoveViewCentre((box.MinX + box.MaxX) / 2, (box.MinY + box.MaxY) / 2);
    return box;
}
