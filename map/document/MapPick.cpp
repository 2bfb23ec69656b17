// What lies under a map point: the drawn objects of the visible, snappable
// layers, their vertices, segments and insides.
#include "map/document/MapDocument.h"

#include "common/MapFunctionsGeometry.h"
#include "common/ShapeFile.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <memory>

namespace {
// Whether the segment crosses the horizontal ray from (X, Y) to (ToX, Y).
// An end exactly on the ray's line counts on the upper side only, so that
// a ray through a vertex counts it once.
bool crosses(double X, double Y, double ToX, const MapTypes::TMapPoint& a, const MapTypes::TMapPoint& b) {
    if ((a.Y > Y) == (b.Y > Y))
        return false;
    const double x = a.X + (Y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
    return ToX < X ? (x < X && x >= ToX) : (x > X && x <= ToX);
}

// The pick's point and its tolerances in map units: 7 pixels around a
// vertex, a fifth of a pixel beside a segment.
struct PickPoint {
    double X = 0, Y = 0;
    double TolX = 0, TolY = 0, SegTol = 0;
};

// The geometry a layer's objects are read from: the register's records of
// a database layer, else the layer's ".shp"; null when there is none.
std::unique_ptr<ShapeReader> layerShapes(const MapDocument& doc, int index, const MapTypes::TMapLayer& l,
                                         QByteArray& bytes) {
    if (l.MapType >= 2 && l.MapType <= 7) {
        bytes = doc.DatabaseRecords(index);
        if (bytes.size() < ShapeFile::HeaderSize)
            return nullptr;
        return std::make_unique<ShapeReader>(bytes, l.Name);
    }
    const ShapeFile::LayerFiles files = ShapeFile::LayerFileNames(l.FileName, doc.LayerFolder);
    if (!QFile::exists(files.Shp))
        return nullptr;
    auto shp = std::make_unique<ShapeReader>(files.Shp);
    shp->Decode = doc.Decode;
    return shp;
}

// The head of object k. A parcel layer's polygon whose head cannot be read
// or is beyond reason is said so and counts as damaged (an empty head).
ShapeReader::Head objectHead(ShapeReader& shp, const MapTypes::TMapLayer& l, ShapeFile::Kind kind, int k,
                             bool& damaged) {
    const MapTypes::TMapObject& o = l.Objects[k];
    damaged = false;
    if (!(l.MapType == 2 && kind == ShapeFile::Kind::Poly))
        return shp.ReadHead(k + 1, o.ShxOffset, o.ContentLength);
    ShapeReader::Head h;
    try {
        h = shp.ReadHead(k + 1, o.ShxOffset, o.ContentLength);
    } catch (const VlmError&) {
        damaged = true;
    }
    if (damaged || h.NumParts < 1 || h.NumParts > 100 || h.NumPoints < 1 || h.NumPoints > 10000) {
        Prompt::error(QStringLiteral("Обнаружена ошибка при чтении заголовка объекта !"));
        damaged = true;
        h = ShapeReader::Head();
    }
    return h;
}

// A line or polygon under the point: on a vertex, on a segment, or (a
// polygon) inside, counted by the crossings of rays to both sides. One chain
// over all parts, the jumps between rings included.
bool pickOnPoly(ShapeReader& shp, bool polygon, const PickPoint& at, TMapSelItem& c) {
    QVector<int32_t> starts;
    QVector<MapTypes::TMapPoint> points;
    shp.ReadParts(starts, points);
    int left = 0, right = 0;
    for (int p = 0; p < points.size(); ++p) {
        const MapTypes::TMapPoint& q = points[p];
        if (MapFunctions::PointsWithin(at.X, at.Y, q.X, q.Y, at.TolX, at.TolY)) {
            c.OnVertex = 1;
            c.OnSegment = 0;
            c.Vertex = p;
            c.VertexX = q.X;
            c.VertexY = q.Y;
            break;
        }
        if (p == 0)
            continue;
        const MapTypes::TMapPoint& r = points[p - 1];
        if (MapFunctions::PointOnSegment(r.X, r.Y, q.X, q.Y, at.X, at.Y, at.SegTol)) {
            c.OnSegment = 1;
            c.Vertex = p;
            c.VertexX = q.X;
            c.VertexY = q.Y;
        } else if (polygon && !c.OnSegment) {
            left += crosses(at.X, at.Y, c.MinX - 1, r, q);
            right += crosses(at.X, at.Y, c.MaxX + 1, r, q);
        }
    }
    if (!c.OnVertex && !c.OnSegment)
        return polygon && (left % 2 == 1 || right % 2 == 1);
    return true;
}

// A picture's reference entry under the point, read after the picture
// record's head; the picture is kept with or without one.
void pickOnPicture(const QString& shpPath, const MapTypes::TMapObject& o, int count, const PickPoint& at,
                   TMapSelItem& c) {
    QFile f(shpPath);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(o.ShxOffset) * 2 + 8 + ShapeFile::ImageHeadSize))
        return;
    const QByteArray e = f.read(qint64(count) * ShapeFile::ImageEntrySize);
    for (int i = 0; i < count && (i + 1) * ShapeFile::ImageEntrySize <= e.size(); ++i) {
        const double ex = ShapeFile::GetDouble(e, i * ShapeFile::ImageEntrySize);
        const double ey = ShapeFile::GetDouble(e, i * ShapeFile::ImageEntrySize + 8);
        if (MapFunctions::PointsWithin(at.X, at.Y, ex, ey, at.TolX, at.TolY)) {
            c.OnVertex = 1;
            c.Vertex = i;
            c.VertexX = ex;
            c.VertexY = ey;
            return;
        }
    }
}

// The best of the hits: on the one selected object a vertex, then a
// segment; else a vertex, then a segment, of the active layer (the last
// hit) or of any layer (the first); else the one selected object; else the
// last hit.
const TMapSelItem* bestHit(const QVector<TMapSelItem>& found, int active,
                           const QVector<MapTypes::TSelItem>& selected) {
    auto lastOn = [&found](auto pred) -> const TMapSelItem* {
        for (auto i = found.crbegin(); i != found.crend(); ++i)
            if (pred(*i))
                return &*i;
        return nullptr;
    };
    const TMapSelItem* best = nullptr;
    const bool one = selected.size() == 1;
    const MapTypes::TSelItem sel = one ? selected.first() : MapTypes::TSelItem();
    auto same = [&sel](const TMapSelItem& c) { return c.Layer == sel.Layer && c.Object == sel.Object; };
    if (one)
        best = lastOn([&](const TMapSelItem& c) { return same(c) && c.OnVertex; });
    if (!best && one)
        best = lastOn([&](const TMapSelItem& c) { return same(c) && c.OnSegment; });
    for (int flag = 0; flag < 2 && !best; ++flag) {
        auto on = [flag](const TMapSelItem& c) { return flag == 0 ? c.OnVertex != 0 : c.OnSegment != 0; };
        best = lastOn([&](const TMapSelItem& c) { return on(c) && c.Layer == active; });
        if (!best)
            for (const TMapSelItem& c : found)
                if (on(c)) {
                    best = &c;
                    break;
                }
    }
    if (!best && one)
        best = lastOn(same);
    if (!best && !found.isEmpty())
        best = &found.last();
    return best;
}

// The drawn objects of one layer whose box, widened by the tolerances,
// holds the point, last object first, each kept when the point is on it
// (for polygons also inside); the hits go to found and, unless the
// selection is kept, into the selection.
void pickInLayer(MapDocument& doc, int index, bool KeepSelection, const PickPoint& at,
                 QVector<TMapSelItem>& found) {
    MapTypes::TMapLayer& l = doc.View.Project.Layers[index];
    QByteArray bytes;
    std::unique_ptr<ShapeReader> shp = layerShapes(doc, index, l, bytes);
    if (!shp)
        return;
    const ShapeFile::Kind kind = shp->RecordKind();
    const int st = shp->ShapeType();
    const bool polygon = st == 5 || st == 15 || st == 25;
    for (int k = int(l.Objects.size()) - 1; k >= 0; --k) {
        const MapTypes::TMapObject& o = l.Objects[k];
        if (!o.Drawn || o.ContentLength <= 8)
            continue;
        bool damaged = false;
        const ShapeReader::Head h = objectHead(*shp, l, kind, k, damaged);
        TMapSelItem c;
        c.MinX = h.Box.MinX - at.TolX;
        c.MinY = h.Box.MinY - at.TolY;
        c.MaxX = h.Box.MaxX + at.TolX;
        c.MaxY = h.Box.MaxY + at.TolY;
        if (!(c.MinX <= at.X && at.X <= c.MaxX && c.MinY <= at.Y && at.Y <= c.MaxY))
            continue;
        c.Selected = 1;
        c.Layer = index;
        c.Object = k;
        bool keep = true;
        if (damaged) {
            keep = false;
        } else if (kind == ShapeFile::Kind::Point) {
            if (MapFunctions::PointsWithin(at.X, at.Y, h.X, h.Y, at.TolX, at.TolY))
                c.OnVertex = 1;
            c.VertexX = h.X;
            c.VertexY = h.Y;
        } else if (kind == ShapeFile::Kind::Poly) {
            keep = pickOnPoly(*shp, polygon, at, c);
        } else if (kind == ShapeFile::Kind::Image) {
            pickOnPicture(ShapeFile::LayerFileNames(l.FileName, doc.LayerFolder).Shp, o, h.EntryCount, at, c);
        } else {
            keep = false;
        }
        if (!keep)
            continue;
        c.ID_Object = o.ID_Object;
        found.append(c);
        if (!KeepSelection) {
            doc.Selection.append(c);
            doc.View.Extents.Items.append(c);
        }
    }
}
} // namespace

void MapDocument::PickObject(bool KeepSelection, TMapSelItem& Item, double X, double Y) {
    Item = TMapSelItem();
    if (!KeepSelection) {
        View.ResetExtents();
        Selection.clear();
    }
    if (View.Scale == 0)
        return;
    const double D = Denominator();
    PickPoint at;
    at.X = X;
    at.Y = Y;
    at.TolX = 7 * View.UnitsPerPixelX / View.Scale;
    at.TolY = 7 * View.UnitsPerPixelY / View.Scale;
    at.SegTol = 0.2 * (View.UnitsPerPixelX + View.UnitsPerPixelY) / 2 / View.Scale;
    QVector<TMapSelItem> found;
    const std::vector<int> order = LayerOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int index = *it;
        if (index < 0 || index >= View.Project.Layers.size() || Closed.value(index))
            continue;
        const MapTypes::TMapLayer& l = View.Project.Layers[index];
        if (!l.Visible || !l.Snap || (l.ScaleView && !(l.ScaleMin <= D && D <= l.ScaleMax)))
            continue;
        pickInLayer(*this, index, KeepSelection, at, found);
    }
    if (const TMapSelItem* best = bestHit(found, ActiveLayer(), View.Extents.Items))
        Item = *best;
    if (!KeepSelection)
        View.CalcFullExtent();
}

MapDocument::InfoResult MapDocument::InfoAt(QPoint P) {
    InfoResult r;
    const MapTypes::TMapPoint m = PixelToMap(P);
    TMapSelItem item;
    PickObject(false, item, m.X, m.Y);
    if (View.Extents.Items.isEmpty() || !item.Selected || item.Layer < 0 ||
        item.Layer >= View.Project.Layers.size())
        return r;
    const MapTypes::TMapLayer& l = View.Project.Layers[item.Layer];
    r.Layer = item.Layer;
    r.Object = item.Object;
    r.ID_Object = item.ID_Object;
    if (l.MapType == 2 || l.MapType == 3) {
        const bool found =
            Database && Database->isOpen() &&
            !SqlRun::firstRow(*Database, QStringLiteral("Select ID_Object From {Object} Where ID_Object = ?"),
                              {item.ID_Object}, SqlText::Braced)
                 .isEmpty();
        if (!found) {
            Prompt::error(QStringLiteral("Земельный участок ") + l.Name + QStringLiteral(" № ") +
                          QString::number(item.ID_Object) + QStringLiteral(" не найден в базе !"));
            return r;
        }
        r.What = InfoResult::ParcelCard;
    } else if (l.MapType <= 1) {
        r.What = InfoResult::Attributes;
    }
    return r;
}
