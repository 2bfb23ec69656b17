/*
 * Draws the shape files of the connected map document into the parcel picture. The composer's hook
 * calls DrawMapLayers, which takes the window's world rectangle and the scale, walks the link's
 * layer order backwards and runs a ShapeLayerPass for each layer that passes its tests. A pass has
 * to be given its view, scale and callbacks before Run. It then styles the canvas once and goes
 * through the layer's objects, reading each record's head first so that what lies outside the view
 * costs little. Legend classes come from the layer's table, matched to the shapes by record
 * number, and the Drawn flags tell afterwards which objects were drawn in full.
 */
#include "drawing/PictureMapLayers.h"

#include "common/ShapeFile.h"
#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "drawing/MapImageList.h"
#include "drawing/PictureLayers.h"
#include "platform/system/DbaseTable.h"
#include "shell/StartData.h"

#include <QVariant>

#include <cmath>
#include <limits>
#include <optional>

namespace {
// One link for the whole process, not owned here: whoever connects it has to disconnect it before
// it is destroyed.
MapDocumentLink* g_link = nullptr;

// Converting a value outside int's range is undefined, so NaN becomes 0 and the rest is clamped
// first: 3e9 gives 2147483647.
int roundInt(long double v) {
    if (!(v == v))
        return 0;
    const long double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return int(VlmFunctions::RoundHalfEven(v < lo ? lo : v > hi ? hi : v));
}

// The picture's view in world coordinates.
struct ViewWindow {
    double Left = 0, Bottom = 0, Right = 0, Top = 0;
};
// Boxes that merely touch the view's edge count as meeting it.
bool meets(const MapTypes::TMapBox& b, const ViewWindow& v) {
    return b.MinY <= v.Top && b.MaxY >= v.Bottom && b.MinX <= v.Right && b.MaxX >= v.Left;
}
// Strict on all four sides, so a box that shares an edge with the view does not surround it.
bool surrounds(const MapTypes::TMapBox& b, const ViewWindow& v) {
    return b.MinX < v.Left && b.MaxX > v.Right && b.MinY < v.Bottom && b.MaxY > v.Top;
}

// Whether the segment has a point in the closed rectangle (Liang-Barsky),
// exact for segments parallel to a side too.
bool segmentTouches(const ViewWindow& v, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    // The entries stand for the left, right, bottom and top sides; a point at parameter t is
    // inside a side when p * t <= q. For a view of 0 to 10 both ways and a segment from (-5, 5) to
    // (5, 5), p is -10, 10, 0, 0 and q is -5, 15, 5, 5. The left side raises t0 to 0.5, the right
    // side's 1.5 leaves t1 at 1, and the segment touches.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - v.Left, v.Right - x1, y1 - v.Bottom, v.Top - y1};
    double t0 = 0, t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            // With p zero the segment runs parallel to this side: it lies either wholly beyond it
            // or never crosses it, and a division would fail.
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // The segment enters by one side only after it has left by another, so no part of it is
        // inside.
        if (t0 > t1)
            return false;
    }
    return true;
}

// The layer's pen modes (black, white, no-op, not, copy, not copy, merge pen
// not, mask pen not, merge not pen, mask not pen, merge, not merge, mask,
// not mask, xor, not xor) as mixing codes.
constexpr int kPenModes[16] = {1, 16, 11, 6, 13, 4, 14, 5, 12, 3, 15, 2, 9, 8, 7, 10};
int penMode(uint8_t mode) {
    // Modes past the table draw as a plain copy pen.
    return mode < 16 ? kPenModes[mode] : Gdi::R2_COPYPEN;
}
int penStyle(uint8_t style) {
    return style <= Gdi::PS_INSIDEFRAME ? style : Gdi::PS_SOLID;
}
// The type code the legend classifies by: text 1, logical 5, number 6, date 9.
uint8_t legendFieldType(char type) {
    switch (type) {
    case 'N':
    case 'F':
        return 6;
    case 'L':
        return 5;
    case 'D':
        return 9;
    // Other column types, such as character, are classified as text.
    default:
        return 1;
    }
}

} // namespace

// The working state of one run: the layer's base style, the table columns and the buffers of the
// current record. It holds references into the pass, which must outlive it.
struct ShapeLayerPass::Impl {
    ShapeLayerPass& P;
    Canvas& c;
    Canvas& lc; // labels
    MapVlmView& map;
    MapTypes::TMapLayer& layer;
    ShapeReader& shp;
    ViewWindow v;
    int D;

    explicit Impl(ShapeLayerPass& p)
        : P(p), c(p.C), lc(p.LabelCanvas ? *p.LabelCanvas : p.C), map(p.Map), layer(p.Layer),
          shp(p.Shp), v{p.View.MinX, p.View.MinY, p.View.MaxX, p.View.MaxY}, D(p.Denominator) {}

    // The layer's own pen and brush. Legends recolour the canvas for single objects, and the loop
    // goes back to these before the next one.
    CanvasPen sparePen;
    CanvasBrush spareBrush;
    VlmFunctions::TTextStyle style;
    // -1 stands for a column the table does not have; labels or legend classes from the table are
    // then left out.
    int labelField = -1;
    int legendField = -1;
    uint8_t legendType = 1;
    QVector<int32_t> starts;
    QVector<MapTypes::TMapPoint> points;

    QPoint at(double E, double N) const { return P.ToCanvas(E, N); }
    bool tableOpen() const { return P.Table && P.Table->IsOpen(); }

    void run() {
        // The layer's style.
        c.pen.color = Gdi::colorFromRef(layer.PenColor);
        c.pen.width = roundInt(layer.PenWidth);
        c.pen.style = penStyle(layer.PenStyle);
        c.pen.mode = penMode(layer.PenMode);
        c.brush.color = Gdi::colorFromRef(layer.BrushColor);
        MapImageList::SetFill(c.brush, layer.BrushStyle);
        // Without a separate label canvas both references name the same object, and there is
        // nothing to copy.
        if (&lc != &c) {
            lc.pen = c.pen;
            lc.brush = c.brush;
        }
        sparePen = c.pen;
        spareBrush = c.brush;
        style = VlmFunctions::MakeTextStyle(layer.Font.FontName, layer.Font.FontSize, layer.Font.TextScale,
                                            layer.Font.TextRotate, layer.Font.TextColor, 0xFFFFFF,
                                            Gdi::RUSSIAN_CHARSET);
        if (tableOpen()) {
            labelField = P.Table->FieldIndex(layer.ViewFieldName);
            legendField = P.Table->FieldIndex(layer.FieldNameLegend);
            if (legendField >= 0)
                legendType = legendFieldType(P.Table->Fields()[legendField].Type);
        }
        // The objects in order.
        const ShapeFile::Kind kind = shp.RecordKind();
        const qsizetype count = layer.Objects.size();
        for (qsizetype k = 0; k < count; ++k) {
            MapTypes::TMapObject& o = layer.Objects[k];
            // With a BlockSize of 100, k = 200 asks about block 2. If it is skipped, the flags of
            // objects 200 to 299 are cleared, k is set to 299, and the loop's own step leads to
            // 300.
            if (P.BlockSize > 0 && k % P.BlockSize == 0 && skipBlock(k / P.BlockSize)) {
                // The flags are cleared here too, or objects out of view would keep the mark of an
                // earlier drawing.
                for (qsizetype j = k; j < std::min(count, k + P.BlockSize); ++j)
                    layer.Objects[j].Drawn = 0;
                k += P.BlockSize - 1;
                continue;
            }
            o.Drawn = 0;
            c.pen.color = sparePen.color;
            c.pen.width = sparePen.width;
            c.pen.style = sparePen.style;
            c.brush.color = spareBrush.color;
            c.brush.style = spareBrush.style;
            // A record of 4 content words or less holds no shape.
            if (o.ContentLength <= 8)
                continue;
            // The reader gives one kind for the whole file, so it is asked once before the loop.
            switch (kind) {
            case ShapeFile::Kind::Image:
                image(int(k), o);
                break;
            case ShapeFile::Kind::Poly:
                poly(int(k), o);
                break;
            case ShapeFile::Kind::Point:
                point(int(k), o);
                break;
            case ShapeFile::Kind::Other:
                break;
            }
        }
    }

    // A block whose box is set and lies wholly beside the view.
    bool skipBlock(qsizetype block) const {
        if (block >= layer.BlockBoxes.size())
            return false;
        const MapTypes::TMapBox& b = layer.BlockBoxes[block];
        if (b == MapTypes::TMapBox())
            return false;
        return b.MinX > v.Right || b.MaxX < v.Left || b.MinY > v.Top || b.MaxY < v.Bottom;
    }

    int labelSize() const {
        // A style without a reference scale keeps its size at every scale. Otherwise size 10 made
        // for 1:500 becomes 5 at 1:1000, and labelShown hides labels that come down to 1 or less.
        if (style.RefScale <= 0)
            return style.Size;
        return D > 0 ? roundInt((long double)style.Size * style.RefScale / D) : 0;
    }
    bool labelShown() const { return layer.ViewNameObj && labelSize() > 1; }
    MapTypes::TMapFont font(double angle, int align) const {
        MapTypes::TMapFont f;
        MapVlmView::SetMapFont(style.FontName, style.Size, angle, style.RefScale, qlonglong(style.Color), 0,
                               Gdi::RUSSIAN_CHARSET, align, f);
        return f;
    }
    void label(int k, const QPoint& anchor, double angle, int align) {
        if (!labelShown())
            return;
        QString text;
        // A LabelText callback takes the place of the table altogether and is given the zero-based
        // object index, while table records are numbered from 1.
        if (P.LabelText) {
            text = P.LabelText(k);
        } else {
            if (!tableOpen() || labelField < 0)
                return;
            text = P.Table->Value(quint32(k + 1), labelField);
        }
        // The brush is cleared so that the text does not paint a filled background over the map.
        lc.brush.style = Gdi::BS_CLEAR;
        map.DrawLabelText(lc, anchor.x(), anchor.y(), D, font(angle, align), text);
        lc.brush.style = spareBrush.style;
        lc.brush.color = spareBrush.color;
    }
    // The legend class of the object; -1 for none, and for a table without
    // the legend's field.
    int legend(int k) {
        if (!tableOpen() || legendField < 0)
            return -1;
        // Object k belongs to table record k + 1, as the shape file and its table keep the same
        // order.
        return map.GetLegendIndex(P.LayerIndex, P.Table->Value(quint32(k + 1), legendField), legendType);
    }
    // The corners of the record's box on the canvas.
    struct PageBox {
        QPoint c1;
        qint64 dx = 0, dy = 0;
        QPoint centre() const { return QPoint(roundInt(c1.x() + dx / 2.0L), roundInt(c1.y() + dy / 2.0L)); }
    };
    // Takes the box's upper left and lower right world corners. The differences are 64-bit because
    // two clamped int coordinates can lie further apart than an int holds.
    PageBox pageBox(const MapTypes::TMapBox& b) const {
        PageBox p;
        p.c1 = at(b.MinX, b.MaxY);
        const QPoint c2 = at(b.MaxX, b.MinY);
        p.dx = qint64(c2.x()) - p.c1.x();
        p.dy = qint64(c2.y()) - p.c1.y();
        return p;
    }
    // The box's width and height in pixels.
    double pixelsX(const PageBox& p) const {
        return (P.HeightCounts ? std::abs(double(p.dx)) : double(p.dx)) / P.PixelX;
    }
    // Without HeightCounts the sign is kept. On a canvas whose y grows upwards, with a positive
    // PixelY, the height is then negative and cannot pass the limit in large(), so the width alone
    // decides.
    double pixelsY(const PageBox& p) const {
        return (P.HeightCounts ? std::abs(double(p.dy)) : double(p.dy)) / P.PixelY;
    }
    bool large(const PageBox& p) const { return pixelsX(p) > 2 || pixelsY(p) > 2; }
    // Stands in for a shape too small to draw. The callers leave Drawn at 0 for it.
    void marker(const PageBox& p, int half) {
        const QPoint m = p.centre();
        c.rectangle(m.x() - half, m.y() - half, m.x() + half, m.y() + half);
    }

    void image(int k, MapTypes::TMapObject& o) {
        const ShapeReader::Head h = shp.ReadHead(k + 1, o.ShxOffset, o.ContentLength);
        if (!meets(h.Box, v))
            return;
        const PageBox p = pageBox(h.Box);
        // One long side is enough for large(), so a picture 3 pixels wide and 0.4 high passes
        // there; with HeightCounts it fails here and gets a marker.
        const bool shown = P.HeightCounts ? pixelsX(p) >= 1 && pixelsY(p) >= 1 : p.dx != 0 && p.dy != 0;
        if (large(p) && shown) {
            // Without a raster callback no picture appears, but the object is still flagged as
            // drawn.
            if (P.DrawRaster)
                P.DrawRaster(h.ImageName, h.Box.MinX, h.Box.MinY, h.Box.MaxX, h.Box.MaxY, h.ImageWidth,
                             h.ImageHeight);
            o.Drawn = 1;
        } else {
            marker(p, P.ImageMarkHalf);
        }
    }

    void poly(int k, MapTypes::TMapObject& o) {
        const ShapeReader::Head h = shp.ReadHead(k + 1, o.ShxOffset, o.ContentLength);
        if (!meets(h.Box, v))
            return;
        const PageBox p = pageBox(h.Box);
        // Small shapes end here, before their points are read.
        if (!large(p)) {
            marker(p, 1);
            return;
        }
        // Legend type 1 takes the class value as a colour and type 2 as a pen width. Layers of
        // ObjType 3 keep their outline colour and change only the fill. An object without a class
        // (-1) keeps the layer's style.
        if (layer.TypeLegend > 0) {
            const int n = legend(k);
            if (n != -1 && layer.TypeLegend == 1) {
                if (layer.ObjType != 3)
                    c.pen.color = Gdi::colorFromRef(quint32(n));
                c.brush.color = Gdi::colorFromRef(quint32(n));
            } else if (n != -1 && layer.TypeLegend == 2) {
                c.pen.width = roundInt((long double)n * P.LegendWidthFactor);
            }
        }
        // Takes no record number, so it has to follow the ReadHead of the same record. The buffers
        // are members and serve every record in turn.
        shp.ReadParts(starts, points);
        const int st = shp.ShapeType();
        // Shape types 5, 15 and 25 are the polygon in its plain, Z and M forms; the others that
        // arrive here are drawn as open lines.
        const bool polygon = st == 5 || st == 15 || st == 25;
        const int width = roundInt((long double)layer.PenWidth * 100);
        const qsizetype n = points.size();
        for (qsizetype j = 0; j < starts.size(); ++j) {
            const qsizetype from = starts[j];
            // A part ends where the next one starts, and the last at the end of the points: starts
            // 0 and 5 with 12 points give 0 to 4 and 5 to 11.
            const qsizetype to = j + 1 < starts.size() ? starts[j + 1] : n;
            QPolygon page;
            page.reserve(to - from);
            MapTypes::TMapBox box;
            bool crossed = false;
            for (qsizetype i = from; i < to; ++i) {
                const MapTypes::TMapPoint& q = points[i];
                page << at(q.X, q.Y);
                if (i == from) {
                    box = MapTypes::TMapBox{q.X, q.Y, q.X, q.Y};
                    continue;
                }
                box.MinX = std::min(box.MinX, q.X);
                box.MinY = std::min(box.MinY, q.Y);
                box.MaxX = std::max(box.MaxX, q.X);
                box.MaxY = std::max(box.MaxY, q.Y);
                // One visible edge settles it, so the test is not repeated for the remaining
                // edges.
                if (!crossed) {
                    const MapTypes::TMapPoint& r = points[i - 1];
                    crossed = segmentTouches(v, r.X, r.Y, q.X, q.Y);
                }
            }
            // A polygon that surrounds the whole view is kept although none
            // of its edges is visible.
            if (page.isEmpty() || !meets(box, v) || (!crossed && !surrounds(box, v)))
                continue;
            if (polygon) {
                // The shadow is drawn first so that the polygon lies on top of it.
                if (layer.ViewShadow && P.DrawShadow)
                    P.DrawShadow(c, page);
                o.Drawn = 1;
                map.DrawPolygonClipped(c, page, layer.PenStyle, width);
                if (layer.ViewPoints)
                    map.DrawVertexMarks(c, page);
                // The anchor is the centre of the whole record's box, not of this part's.
                if (labelShown())
                    label(k, p.centre(), 0, 1);
                continue;
            }
            o.Drawn = 1;
            map.DrawPolylineClipped(c, page, layer.PenStyle, width);
            if (layer.ViewPoints)
                map.DrawVertexMarks(c, page);
            if (page.size() >= 2 && labelShown()) {
                // Along the longer of the first and the last segment, at its start.
                const qsizetype m = page.size();
                const double l1 =
                    std::hypot(double(page[1].x() - page[0].x()), double(page[1].y() - page[0].y()));
                const double l2 = std::hypot(double(page[m - 1].x() - page[m - 2].x()),
                                             double(page[m - 1].y() - page[m - 2].y()));
                // i is the end point of the chosen segment. With 5 points and lengths 300 and 400
                // it is 4, so the label starts at point 3 and follows the line to point 4; equal
                // lengths choose the last segment too.
                const qsizetype i = l1 > l2 ? 1 : m - 1;
                // The direction is counted clockwise from up, the text angle from the horizontal:
                // a segment running to the right has 90 and gives 0.
                const double angle =
                    VlmFunctions::DirectionAngle(page[i - 1].y(), page[i - 1].x(), page[i].y(), page[i].x()) -
                    90;
                label(k, page[i - 1], angle, 2);
            }
        }
    }

    // The legend is applied before anything is drawn, since it may change the picture, the colours
    // or the label size.
    void point(int k, MapTypes::TMapObject& o) {
        const ShapeReader::Head h = shp.ReadHead(k + 1, o.ShxOffset, o.ContentLength);
        // A point on the view's edge is not drawn.
        if (!(v.Left < h.X && h.X < v.Right && v.Bottom < h.Y && h.Y < v.Top))
            return;
        const QPoint Pt = at(h.X, h.Y);
        int pictureIndex = layer.PntBitmap;
        if (layer.TypeLegend > 0) {
            // The first legend entry decides for the whole layer what a class value means: 2 a
            // colour, 1 a label size.
            const int kind = layer.Legend.isEmpty() ? 0 : layer.Legend.first().ObjType;
            const int n = legend(k);
            // Taken over for every legend kind, but it matters only to layers of ObjType 7, which
            // draw a picture.
            if (n != -1)
                pictureIndex = n;
            if (n != -1 && kind == 2) {
                c.pen.color = Gdi::colorFromRef(quint32(n));
                c.brush.color = Gdi::colorFromRef(quint32(n));
                // A separate label canvas has its own pen and brush, so the class colour has to be
                // passed on to it.
                if (&lc != &c) {
                    lc.pen.color = c.pen.color;
                    lc.brush.color = c.brush.color;
                }
            } else if (n != -1 && kind == 1) {
                // Also for the following points, until another changes it.
                style.Size = n;
            }
        }
        if (layer.ViewPoints) {
            o.Drawn = 1;
            // ObjType 5 draws a character of the layer's font centred on the point, 7 a picture
            // from the callback, and the others a plain vertex mark. An unset symbol becomes an
            // empty text.
            if (layer.ObjType == 5) {
                const QString symbol =
                    layer.Font.TextSymbol.isNull() ? QString() : QString(layer.Font.TextSymbol);
                map.DrawCentredLabel(c, Pt.x(), Pt.y(), D, font(style.Angle, 0), symbol);
            } else if (layer.ObjType == 7) {
                if (P.DrawPointPicture)
                    P.DrawPointPicture(c, Pt, pictureIndex);
            } else {
                map.DrawVertexMarks(c, QPolygon{Pt});
            }
        }
        // The label does not depend on ViewPoints, so a layer can show names without marks; its
        // objects then keep Drawn at 0.
        label(k, Pt, 0, 0);
    }
};

// Only the references are taken here. The caller sets View, Denominator and ToCanvas before Run;
// the table and the drawing callbacks are tested before use and may stay empty.
ShapeLayerPass::ShapeLayerPass(Canvas& canvas, MapVlmView& map, MapTypes::TMapLayer& layer, int layerIndex,
                               ShapeReader& shp)
    : C(canvas), Map(map), Layer(layer), LayerIndex(layerIndex), Shp(shp) {}

// The working state lives for one run, so a label size that a point legend has changed does not
// carry over to the next.
void ShapeLayerPass::Run() {
    Impl(*this).run();
}

MapDocumentLink* MapDocumentLink::Connected() {
    return g_link;
}

// Replaces the link connected before; a null pointer disconnects the map, and DrawMapLayers then
// draws nothing unless it has a Link of its own.
void MapDocumentLink::Connect(MapDocumentLink* link) {
    g_link = link;
}

PictureMapLayers::PictureMapLayers(PictureComposer& composer, PictureLayers* raster)
    : Pc(composer), Doc(composer.Doc) {
    // The callback keeps the raw pointer, so the raster layers must outlive every drawing of the
    // map. Without them DrawRasterFile stays empty and image records show no raster.
    if (raster)
        DrawRasterFile = [raster](const QString& FileName, double MinE, double MinN, double MaxE, double MaxN,
                                  int Width, int Height) {
            raster->DrawRasterFile(FileName, MinE, MinN, MaxE, MaxN, Width, Height);
        };
    Pc.DrawMapLayers = [this](PictureComposer&) { DrawMapLayers(); };
}

// The hook captures this object and must be emptied before it goes; the composer has to exist
// still.
PictureMapLayers::~PictureMapLayers() {
    Pc.DrawMapLayers = nullptr;
}

void PictureMapLayers::DrawMapLayers() {
    // Reset before the early returns, so the count always belongs to the latest call, even when
    // that draws nothing.
    ShapeBytesRead = 0;
    // A link set on this object goes before the one connected for the process.
    MapDocumentLink* link = Link ? Link : MapDocumentLink::Connected();
    if (!link || !Pc.C)
        return;
    // 1.
    link->ShowWindow();
    // 3.
    Canvas& c = *Pc.C;
    const int D = VlmFunctions::StrToIntLenient(StartData().CurrentScale);
    c.pen.color = Qt::black;
    c.pen.width = 15;
    c.font.name = QStringLiteral("Arial Cyr");
    c.font.charset = Gdi::RUSSIAN_CHARSET;
    c.brush.style = Gdi::BS_SOLID;
    // No scale, no picture to draw into.
    if (D <= 0)
        return;
    // 4.
    const QPointF leftBottom = Doc.ScreenToWorld(0, Doc.Host.VlmImageHeight);
    const QPointF rightTop = Doc.ScreenToWorld(Doc.Host.VlmImageWidth, 0);
    const ViewWindow view{leftBottom.x(), leftBottom.y(), rightTop.x(), rightTop.y()};
    MapVlmView& map = link->MapImage();
    map.Scale = MapVlmView::ScaleToDenominator(D);
    const QString folder = link->Folder();

    // The first item is drawn last, on top.
    const std::vector<int> order = link->LayerOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int index = *it;
        // The order comes from the link and may name layers the project does not hold; those
        // entries are passed over.
        if (index < 0 || index >= map.Project.Layers.size())
            continue;
        MapTypes::TMapLayer& layer = map.Project.Layers[index];
        // 1, 2.
        const ShapeFile::LayerFiles files = ShapeFile::LayerFileNames(layer.FileName, folder);
        // The scale limits are inclusive: with 500 to 5000 a layer is drawn at 1:5000 and left out
        // at 1:10000. They count only when ScaleView is set.
        if (!layer.Visible || (layer.ScaleView && !(layer.ScaleMin <= D && D <= layer.ScaleMax)) ||
            layer.MapType != 1 || !files.AllExist())
            continue;
        // 3, 4. Both files close when the pass ends, however it ends.
        DbaseReader table(files.Dbf);
        ShapeReader shp(files.Shp);
        // Set before the pass reads its first record, so that the coordinates go through the
        // link's decoding.
        shp.Decode = [link](double value, int axis) { return link->DecodeShapeCoordinate(value, axis); };
        // Its destructor adds the bytes read also when the pass throws. It is declared after the
        // reader and so destroyed before it, while the reader can still be asked.
        struct Count {
            qint64& total;
            const ShapeReader& shp;
            ~Count() { total += shp.BytesRead(); }
        } count{ShapeBytesRead, shp};
        ShapeLayerPass pass(c, map, layer, index, shp);
        // The pass borrows the table, which lives until the end of this loop step.
        pass.Table = &table;
        pass.View = MapTypes::TMapBox{view.Left, view.Bottom, view.Right, view.Top};
        pass.Denominator = D;
        pass.ToCanvas = [this](double E, double N) { return Doc.WorldToMetafile(E, N); };
        pass.LegendWidthFactor = Doc.LineFactor;
        pass.DrawShadow = [link](Canvas& canvas, const QPolygon& points) {
            link->DrawPolygonShadow(canvas, points);
        };
        pass.DrawRaster = DrawRasterFile;
        pass.Run();
    }
}
