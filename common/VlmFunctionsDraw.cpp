/*
 * Draws arrowheads, vertex marks, styled text and recorded symbols on a Canvas, and works out
 * fonts and sizes for the text. DrawVertexCorners builds on DrawLineArrows and DrawVertexMarks;
 * text sizes come from EffectiveTextSize; SymbolPicture records a symbol through
 * RecordSymbolPicture and then hands out the kept picture. The canvas carries pen, brush, font and
 * modes from call to call. Some routines put back only part of what they change, so check what
 * callers depend on before altering that.
 */
#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "platform/VlmError.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VlmFunctions {
namespace {
constexpr long double DegToRad = std::numbers::pi_v<long double> / 180.0L;

int rnd(long double v) {
    return int(RoundHalfEven(v));
}

// The point at distance L from E at angle c degrees (canvas x towards y).
QPoint arm(const QPoint& e, long double c, long double L) {
    return QPoint(rnd(e.x() + L * std::cos(c * DegToRad)), rnd(e.y() + L * std::sin(c * DegToRad)));
}

// Direction from a to b in degrees from the canvas's +x axis towards +y.
double direction(const QPoint& a, const QPoint& b) {
    return DirectionAngle(a.x(), a.y(), b.x(), b.y());
}

// b points from the end e into the line, so arms at b plus and minus the spread open back along
// it. A kind outside 1 to 9 leaves the canvas alone. Otherwise the pen style stays solid
// afterwards and, for a filled kind, the brush stays changed; restoring them is up to the caller.
void drawEnd(Canvas& c, const QPoint& e, double b, double scale, int penWidth, int kind) {
    if (kind <= 0 || kind > 9)
        return;
    const long double unit = (long double)scale * penWidth;
    struct Shape {
        double spread;
        double k;
        bool filled;
    };
    static const Shape shapes[10] = {{0, 0, false},  {20, 5, true},  {20, 5, false}, {30, 5, true},
                                     {30, 5, false}, {45, 4, true},  {45, 4, false}, {45, 4, false},
                                     {90, 3, false}, {135, 4, false}};
    // The spread is the half-angle in degrees and k the arm length in units of scale times pen
    // width. Kind 1 with scale 2 and pen width 3 has arms 5 * 6 = 30 long at 20 degrees to each
    // side. Kind 8 at 90 degrees is a crossbar, and the arms of kind 9 point away from the line.
    const Shape& s = shapes[kind];
    c.pen.style = Gdi::PS_SOLID;
    const QPoint a1 = arm(e, b + s.spread, s.k * unit);
    const QPoint a2 = arm(e, b - s.spread, s.k * unit);
    if (s.filled) {
        c.brush = CanvasBrush{c.pen.color, Gdi::BS_SOLID};
        c.polygon(QPolygon({e, a1, a2, e}));
    } else {
        c.polyline(QPolygon({a1, e, a2}));
    }
    // The extra head sits 3 units up the line with arms of 2.5 units: for a unit of 6 its tip is
    // 18 from e and its arms are 15 long.
    if (kind == 7) {
        // A second head whose tip lies on the line.
        const long double tx = e.x() + 3 * unit * std::cos(b * DegToRad);
        const long double ty = e.y() + 3 * unit * std::sin(b * DegToRad);
        auto tipArm = [&](double c2) {
            return QPoint(rnd(tx + 2.5L * unit * std::cos(c2 * DegToRad)),
                          rnd(ty + 2.5L * unit * std::sin(c2 * DegToRad)));
        };
        c.polyline(QPolygon({tipArm(b + 45), QPoint(rnd(tx), rnd(ty)), tipArm(b - 45)}));
    }
}
} // namespace

void DrawLineArrows(Canvas& Canvas, const QPolygon& Points, double Scale, int PenWidth, int FirstKind,
                    int LastKind) {
    if (Points.isEmpty())
        return;
    const int n = int(Points.size());
    // Both directions run from the end towards its neighbour. A single point has none, so its two
    // heads share one place and face opposite ways, at 0 and 180 degrees.
    const double first = n > 1 ? direction(Points[0], Points[1]) : 0.0;
    const double last = n > 1 ? direction(Points[n - 1], Points[n - 2]) : 180.0;
    drawEnd(Canvas, Points[0], first, Scale, PenWidth, FirstKind);
    drawEnd(Canvas, Points[n - 1], last, Scale, PenWidth, LastKind);
}

void DrawVertexMarks(Canvas& Canvas, const QPolygon& Points, double Scale, int Kind, int SkipFirst,
                     int SkipLast) {
    // Set before the pen is saved and not put back below: the pen width is 1 on return, even when
    // no vertex gets a mark.
    Canvas.pen.width = 1;
    const CanvasPen savedPen = Canvas.pen;
    const CanvasBrush savedBrush = Canvas.brush;
    const int n = int(Points.size());
    // The skip flags drop the end vertices: 5 points with both set give indexes 1 to 3. For an
    // empty polygon the range is empty too, which ends the routine before any point is read.
    const int from = SkipFirst > 0 ? 1 : 0;
    const int to = SkipLast > 0 ? n - 2 : n - 1;
    if (from > to)
        return;
    // Half the size of a mark: Scale 1.5 gives 3, so a circle spans 6 units.
    const int g = rnd(2.0L * Scale);
    const bool filled = Kind == 0 || Kind == 3 || Kind == 6 || Kind == 7;
    const bool hollow = Kind == 1 || Kind == 2 || Kind == 4 || Kind == 5;
    // The filled marks take the pen's colour as it was on entry.
    if (filled) {
        Canvas.brush = CanvasBrush{savedPen.color, Gdi::BS_SOLID};
        Canvas.pen.style = Gdi::PS_SOLID;
        Canvas.pen.color = Qt::white;
    } else if (hollow) {
        Canvas.pen.style = Gdi::PS_SOLID;
        Canvas.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
    }
    for (int i = from; i <= to; ++i) {
        const int x = Points[i].x();
        const int y = Points[i].y();
        switch (Kind) {
        case 1:
        case 2:
            Canvas.ellipse(x - g, y - g, x + g, y + g);
            if (Kind == 2)
                Canvas.ellipse(x - 1, y - 1, x + 1, y + 1);
            break;
        case 3:
        case 4:
        case 5:
            Canvas.rectangle(x - g, y - g, x + g, y + g);
            if (Kind == 5)
                Canvas.ellipse(x - 1, y - 1, x + 1, y + 1);
            break;
        case 6: {
            const int w = rnd(3.0L * Scale);
            Canvas.rectangle(x - w, y - g, x + w, y + g);
            break;
        }
        case 7: {
            // The bar of kind 7 follows the segment leaving the vertex, or the one arriving at the
            // last vertex; a lone point counts as direction 0.
            double s = 0;
            if (n > 1)
                s = i < n - 1 ? direction(Points[i], Points[i + 1]) : direction(Points[i - 1], Points[i]);
            const long double r = s * DegToRad;
            // The bar reaches 4 * Scale to each side of the line and is 2 * g thick: with Scale 1
            // on a horizontal line it covers y - 4 to y + 4 and x - 2 to x + 2.
            const long double across = 4.0L * Scale;
            const long double ax = x + across * std::cos(r + std::numbers::pi_v<long double> / 2);
            const long double ay = y + across * std::sin(r + std::numbers::pi_v<long double> / 2);
            const long double bx = x + across * std::cos(r - std::numbers::pi_v<long double> / 2);
            const long double by = y + across * std::sin(r - std::numbers::pi_v<long double> / 2);
            const long double ux = g * std::cos(r);
            const long double uy = g * std::sin(r);
            // The corners go round the rectangle in order; swapping two neighbours would make the
            // outline cross itself.
            Canvas.polygon(
                QPolygon({QPoint(rnd(ax + ux), rnd(ay + uy)), QPoint(rnd(ax - ux), rnd(ay - uy)),
                          QPoint(rnd(bx - ux), rnd(by - uy)), QPoint(rnd(bx + ux), rnd(by + uy))}));
            break;
        }
        default: // 0 and unknown kinds: a circle (unknown kinds in the current pen and brush)
            Canvas.ellipse(x - g, y - g, x + g, y + g);
            break;
        }
    }
    Canvas.pen.style = savedPen.style;
    Canvas.pen.color = savedPen.color;
    Canvas.brush = savedBrush;
}

void DrawVertexCorners(Canvas& Canvas, const QPolygon& Points, int PenWidth, int MarkKind, int FirstKind,
                       int LastKind, int ScaleDenominator, double Scale) {
    const int n = int(Points.size());
    // Corners exist only at inner vertices, so fewer than three points draw nothing, marks
    // included.
    if (n < 3)
        return;
    const CanvasPen savedPen = Canvas.pen;
    const CanvasBrush savedBrush = Canvas.brush;
    // The length handed to PointFromLine for both legs: 25 at a denominator of 1000, 19 from 1001
    // on.
    const double h = ScaleDenominator > 1000 ? 19 : 25;
    for (int i = 1; i < n - 1; ++i) {
        const QPoint v = Points[i];
        TCalcPoint a;
        TCalcPoint b;
        PointFromLine(a, v.x(), v.y(), 0, Points[i - 1].x(), Points[i - 1].y(), 0, 0, h);
        PointFromLine(b, v.x(), v.y(), 0, Points[i + 1].x(), Points[i + 1].y(), 0, 0, h);
        // The vertex is the middle point, so DrawLineArrows finds it as the neighbour of both leg
        // ends and aligns each head with its own leg.
        const QPolygon corner({QPoint(rnd(a.X), rnd(a.Y)), v, QPoint(rnd(b.X), rnd(b.Y))});
        // A head of kind 1 to 9 makes the pen solid, and the legs drawn after it use that style.
        DrawLineArrows(Canvas, corner, Scale, PenWidth, FirstKind, LastKind);
        Canvas.polyline(corner);
    }
    DrawVertexMarks(Canvas, Points, Scale, MarkKind, 1, 1);
    Canvas.pen.style = savedPen.style;
    Canvas.pen.color = savedPen.color;
    Canvas.brush = savedBrush;
}

TTextStyle MakeTextStyle(const QString& Name, int Size, int RefScale, double Angle, uint32_t Color,
                         uint32_t BackColor, quint8 Charset) {
    TTextStyle s;
    // Names are cut to 255 characters. The Style field is not set here and keeps its initial
    // value.
    s.FontName = Name.left(255);
    s.Size = Size;
    s.RefScale = RefScale;
    s.Angle = Angle;
    s.Color = Color;
    s.BackColor = BackColor;
    s.Charset = Charset;
    return s;
}

int EffectiveTextSize(const TTextStyle& Style, int Scale) {
    // A style without a reference scale keeps its size at every Scale, so a Scale of 0 is an error
    // only for styles that have one.
    if (Style.RefScale <= 0)
        return Style.Size;
    if (Scale == 0)
        throw VlmError(QStringLiteral("Деление с плавающей точкой на ноль"));
    // Multiplied in 64 bits, since the product of two int values may not fit int. Size 10 with
    // RefScale 1000 at Scale 2000 gives 5.
    const long long product = (long long)Style.Size * Style.RefScale;
    return int(RoundHalfEven((long double)product / Scale));
}

CanvasFont StyledTextFont(const Canvas& Canvas, const TTextStyle& Style, int Scale, bool Measuring) {
    CanvasFont f;
    const int size = EffectiveTextSize(Style, Scale);
    const long long dpi = std::llround(Canvas.dpiY());
    // MulDiv: rounded half away from zero.
    const long long n = (long long)size * dpi;
    // Adding half of 72 before dividing does the rounding: 10 points at 96 dpi is 960, and 996 /
    // 72 gives 13. The sign is then flipped because GDI reads a negative height as character
    // height, not cell height.
    const long long q = (std::llabs(n) + 36) / 72;
    f.height = int(n < 0 ? q : -q);
    // Tenths of a degree with the sign turned: an Angle of 30 becomes -300.
    f.escapement = -rnd((long double)Style.Angle * 10);
    f.orientation = f.escapement;
    f.weight = Gdi::FW_NORMAL;
    f.italic = Style.Style == 1;
    f.underline = Style.Style == 2;
    f.strikeOut = Style.Style == 3;
    f.charset = Measuring ? Gdi::RUSSIAN_CHARSET : Style.Charset;
    f.name = Style.FontName;
    // The colour comes from the canvas font, not from the style, so a caller that draws has to set
    // it there first.
    f.color = Canvas.font.color;
    return f;
}

void MeasureStyledText(Canvas& Canvas, int Scale, const TTextStyle& Style, const QString& Text,
                       QSize& Extent) {
    Extent = QSize(0, 0);
    if (Text.isEmpty() || EffectiveTextSize(Style, Scale) <= 0)
        return;
    // The font comes back after measuring, but the graphics mode stays GM_ADVANCED.
    Canvas.setGraphicsMode(Gdi::GM_ADVANCED);
    const CanvasFont saved = Canvas.font;
    Canvas.font = StyledTextFont(Canvas, Style, Scale, true);
    Extent = Canvas.textExtent(Text);
    Canvas.font = saved;
}

namespace {
void setTextBackground(Canvas& c, const TTextStyle& s) {
    // BackColor 0 stands for no background, so black cannot be chosen as one. The background mode
    // stays set after the text is drawn.
    if (s.BackColor != 0) {
        c.brush = CanvasBrush{Gdi::colorFromRef(s.BackColor), Gdi::BS_SOLID};
        c.setBkColor(c.brush.color);
        c.setBkMode(Gdi::OPAQUE);
    } else {
        c.setBkMode(Gdi::TRANSPARENT);
    }
}
} // namespace

void DrawStyledText(Canvas& Canvas, int X, int Y, int Scale, const TTextStyle& Style, const QString& Text) {
    if (Text.isEmpty() || EffectiveTextSize(Style, Scale) <= 0)
        return;
    // Set before the font is saved, so colour and charset stay on the canvas afterwards, while
    // name, height and angle come back.
    Canvas.font.color = Gdi::colorFromRef(Style.Color);
    Canvas.font.charset = Style.Charset;
    setTextBackground(Canvas, Style);
    Canvas.setGraphicsMode(Gdi::GM_ADVANCED);
    const CanvasFont saved = Canvas.font;
    Canvas.font = StyledTextFont(Canvas, Style, Scale, false);
    Canvas.textOut(X, Y, Text);
    Canvas.font = saved;
}

void DrawCenteredText(Canvas& Canvas, int X, int Y, int Scale, const TTextStyle& Style, const QString& Text) {
    if (Text.isEmpty())
        return;
    const CanvasFont savedFont = Canvas.font;
    const CanvasBrush savedBrush = Canvas.brush;
    // Computed before anything changes, so the error for a Scale of 0 leaves the canvas as it was.
    const int size = EffectiveTextSize(Style, Scale);
    if (size > 0) {
        Canvas.setGraphicsMode(Gdi::GM_ADVANCED);
        setTextBackground(Canvas, Style);
        Canvas.font.charset = Style.Charset;
        Canvas.font.name = Style.FontName;
        Canvas.setFontSize(size);
        Canvas.font.color = Gdi::colorFromRef(Style.Color);
        // Measured with the font that draws the text: an extent of 40 by 12 centred on (100, 50)
        // puts it at (80, 44). The style's Angle is not applied here.
        const QSize ext = Canvas.textExtent(Text);
        Canvas.textOut(rnd(X - ext.width() / 2.0L), rnd(Y - ext.height() / 2.0L), Text);
    }
    // Only the values this routine sets come back.
    Canvas.font.name = savedFont.name;
    Canvas.font.charset = savedFont.charset;
    Canvas.font.height = savedFont.height;
    Canvas.font.color = savedFont.color;
    Canvas.brush = savedBrush;
}

void TextOutDevice(Canvas& Canvas, const QPoint& P, const QString& Text, double KX, double KY) {
    // P must be converted while the caller's transform and map mode still hold. KX and KY then
    // shift the text by parts of its extent in device pixels; -0.5 for both centres it on P.
    const QPoint d = Canvas.logicalToDevice(P);
    const QTransform world = Canvas.worldTransform();
    Canvas.resetWorldTransform();
    Canvas.setMapMode(Gdi::MM_TEXT);
    const QSize ext = Canvas.textExtent(Text);
    Canvas.textOut(d.x() + rnd((long double)ext.width() * KX), d.y() + rnd((long double)ext.height() * KY),
                   Text);
    // Goes to MM_HIMETRIC whatever mode was set on entry, so this routine suits callers that work
    // in that mode.
    Canvas.setMapMode(Gdi::MM_HIMETRIC);
    Canvas.setWorldTransform(world);
}

void SetRotationTransform(Canvas& DC, int W, int H, double Angle) {
    const double a = Angle * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // GDI takes a world transform only in this mode, so it is set first.
    DC.setGraphicsMode(Gdi::GM_ADVANCED);
    DC.setWorldTransform(QTransform(c, s, -s, c, W / 2.0 * (1 - c + s), H / 2.0 * (1 - c - s)));
}

// Kinds 1 and 2 take their two points as opposite corners and draw nothing with any other number
// of points. An unknown kind is skipped as well.
void DrawSymbolStroke(Canvas& c, const TVlmStroke& s, const QPolygon& pts) {
    switch (s.Kind) {
    case 0:
        c.polyline(pts);
        break;
    case 1:
        if (pts.size() == 2)
            c.ellipse(pts[0].x(), pts[0].y(), pts[1].x(), pts[1].y());
        break;
    case 2:
        if (pts.size() == 2)
            c.rectangle(pts[0].x(), pts[0].y(), pts[1].x(), pts[1].y());
        break;
    case 3:
        c.polygon(pts);
        break;
    default:
        break;
    }
}

std::shared_ptr<const VectorPicture> RecordSymbolPicture(const TVlmSymbol& Symbol) {
    auto pic = std::make_shared<VectorPicture>();
    pic->setSize(Symbol.Width, Symbol.Height);
    Canvas c(*pic);
    c.setMapMode(Gdi::MM_HIMETRIC);
    // Stroke points are relative to the symbol's centre. In MM_HIMETRIC y grows upwards, so the
    // picture lies below y = 0: for a symbol of 200 by 100, point (0, 0) goes to (100, -50).
    const int cx = rnd(Symbol.Width / 2.0L);
    const int cy = rnd(Symbol.Height / 2.0L);
    for (const TVlmStroke& s : Symbol.Strokes) {
        // The 10 units are added in 64 bits, so a width near the int limit cannot overflow before
        // the clamp.
        c.pen = CanvasPen{Gdi::colorFromRef(s.PenColor), s.PenStyle,
                          int(std::clamp<qint64>(qint64(s.PenWidth) + 10, 0, 1 << 30))};
        c.brush = CanvasBrush{Gdi::colorFromRef(s.BrushColor), s.BrushStyle};
        QPolygon pts;
        pts.reserve(s.Points.size());
        for (const QPoint& p : s.Points)
            pts.append(QPoint(cx + p.x(), p.y() - cy));
        DrawSymbolStroke(c, s, pts);
    }
    return pic;
}

std::shared_ptr<const VectorPicture> SymbolPicture(const TVlmSymbols& Symbols, int Index) {
    // An index outside the library gives a null pointer, which callers have to expect.
    if (Index < 0 || Index >= Symbols.Symbols.size())
        return nullptr;
    // Keyed by the library's shared symbol array: a copy is held, so the
    // array is never freed and reused while its pictures are kept.
    struct Entry {
        QVector<TVlmSymbol> symbols;
        std::vector<std::shared_ptr<const VectorPicture>> pictures;
    };
    // Shared by all calls and used without a lock, so calls must come from one thread.
    static std::vector<Entry> cache;
    Entry* entry = nullptr;
    // Equal data pointers mean the same shared array. Qt copies a shared array before changing it,
    // so a changed library arrives with a new address and gets its own entry.
    for (Entry& e : cache)
        if (e.symbols.constData() == Symbols.Symbols.constData() &&
            e.symbols.size() == Symbols.Symbols.size())
            entry = &e;
    if (!entry) {
        // Keeps four libraries and drops the one added first, however recently it was used.
        // Pictures already handed out live on through their shared pointers. The entry pointer is
        // taken afterwards, since erase and push_back can move the elements.
        if (cache.size() >= 4)
            cache.erase(cache.begin());
        cache.push_back(Entry{Symbols.Symbols, {}});
        entry = &cache.back();
        entry->pictures.resize(size_t(Symbols.Symbols.size()));
    }
    auto& pic = entry->pictures[size_t(Index)];
    // Recorded on first request, so symbols that are never drawn cost only an empty pointer.
    if (!pic)
        pic = RecordSymbolPicture(Symbols.Symbols[Index]);
    return pic;
}
} // namespace VlmFunctions
