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
    const double tolX = 7 * View.UnitsPerPixelX / View.Scale;
    const double tolY = 7 * View.UnitsPerPixelY / View.Scale;
    const double segTol = 0.2 * (View.UnitsPerPixelX + View.UnitsPerPixelY) / 2 / View.Scale;
    QVector<TMapSelItem> found;
    const std::vector<int> order = LayerOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int index = *it;
        if (index < 0 || index >= View.Project.Layers.size() || Closed.value(index))
            continue;
        MapTypes::TMapLayer& l = View.Project.Layers[index];
        if (!l.Visible || !l.Snap || (l.ScaleView && !(l.ScaleMin <= D && D <= l.ScaleMax)))
            continue;
        std::unique_ptr<ShapeReader> shp;
        QByteArray bytes;
        if (l.MapType >= 2 && l.MapType <= 7) {
            bytes = DatabaseRecords(index);
            if (bytes.size() < ShapeFile::HeaderSize)
                continue;
            shp = std::make_unique<ShapeReader>(bytes, l.Name);
        } else {
            const ShapeFile::LayerFiles files = ShapeFile::LayerFileNames(l.FileName, LayerFolder);
            if (!QFile::exists(files.Shp))
                continue;
            shp = std::make_unique<ShapeReader>(files.Shp);
            shp->Decode = Decode;
        }
        const ShapeFile::Kind kind = shp->RecordKind();
        const int st = shp->ShapeType();
        const bool polygon = st == 5 || st == 15 || st == 25;
        QVector<int32_t> starts;
        QVector<MapTypes::TMapPoint> points;
        for (int k = int(l.Objects.size()) - 1; k >= 0; --k) {
            const MapTypes::TMapObject& o = l.Objects[k];
            if (!o.Drawn || o.ContentLength <= 8)
                continue;
            ShapeReader::Head h;
            bool damaged = false;
            if (l.MapType == 2 && kind == ShapeFile::Kind::Poly) {
                try {
                    h = shp->ReadHead(k + 1, o.ShxOffset, o.ContentLength);
                } catch (const VlmError&) {
                    damaged = true;
                }
                if (damaged || h.NumParts < 1 || h.NumParts > 100 || h.NumPoints < 1 || h.NumPoints > 10000) {
                    Prompt::error(QStringLiteral("Обнаружена ошибка при чтении заголовка объекта !"));
                    damaged = true;
                    h = ShapeReader::Head();
                }
            } else {
                h = shp->ReadHead(k + 1, o.ShxOffset, o.ContentLength);
            }
            TMapSelItem c;
            c.MinX = h.Box.MinX - tolX;
            c.MinY = h.Box.MinY - tolY;
            c.MaxX = h.Box.MaxX + tolX;
            c.MaxY = h.Box.MaxY + tolY;
            if (!(c.MinX <= X && X <= c.MaxX && c.MinY <= Y && Y <= c.MaxY))
                continue;
            c.Selected = 1;
            c.Layer = index;
            c.Object = k;
            bool keep = true;
            if (damaged) {
                keep = false;
            } else if (kind == ShapeFile::Kind::Point) {
                if (MapFunctions::PointsWithin(X, Y, h.X, h.Y, tolX, tolY))
                    c.OnVertex = 1;
                c.VertexX = h.X;
                c.VertexY = h.Y;
            } else if (kind == ShapeFile::Kind::Poly) {
                shp->ReadParts(starts, points);
                int left = 0, right = 0;
                // One chain over all parts, the jumps between rings included.
                for (int p = 0; p < points.size(); ++p) {
                    const MapTypes::TMapPoint& q = points[p];
                    if (MapFunctions::PointsWithin(X, Y, q.X, q.Y, tolX, tolY)) {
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
                    if (MapFunctions::PointOnSegment(r.X, r.Y, q.X, q.Y, X, Y, segTol)) {
                        c.OnSegment = 1;
                        c.Vertex = p;
                        c.VertexX = q.X;
                        c.VertexY = q.Y;
                    } else if (polygon && !c.OnSegment) {
                        left += crosses(X, Y, c.MinX - 1, r, q);
                        right += crosses(X, Y, c.MaxX + 1, r, q);
                    }
                }
                if (!c.OnVertex && !c.OnSegment)
                    keep = polygon && (left % 2 == 1 || right % 2 == 1);
            } else if (kind == ShapeFile::Kind::Image) {
                // The reference entries follow the picture record's head.
                const int count = h.EntryCount;
                QFile f(ShapeFile::LayerFileNames(l.FileName, LayerFolder).Shp);
                if (f.open(QIODevice::ReadOnly) &&
                    f.seek(qint64(o.ShxOffset) * 2 + 8 + ShapeFile::ImageHeadSize)) {
                    const QByteArray e = f.read(qint64(count) * ShapeFile::ImageEntrySize);
                    for (int i = 0; i < count && (i + 1) * ShapeFile::ImageEntrySize <= e.size(); ++i) {
                        const double ex = ShapeFile::GetDouble(e, i * ShapeFile::ImageEntrySize);
                        const double ey = ShapeFile::GetDouble(e, i * ShapeFile::ImageEntrySize + 8);
                        if (MapFunctions::PointsWithin(X, Y, ex, ey, tolX, tolY)) {
                            c.OnVertex = 1;
                            c.Vertex = i;
                            c.VertexX = ex;
                            c.VertexY = ey;
                            break;
                        }
                    }
                }
            } else {
                keep = false;
            }
            if (!keep)
                continue;
            c.ID_Object = o.ID_Object;
            found.append(c);
            if (!KeepSelection) {
                Selection.append(c);
                View.Extents.Items.append(c);
            }
        }
    }
    // The best hit.
    const int active = ActiveLayer();
    auto lastOn = [&found](auto pred) -> const TMapSelItem* {
        for (auto i = found.crbegin(); i != found.crend(); ++i)
            if (pred(*i))
                return &*i;
        return nullptr;
    };
    const TMapSelItem* best = nullptr;
    const bool one = View.Extents.Items.size() == 1;
    const MapTypes::TSelItem sel = one ? View.Extents.Items.first() : MapTypes::TSelItem();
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
    if (best)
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
