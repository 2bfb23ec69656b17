/*
 * Turns map coordinates into canvas points and back, keeps the view history and the extent of the
 * selection, picks legend classes, and draws clipped shapes and labels. The view fields are shared
 * state: MapToScreen and ScreenToMap read them, ZoomHistory stores and restores scale and centre,
 * and DrawLabelText falls back on Scale when it gets no denominator. The fill and line routines
 * take points already in canvas units, ask ClipRect for the visible rectangle and cut the shape
 * where it sticks out. Rounding to whole coordinates goes through saturate, so an out-of-range
 * value stops at the int limit instead of wrapping.
 */
#include "common/MapVlmView.h"
#include "common/MapFunctionsGeometry.h"
#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"
#include "platform/picture/Canvas.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace {
int saturate(long double v) {
    // NaN is the one value that differs from itself; it has no integer to round to and gives 0.
    if (!(v == v))
        return 0;
    // Both limits are tested before the cast, because converting an out-of-range floating value to
    // int is undefined behaviour. Infinities end here too; 3e9 gives 2147483647.
    if (v >= (long double)std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v <= (long double)std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    // Under the processor's default rounding (to nearest, ties to even) its
    // own rounding of the extended value is RoundHalfEven's, in one step:
    // every vertex drawn comes through here.
    if (std::fegetround() == FE_TONEAREST)
        return int(std::rint(v));
    // In another rounding mode rint would follow that mode, so ties go to even explicitly here:
    // 2.5 gives 2 and 3.5 gives 4.
    return int(VlmFunctions::RoundHalfEven(v));
}

int roundInt(double v) {
    return saturate(v);
}

// The label size in points: FontSize, scaled by TextScale / Denominator
// when TextScale is above 0.
int labelSize(const MapTypes::TMapFont& font, long double denominator) {
    // A fixed-size font leaves before the denominator is looked at, so a 0 denominator matters
    // only when TextScale is above 0.
    if (font.TextScale <= 0)
        return font.FontSize;
    if (denominator == 0)
        throw VlmError(QStringLiteral("Не задан масштаб для подписи"));
    // The product is formed in long double, so two large ints cannot overflow. FontSize 10 with
    // TextScale 1000 gives 5 at denominator 2000 and 20 at 500.
    return saturate((long double)font.FontSize * font.TextScale / denominator);
}

// Variant values as the font's fields take them: numbers rounded to whole
// units, texts converted, null 0.
int variantInt(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    // Going through text gives numeric variants and strings with a decimal comma one path: "2,5"
    // becomes 2.5 and rounds to 2, the even neighbour.
    const double d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? saturate(d) : 0;
}

double variantDouble(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const double d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Qt parses "inf" and "nan" successfully, so they are filtered here; variantInt leaves them to
    // saturate.
    return ok && std::isfinite(d) ? d : 0;
}

// A number of a legend class or value: "," or "." as the separator; none
// for a text that is no number.
std::optional<double> legendNumber(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Refusing infinity and NaN keeps the range comparisons in GetLegendIndex between ordinary
    // numbers.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}
} // namespace

QPoint MapVlmView::MapToScreen(double X, double Y) const {
    // The view centre lands on (ViewWidth / 2, -ViewHeight / 2), because canvas y runs from 0 at
    // the top down to -ViewHeight. With Scale 10, CentreX 100 and ViewWidth 2000, X 150 gives 50 *
    // 10 + 1000 = 1500.
    return QPoint(saturate((long double)(X - CentreX) * Scale + ViewWidth / 2),
                  saturate((long double)(Y - CentreY) * Scale - ViewHeight / 2));
}

MapTypes::TMapPoint MapVlmView::ScreenToMap(double x, double y) const {
    // Scale is the divisor below, so 0 has to leave first.
    if (Scale == 0)
        return MapTypes::TMapPoint{x, y, 0};
    // Undoes MapToScreen apart from its rounding: with the same numbers, x 1500 gives (1500 -
    // 1000) / 10 + 100 = 150.
    return MapTypes::TMapPoint{(x - ViewWidth / 2) / Scale + CentreX, (ViewHeight / 2 + y) / Scale + CentreY,
                               0};
}

double MapVlmView::ScaleToDenominator(double S) {
    // Scale and denominator are each 100000 divided by the other, so the two conversions undo each
    // other: scale 20 is denominator 5000. 0 means unset on both sides and maps to 0.
    return S == 0 ? 0 : 100000.0 / S;
}

double MapVlmView::DenominatorToScale(double D) {
    return D == 0 ? 0 : 100000.0 / D;
}

void MapVlmView::ResetExtents() {
    Extents.Items.clear();
    Extents.Count1 = 0;
    Extents.Count2 = 0;
    Extents.Flag = 0;
    // MarkPoint is cleared with the rest, which lets the next CalcFullExtent put it at the centre
    // again.
    Extents.MinPoint = Extents.MaxPoint = Extents.CentrePoint = Extents.MarkPoint = MapTypes::TMapPoint();
}

void MapVlmView::CalcFullExtent() {
    MapTypes::TMapPoint& mn = Extents.MinPoint;
    MapTypes::TMapPoint& mx = Extents.MaxPoint;
    // mn and mx refer into Extents, so this clears the stored corners and the loop widens them in
    // place. With no items the corners and the centre stay at zero.
    mn = mx = Extents.CentrePoint = MapTypes::TMapPoint();
    // A stored 0 counts as unset: the next value replaces it.
    for (const MapTypes::TSelItem& it : Extents.Items) {
        if (mn.X > it.MinX || mn.X == 0)
            mn.X = it.MinX;
        if (mn.Y > it.MinY || mn.Y == 0)
            mn.Y = it.MinY;
        if (mx.X < it.MaxX || mx.X == 0)
            mx.X = it.MaxX;
        if (mx.Y < it.MaxY || mx.Y == 0)
            mx.Y = it.MaxY;
    }
    Extents.CentrePoint = MapTypes::TMapPoint{mn.X + (mx.X - mn.X) / 2, mn.Y + (mx.Y - mn.Y) / 2, 0};
    // A mark that is already set survives a recalculation; one at (0, 0) moves to the new centre.
    if (Extents.MarkPoint.X == 0 && Extents.MarkPoint.Y == 0)
        Extents.MarkPoint = Extents.CentrePoint;
}

void MapVlmView::ZoomHistory(int Action) {
    // History starts out zeroed, so an entry counts as filled only when its scale and both centre
    // coordinates are nonzero.
    auto holdsView = [this](int i) { return History[i][0] != 0 && History[i][4] != 0 && History[i][5] != 0; };
    if (Action == 0) {
        if (HistoryIndex >= 1 && HistoryIndex <= 20) {
            const auto& e = History[HistoryIndex];
            if (e[0] == Scale && e[4] == CentreX && e[5] == CentreY)
                return; // the same view is not stored twice
        }
        // The ring wraps from 20 to 1 and overwrites what is there. A push after stepping back
        // lands just after the current entry: at entry 5 it replaces entry 6, while 7 and later
        // keep their old views.
        HistoryIndex = HistoryIndex >= 20 ? 1 : HistoryIndex + 1;
        History[HistoryIndex] = {Scale, 0, 0, 0, CentreX, CentreY, 0};
        return;
    }
    if (Action != 1 && Action != 2)
        return;
    int candidate = Action == 1 ? HistoryIndex - 1 : HistoryIndex + 1;
    if (Action == 1 && HistoryIndex == 1)
        candidate = 20;
    if (Action == 2 && HistoryIndex == 20)
        candidate = 1;
    // The range test must come before holdsView indexes History: with HistoryIndex 0, going back
    // yields -1. From entry 1, going back wraps to 20, which is refused until a view has been
    // stored there.
    if (candidate < 1 || candidate > 20 || !holdsView(candidate))
        return;
    // Index and view change together after all the checks, so a refused step leaves both
    // untouched.
    HistoryIndex = candidate;
    Scale = History[candidate][0];
    CentreX = History[candidate][4];
    CentreY = History[candidate][5];
}

int MapVlmView::GetLegendIndex(int Layer, const QString& Value, uint8_t FieldType) const {
    if (Layer < 0 || Layer >= Project.Layers.size())
        return -1;
    const QVector<MapTypes::TLegend>& legend = Project.Layers[Layer].Legend;
    const bool numeric = FieldType == 3 || FieldType == 6 || FieldType == 7;
    for (qsizetype i = 0; i < legend.size(); ++i) {
        const QString& v = legend[i].Values;
        const QString lower = v.toLower();
        // The two keywords are recognised in any letter case and test only whether the value is
        // blank. The continue keeps them out of the text and range tests below.
        if (lower == QLatin1String("null")) {
            if (Value.trimmed().isEmpty())
                return legend[i].Number;
            continue;
        }
        if (lower == QLatin1String("not null")) {
            if (!Value.trimmed().isEmpty())
                return legend[i].Number;
            continue;
        }
        // Identical text matches for every field type, and it is what lets a value equal to a
        // class's number fall into that class, since the range below excludes its lower bound.
        if (v == Value)
            return legend[i].Number;
        if (!numeric)
            continue;
        // A text that is no number matches no range.
        const std::optional<double> bound = legendNumber(v);
        const std::optional<double> value = legendNumber(Value);
        // The class's number is the exclusive lower bound and the next class's number the
        // exclusive upper one, so numeric classes must be listed in ascending order. With classes
        // "0", "10", "20", the value "15" fails 15 < 10 at the first class and matches the second.
        if (!bound || !value || !(*bound < *value))
            continue;
        // The last class has no upper bound: with the same classes, "25" lands in "20".
        if (i + 1 == legend.size())
            return legend[i].Number;
        const std::optional<double> next = legendNumber(legend[i + 1].Values);
        if (next && *value < *next)
            return legend[i].Number;
    }
    return -1;
}

void MapVlmView::SetMapFont(const QVariant& Name, const QVariant& Size, const QVariant& Rotate,
                            const QVariant& TextScale, const QVariant& Color, uint8_t Style,
                            const QVariant& Charset, const QVariant& Align, MapTypes::TMapFont& Font) {
    Font.FontName = Name.isNull() ? QString() : Name.toString();
    Font.FontSize = variantInt(Size);
    Font.TextRotate = variantDouble(Rotate);
    Font.TextScale = variantInt(TextScale);
    // The colour goes through a 64-bit integer rather than variantInt, which would cap it at
    // 2147483647. A negative number wraps into the unsigned range: -1 becomes 0xFFFFFFFF.
    Font.TextColor = Color.toString().trimmed().isEmpty() ? 0u : quint32(qint64(variantDouble(Color)));
    Font.TextStyle = Style;
    // The cast to one byte keeps the low eight bits, so only 0 to 255 come through unchanged.
    Font.Charset = uint8_t(variantInt(Charset));
    Font.Align = uint8_t(variantInt(Align));
}

MapTypes::TMapPoint MapVlmView::RotatePoint(double CentreX, double CentreY, double CentreZ, double X,
                                            double Y, double Z, double NewCentreX, double NewCentreY,
                                            double NewCentreZ, double Angle) {
    // A new centre coordinate of 0 means "keep the old one". Otherwise centre and point shift by
    // the same amount, so their distance is kept before the rotation starts.
    if (NewCentreX != 0) {
        const double d = NewCentreX - CentreX;
        CentreX += d, X += d;
    }
    if (NewCentreY != 0) {
        const double d = NewCentreY - CentreY;
        CentreY += d, Y += d;
    }
    if (NewCentreZ != 0)
        Z += NewCentreZ - CentreZ;
    // A point lying on the centre has no direction to turn, so it is returned as shifted.
    if (X == CentreX && Y == CentreY)
        return MapTypes::TMapPoint{X, Y, Z};
    const double dx = X - CentreX;
    const double dy = Y - CentreY;
    const double d = std::sqrt(dx * dx + dy * dy);
    double a = std::atan2(dy, dx) * 180.0 / M_PI;
    if (a < 0)
        a += 360.0;
    // Angle is in degrees, counter-clockwise with y up. Centre (10, 10), point (15, 10), new
    // centre X 20 and Y 0 shift to (20, 10) and (25, 10); an angle of 90 then gives (20, 15).
    const double r = (a + Angle) * M_PI / 180.0;
    return MapTypes::TMapPoint{CentreX + d * std::cos(r), CentreY + d * std::sin(r), 0};
}

void MapVlmView::ClipRect(const Canvas& canvas, int& MinX, int& MinY, int& MaxX, int& MaxY) const {
    if (canvas.mapMode() == Gdi::MM_HIMETRIC) {
        // Only MM_HIMETRIC gets the five-pixel margin, and there y is negative below the top edge.
        // At 800 pixels and 26.46 units per pixel, x runs from -132 to 21300.
        MinX = roundInt(-5 * UnitsPerPixelX);
        MaxX = roundInt((PixelWidth + 5) * UnitsPerPixelX);
        MinY = roundInt((-PixelHeight - 5) * UnitsPerPixelY);
        MaxY = roundInt(5 * UnitsPerPixelY);
    } else {
        MinX = 0, MinY = 0, MaxX = PixelWidth, MaxY = PixelHeight;
    }
}

QPolygon MapVlmView::ClipPolygon(const QPolygon& pts, double MinX, double MinY, double MaxX,
                                 double MaxY) const {
    using namespace MapFunctions;
    const QPointF TL(MinX, MaxY), TR(MaxX, MaxY), BR(MaxX, MinY), BL(MinX, MinY);
    QPolygon out;
    auto add = [&out](const QPointF& p) { out << QPoint(roundInt(p.x()), roundInt(p.y())); };
    auto in = [](int v, std::initializer_list<int> set) {
        for (int s : set)
            if (v == s)
                return true;
        return false;
    };
    // Only edges between neighbouring points are walked, so the caller must repeat the first point
    // at the end to close the ring.
    for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
        const QPointF P = pts[i], Q = pts[i + 1];
        // The corner rules below read the codes as rows from the top: 1, 2, 3, then 4 and 6 at the
        // sides, then 7, 8, 9. So 1, 3, 7 and 9 are the corner regions.
        const int a = RegionCode(MinX, MinY, MaxX, MaxY, P.x(), P.y());
        const int b = RegionCode(MinX, MinY, MaxX, MaxY, Q.x(), Q.y());
        TClipResult c;
        ClipSegment(c, MinX, MinY, MaxX, MaxY, P.x(), P.y(), Q.x(), Q.y());
        const bool k2 = c.Count == 2;
        // Corners are added where an edge passes round the rectangle, so the fill follows its
        // border. In a rectangle 0 to 10, the edge (-2, 8) to (12, 30) goes from region 4 to 3 and
        // misses it: TL is added here, TR by the closing rules. An edge staying in one region adds
        // none.
        if (a != b) {
            if (a == 1 || (!k2 && ((a == 4 && b == 3) || (a == 2 && b == 7))))
                add(TL);
            if (a == 3 || (!k2 && ((a == 6 && b == 1) || (a == 2 && b == 9))))
                add(TR);
            if (a == 9 || (!k2 && ((a == 8 && b == 3) || (a == 6 && b == 7))))
                add(BR);
            if (a == 7 || (!k2 && ((a == 4 && b == 9) || (a == 8 && b == 1))))
                add(BL);
        }
        if (c.Visible) {
            QPointF e1(c.X1, c.Y1), e2(c.X2, c.Y2);
            if (k2) {
                // With two crossings the ends are put in the edge's direction, the one nearer Q
                // last; reversed ends would make the outline double back.
                const double d1 = std::hypot(e1.x() - Q.x(), e1.y() - Q.y());
                const double d2 = std::hypot(e2.x() - Q.x(), e2.y() - Q.y());
                if (d2 > d1)
                    std::swap(e1, e2);
            }
            add(e1);
            // An edge between opposite corner regions that misses the rectangle may pass on either
            // side, which the two codes cannot tell. Where it crosses the other diagonal decides:
            // (-2, 30) to (30, -2) meets the rising diagonal of a 0 to 10 rectangle at (14, 14),
            // region 3, so TR is added.
            add(e2);
        } else if ((a == 1 && b == 9) || (a == 9 && b == 1) || (a == 3 && b == 7) || (a == 7 && b == 3)) {
            const bool rising = (a == 1 || a == 9);
            const QPointF s1 = rising ? BL : TL, s2 = rising ? TR : BR;
            TCrossResult r;
            IntersectLines(3, r, P.x(), P.y(), Q.x(), Q.y(), s1.x(), s1.y(), s2.x(), s2.y());
            if (r.Status == 1) {
                const int region = RegionCode(MinX, MinY, MaxX, MaxY, r.X, r.Y);
                if (rising && region == 3)
                    add(TR);
                else if (rising && region == 7)
                    add(BL);
                else if (!rising && region == 1)
                    add(TL);
                else if (!rising && region == 9)
                    add(BR);
            }
        }
        // These rules run after the visible part to keep the points in order. Between neighbouring
        // sides, such as 4 to 2, only this block adds the shared corner, so it appears once for
        // that edge.
        if (a != b) {
            if (b == 1 || (!k2 && ((b == 2 && in(a, {4, 7})) || (b == 4 && in(a, {2, 3})))))
                add(TL);
            if (b == 3 || (!k2 && ((b == 6 && in(a, {1, 2})) || (b == 2 && in(a, {6, 9})))))
                add(TR);
            if (b == 9 || (!k2 && ((b == 8 && in(a, {3, 6})) || (b == 6 && in(a, {7, 8})))))
                add(BR);
            if (b == 7 || (!k2 && ((b == 4 && in(a, {8, 9})) || (b == 8 && in(a, {1, 4})))))
                add(BL);
        }
    }
    return out;
}

void MapVlmView::DrawPolygonClipped(Canvas& canvas, const QPolygon& points, int Kind, int Width) const {
    // The fill is drawn without an outline, which is a separate pass at the end. The pen style is
    // still PS_NULL when the method returns.
    canvas.pen.style = Gdi::PS_NULL;
    if (canvas.brush.style != Gdi::BS_CLEAR) {
        // Far outside the view the raster engine's coordinates overflow:
        // the clipped polygon is always drawn.
        int minX = 0, minY = 0, maxX = 0, maxY = 0;
        ClipRect(canvas, minX, minY, maxX, maxY);
        const QRect box = points.boundingRect();
        // Wholly inside the view the ring is its own clipped ring; wholly
        // beside it there is nothing to fill.
        if (box.left() >= minX && box.right() <= maxX && box.top() >= minY && box.bottom() <= maxY) {
            canvas.polygon(points);
            if (Kind != 5)
                DrawPolylineClipped(canvas, points, Kind, Width);
            return;
        }
        if (box.right() < minX || box.left() > maxX || box.bottom() < minY || box.top() > maxY) {
            if (Kind != 5)
                DrawPolylineClipped(canvas, points, Kind, Width);
            return;
        }
        QPolygon ring = points;
        // ClipPolygon does not add the closing edge itself; first() also needs a ring that is not
        // empty.
        if (!ring.isEmpty() && ring.first() != ring.last())
            ring << ring.first();
        // The rectangle lies an irrational distance (sqrt 2 units) further
        // out, so that no vertex (whole units) falls on a side and no edge
        // runs through a corner, where the corner rules cannot tell on which
        // side a ring runs; its rounded corners stay outside the view.
        const double m = std::numbers::sqrt2;
        // For a view of 0 to 800 the sides lie at about -1.41 and 801.41, and corners round to -1
        // and 801.
        const QPolygon clipped = ClipPolygon(ring, minX - m, minY - m, maxX + m, maxY + m);
        if (clipped.size() >= 3)
            canvas.polygon(clipped);
    }
    // The outline follows the original points, not the clipped ring, whose added corners would
    // show up as lines along the view's border.
    if (Kind != 5)
        DrawPolylineClipped(canvas, points, Kind, Width);
}

void MapVlmView::DrawPolylineClipped(Canvas& canvas, const QPolygon& points, int Kind, int Width) const {
    const CanvasPen savedPen = canvas.pen;
    const int savedBrushStyle = canvas.brush.style;
    switch (Kind) {
    case 0:
        canvas.pen.style = Gdi::PS_NULL;
        break;
    case 1:
    case 34:
        canvas.pen.style = Gdi::PS_SOLID;
        break;
    case 5:
    case 2:
    case 16:
    case 18:
        // GDI's ordinary pens draw these patterns only at a width of one. For a larger Width, as
        // for a Kind not listed, the pen keeps the style it came with.
        if (Width < 2)
            canvas.pen.style = Kind == 5    ? Gdi::PS_DASH
                               : Kind == 2  ? Gdi::PS_DOT
                               : Kind == 16 ? Gdi::PS_DASHDOT
                                            : Gdi::PS_DASHDOTDOT;
        break;
    default:
        break;
    }
    if (canvas.pen.style != Gdi::PS_NULL) {
        int minX = 0, minY = 0, maxX = 0, maxY = 0;
        ClipRect(canvas, minX, minY, maxX, maxY);
        const QRect box = points.boundingRect();
        if (box.left() >= minX && box.right() <= maxX && box.top() >= minY && box.bottom() <= maxY) {
            // Wholly inside the view every segment is its own visible part
            // and they meet: one line.
            canvas.polyline(points);
        } else {
            // Visible segments that meet are drawn as one line.
            QPolygon run;
            auto flush = [&canvas, &run]() {
                if (run.size() >= 2)
                    canvas.polyline(run);
                run.clear();
            };
            for (qsizetype i = 0; i + 1 < points.size(); ++i) {
                MapFunctions::TClipResult c;
                MapFunctions::ClipSegment(c, minX, minY, maxX, maxY, points[i].x(), points[i].y(),
                                          points[i + 1].x(), points[i + 1].y());
                if (!c.Visible)
                    continue;
                const QPoint a(roundInt(c.X1), roundInt(c.Y1)), b(roundInt(c.X2), roundInt(c.Y2));
                // A segment that starts where the run ends extends it, which keeps a dash pattern
                // going across the vertex. Any gap left by clipping draws the run so far and
                // starts a new one.
                if (run.isEmpty() || run.last() != a) {
                    flush();
                    run << a;
                }
                run << b;
            }
            flush();
        }
    }
    canvas.brush.style = savedBrushStyle;
    canvas.pen = savedPen;
}

void MapVlmView::DrawVertexMarks(Canvas& canvas, const QPolygon& points) const {
    // The bounds are the bare view, without ClipRect's margin: in MM_HIMETRIC y runs from minY up
    // to 0, otherwise from 0 down the pixels.
    const bool himetric = canvas.mapMode() == Gdi::MM_HIMETRIC;
    const int maxX = himetric ? roundInt(PixelWidth * UnitsPerPixelX) : PixelWidth;
    const int minY = himetric ? roundInt(-PixelHeight * UnitsPerPixelY) : 0;
    const int maxY = himetric ? 0 : PixelHeight;
    // Brush and pen are not restored, so the caller gets the canvas back with these settings.
    canvas.brush.color = QColor(0, 0, 255);
    canvas.brush.style = Gdi::BS_SOLID;
    canvas.pen.style = Gdi::PS_SOLID;
    // The squares are 80 canvas units wide, which is 0.8 mm in MM_HIMETRIC.
    for (const QPoint& p : points)
        if (p.x() >= 0 && p.x() <= maxX && p.y() >= minY && p.y() <= maxY)
            canvas.rectangle(p.x() - 40, p.y() - 40, p.x() + 40, p.y() + 40);
}

void MapVlmView::DrawCentredLabel(Canvas& canvas, int X, int Y, int Denominator,
                                  const MapTypes::TMapFont& Font, const QString& Text) const {
    if (Text.isEmpty())
        return;
    // The point is converted while the caller's mapping mode is still set, since the conversion
    // depends on it. labelSize may throw, so it also runs before anything on the canvas changes.
    const QPoint at = canvas.logicalToDevice(QPoint(X, Y));
    const int size = labelSize(Font, Denominator);
    const int savedMode = canvas.mapMode();
    const CanvasFont savedFont = canvas.font;
    const int savedAlign = canvas.textAlign();
    canvas.setMapMode(Gdi::MM_TEXT);
    if (size > 0) {
        canvas.setGraphicsMode(Gdi::GM_ADVANCED);
        canvas.font.charset = Gdi::DEFAULT_CHARSET;
        canvas.font.name = Font.FontName;
        canvas.setFontSize(size);
        canvas.font.color = Gdi::colorFromRef(Font.TextColor);
        // The background follows the brush.
        canvas.setBkMode(canvas.brush.style == Gdi::BS_CLEAR ? Gdi::TRANSPARENT : Gdi::OPAQUE);
        canvas.setBkColor(canvas.brush.color);
        // The corner is placed by hand: whatever alignment a label left.
        canvas.setTextAlign(Gdi::TA_LEFT | Gdi::TA_TOP);
        // The extent depends on the font, so it is measured once the font is set. At x 100 a width
        // of 45 starts the text at 77.5, rounded to 78.
        const QSize extent = canvas.textExtent(Text);
        canvas.textOut(roundInt(at.x() - extent.width() / 2.0), roundInt(at.y() - extent.height() / 2.0),
                       Text);
        canvas.setTextAlign(savedAlign);
    }
    canvas.font.name = savedFont.name;
    canvas.font.charset = savedFont.charset;
    canvas.font.height = savedFont.height;
    canvas.font.color = savedFont.color;
    canvas.setMapMode(savedMode);
}

void MapVlmView::DrawLabelText(Canvas& canvas, int X, int Y, int Denominator, const MapTypes::TMapFont& Font,
                               const QString& Text) const {
    if (Text.isEmpty())
        return;
    QPoint at = canvas.logicalToDevice(QPoint(X, Y));
    const int savedMode = canvas.mapMode();
    // Any other Align value leaves the alignment already on the canvas.
    if (Font.Align == 0 || Font.Align == 1)
        canvas.setTextAlign(Gdi::TA_CENTER | Gdi::TA_TOP);
    else if (Font.Align == 2)
        canvas.setTextAlign(Gdi::TA_LEFT | Gdi::TA_BASELINE);
    canvas.setMapMode(Gdi::MM_TEXT);
    // Without a denominator the view's own scale supplies it: Scale 20 gives 5000. With Scale 0 it
    // stays 0, and labelSize throws if TextScale is above 0.
    const long double denominator =
        Denominator != 0 ? Denominator : (long double)VlmFunctions::RoundHalfEven(ScaleToDenominator(Scale));
    int size = 0;
    // The mapping mode has already been switched, so it must be put back before the error goes on.
    try {
        size = labelSize(Font, denominator);
    } catch (...) {
        canvas.setMapMode(savedMode);
        throw;
    }
    if (size > 0) {
        canvas.font.color = Gdi::colorFromRef(Font.TextColor);
        canvas.setGraphicsMode(Gdi::GM_ADVANCED);
        // Taken after the colour is set, so the restore below brings back the old face but keeps
        // the label's colour.
        const CanvasFont savedFont = canvas.font;
        CanvasFont f;
        f.name = Font.FontName;
        // A negative height asks GDI for the character height without internal leading, here in
        // pixels: 12 points at 96 dpi give -16.
        f.height = -int(std::lround(double(size) * canvas.dpiY() / 72.0));
        // GDI counts tenths of a degree counter-clockwise; the minus makes a positive TextRotate
        // turn clockwise, so 45 becomes -450.
        f.escapement = f.orientation = -roundInt(Font.TextRotate * 10);
        f.weight = (Font.TextStyle & MapTypes::TextBold) ? Gdi::FW_BOLD : Gdi::FW_NORMAL;
        f.italic = Font.TextStyle & MapTypes::TextItalic;
        f.underline = Font.TextStyle & MapTypes::TextUnderline;
        f.strikeOut = Font.TextStyle & MapTypes::TextStrikeOut;
        f.charset = Gdi::RUSSIAN_CHARSET;
        f.color = canvas.font.color;
        canvas.font = f;
        // The canvas aligns by the top edge here, so centring lifts the point by half the text
        // height, measured with the new font.
        if (Font.Align == 1)
            at.ry() -= roundInt(canvas.textExtent(Text).height() / 2.0);
        canvas.textOut(at.x(), at.y(), Text);
        canvas.font = savedFont;
    }
    canvas.setMapMode(savedMode);
}
