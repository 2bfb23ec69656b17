/*
 * Measures a label's turned box, fills polygons by code and draws patterned polylines on the
 * caller's canvas. A fill draws the polygon with a plain or hatched brush, then for library codes
 * places a symbol at the vertices or lets tile draw the strokes that fit inside. A styled line
 * turns its code into a table of lengths, scales them, cuts segments to the visible picture and
 * feeds them to one StyledWalk. The walk keeps its place in the pattern between segments, so they
 * must arrive in polyline order. Program state comes in through a DrawingContext.
 */
#include "geometry/DrawingPrimitives.h"

#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsPoints.h"
#include "common/VlmFunctionsText.h"
#include "geometry/SegmentTools.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace Geometry {
namespace {
using VlmFunctions::RoundHalfEven;
constexpr long double DegToRad = std::numbers::pi_v<long double> / 180.0L;

int rnd(long double v) {
    return int(RoundHalfEven(v));
}
// Cuts toward zero. An infinity or NaN becomes 0, because converting one to an integer is
// undefined in C++.
long long trunc64(long double v) {
    return std::isfinite(v) ? (long long)v : 0;
}

// Pen and brush as the caller had them, put back however the routine ends.
class PenBrushGuard {
public:
    // Copies pen and brush at construction, so it must be created before the routine changes
    // either. The mapping mode is not among the things it keeps.
    explicit PenBrushGuard(Canvas& c) : m_c(c), m_pen(c.pen), m_brush(c.brush) {}
    ~PenBrushGuard() {
        m_c.pen = m_pen;
        m_c.brush = m_brush;
    }
    PenBrushGuard(const PenBrushGuard&) = delete;
    PenBrushGuard& operator=(const PenBrushGuard&) = delete;

private:
    Canvas& m_c;
    CanvasPen m_pen;
    CanvasBrush m_brush;
};

// Alternate rule; a point on an edge counts as inside. Products in 128 bits:
// no coordinate overflows them.
bool insidePolygon(const QPolygon& poly, long long x, long long y) {
    using Wide = __int128;
    const int n = int(poly.size());
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is tested without the
    // polygon repeating its first point. An empty polygon skips the loop and contains nothing.
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const long long xi = poly[i].x(), yi = poly[i].y();
        const long long xj = poly[j].x(), yj = poly[j].y();
        // On the edge: collinear and within its box.
        if (Wide(xj - xi) * (y - yi) == Wide(yj - yi) * (x - xi) && x >= std::min(xi, xj) &&
            x <= std::max(xi, xj) && y >= std::min(yi, yj) && y <= std::max(yi, yj))
            return true;
        // One end strictly above y and the other not: a ray through a shared vertex is counted
        // once for a boundary passing through it, and horizontal edges are left out.
        if ((yi > y) != (yj > y)) {
            // x of the edge at height y, compared without division.
            const Wide lhs = Wide(x - xi) * (yj - yi);
            const Wide rhs = Wide(xj - xi) * (y - yi);
            // Multiplying by (yj - yi) turns the comparison round when that is negative, hence the
            // two forms. For j = (10, 10), i = (0, 0) and the point (3, 5), lhs is 30 and rhs 50,
            // so the edge passes to the right of the point and the state flips.
            if ((yj > yi) ? lhs < rhs : lhs > rhs)
                inside = !inside;
        }
    }
    return inside;
}

// Lays the symbol out in columns from the box's left edge and rows down from its top, and draws a
// stroke only where its whole box is inside the polygon. Strokes are never cut at the border, only
// kept or dropped, so a tile on the edge may show part of its symbol.
void tile(const QPolygon& Points, const TVlmSymbol& sym, Canvas& c, double ScaleX, double ScaleY,
          const DrawingContext& ctx) {
    const long long W = sym.Width;
    const long long H = sym.Height;
    if (W <= 0 || H <= 0)
        return;
    const QRect box = Points.boundingRect();
    const long double minX = box.left(), maxX = box.right(), minY = box.top(), maxY = box.bottom();
    long long c0 = 0, r0 = 0;
    // A box 1000 wide and a symbol 300 wide give 3 + 1 = 4 columns, which at ScaleX 1 start at
    // offsets 0, 300, 600 and 900.
    long long c1 = trunc64((maxX - minX) / W) + 1;
    long long r1 = trunc64((minY - maxY) / -H) + 1;
    if (!ctx.DrawsWhole()) {
        // Only the tiles that can fall into the visible picture.
        const DrawingEditorState& e = *ctx.Editor;
        // The visible picture starts at x = 0. With minX = -1000 and W = 300 the first three
        // columns are skipped and column 3 starts at -100. A box that begins inside the picture
        // gives a negative value, which max turns into 0.
        c0 = std::max(0LL, trunc64(-minX / W));
        r0 = std::max(0LL, trunc64(maxY / H));
        c1 = std::min(trunc64((e.ImageWidth * (long double)e.AspectX - minX) / W) + 1, c1);
        // Rows below the polygon's box hold nothing of it.
        r1 = std::min(trunc64((-e.ImageHeight * (long double)e.AspectY - maxY) / -H) + 1, r1);
    }
    // In this mode y grows upward, so maxY is the top of the box and the rows step down from it.
    c.setMapMode(Gdi::MM_HIMETRIC);
    const long long halfW = RoundHalfEven(W / 2.0L);
    const long long halfH = RoundHalfEven(H / 2.0L);
    for (long long col = c0; col < c1; ++col) {
        for (long long row = r0; row < r1; ++row) {
            // (tx, ty) is where the middle of the symbol lands: the box test below subtracts halfW
            // and halfH, and the stroke's points are added to it directly.
            const long long tx = RoundHalfEven(ScaleX * (long double)col * W + minX);
            const long long ty = RoundHalfEven(maxY - ScaleY * (long double)row * H);
            for (const TVlmStroke& s : sym.Strokes) {
                // The stroke's box, measured from the picture's top-left
                // corner, around the stroke where it is drawn.
                const std::array<std::pair<long long, long long>, 4> corners = {
                    std::pair<long long, long long>{s.Left, s.Top},
                    {s.Left, s.Bottom - 1LL},
                    {s.Right - 1LL, s.Top},
                    {s.Right - 1LL, s.Bottom - 1LL}};
                bool inside = true;
                for (const auto& [bx, by] : corners) {
                    const long long px = RoundHalfEven(tx + ScaleX * (long double)(bx - halfW));
                    const long long py = RoundHalfEven(ty + ScaleY * (long double)(halfH - by));
                    if (!insidePolygon(Points, px, py)) {
                        inside = false;
                        break;
                    }
                }
                if (!inside)
                    continue;
                // The sum is done in 64 bits, so a pen width near the int limit cannot overflow
                // before the clamp.
                c.pen = CanvasPen{Gdi::colorFromRef(s.PenColor), s.PenStyle,
                                  int(std::clamp<qint64>(qint64(s.PenWidth) + 10, 0, 1 << 30))};
                c.brush = CanvasBrush{Gdi::colorFromRef(s.BrushColor), s.BrushStyle};
                QPolygon pts;
                pts.reserve(s.Points.size());
                for (const QPoint& p : s.Points)
                    pts.append(QPoint(rnd(ScaleX * p.x() + tx), rnd(ScaleY * p.y() + ty)));
                VlmFunctions::DrawSymbolStroke(c, s, pts);
            }
        }
    }
}

// Reads the factor with either a comma or a point as decimal mark, so "1,5" and "1.5" both give
// 1.5. The result is used as a divisor, which is why 0 is refused here. Negative factors pass.
double scaleFactor(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double f = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(f))
        throw VlmError(QStringLiteral("%1 не является правильным числом").arg(quotedText(text)));
    if (f == 0)
        throw VlmError(QStringLiteral("Деление с плавающей точкой на ноль"));
    return f;
}

// One line style: element lengths, the mark sizes and how the pen and the
// lengths are set.
struct LineStyle {
    // Elements take turns with the pen down and up, starting down. A zero length flips the pen on
    // the spot, so {7, 0, 7, 0} is an unbroken line with a place for a mark after each 7.
    std::vector<long long> D;
    // Runs parallel to D: M[k] is the size of the mark set at the end of element k, and 0 means no
    // mark. It stays empty for styles made of dashes only.
    std::vector<long long> M;
    bool plainLengths = false; // not multiplied by 16.66
};

// Fills in the table for a patterned code and returns false for the others, leaving `s` as it was.
// The entries are unscaled; DrawStyledLine multiplies them before the walk starts.
bool lineStyle(int code, LineStyle& s) {
    switch (code) {
    case 2:
        s.D = {1, 2};
        break;
    case 3:
        s.D = {3, 3};
        break;
    case 4:
        s.D = {6, 3};
        break;
    case 5:
        s.D = {9, 3};
        break;
    case 6:
        s.D = {15, 5};
        break;
    case 7:
        s.D = {30, 10};
        break;
    case 8:
        s.D = {15, 150}, s.plainLengths = true;
        break;
    case 9:
        s.D = {50, 150}, s.plainLengths = true;
        break;
    case 10:
        s.D = {5, 9};
        break;
    case 11:
        s.D = {9, 9};
        break;
    case 12:
        s.D = {15, 15};
        break;
    case 13:
        s.D = {10, 5, 1, 5};
        break;
    case 14:
        s.D = {10, 5, 1, 5, 1, 5};
        break;
    case 15:
        s.D = {10, 5, 1, 5, 5, 5, 1, 5};
        break;
    case 16:
        s.D = {15, 5, 1, 5};
        break;
    case 17:
        s.D = {20, 5, 1, 5};
        break;
    case 18:
        s.D = {20, 5, 1, 5, 1, 5};
        break;
    case 19:
        s.D = {20, 5, 1, 5, 1, 5, 1, 5};
        break;
    case 20:
        s.D = {20, 5, 3, 5};
        break;
    case 21:
        s.D = {20, 5, 3, 5, 3, 5};
        break;
    case 22:
        s.D = {20, 5, 3, 5, 3, 5, 3, 5};
        break;
    case 23:
        s.D = {7, 0, 7, 0}, s.M = {0, 5, 0, 10};
        break;
    case 24:
        s.D = {0, 300, 0, 300}, s.M = {0, 40, 0, 40}, s.plainLengths = true;
        break;
    case 25:
        s.D = {0, 250, 0, 250}, s.M = {0, 40, 0, 30}, s.plainLengths = true;
        break;
    case 26:
        s.D = {18, 0, 18, 0}, s.M = {0, 4, 0, 4};
        break;
    case 27:
        s.D = {12, 0, 4, 0}, s.M = {0, 4, 0, 4};
        break;
    case 28:
        s.D = {25, 0, 25, 0}, s.M = {0, 3, 0, 3};
        break;
    case 29:
        s.D = {25, 0, 25, 0}, s.M = {0, 3, 0, 3};
        break;
    case 30:
        s.D = {25, 0, 25, 0}, s.M = {0, 4, 0, 4};
        break;
    case 31:
        s.D = {10, 10, 10, 10}, s.M = {0, 5, 0, 0};
        break;
    case 32:
        s.D = {20, 0, 20, 0}, s.M = {0, 6, 0, 6};
        break;
    default:
        return false;
    }
    return true;
}

// The pen width of a style, from the caller's pen width and `Width`.
int stylePenWidth(int code, int penWidth, int width) {
    // A pen width of 0 counts as 1 before the factor of ten. For code 23 a `Width` of 3 gives 20
    // whatever the pen was, while a `Width` of 1 with a pen of 4 gives 40.
    auto times10 = [](int w) { return w == 0 ? 10 : w * 10; };
    switch (code) {
    case 8:
    case 9:
        return 15;
    case 23:
    case 26:
    case 27:
    case 28:
        return times10(width > 2 ? 2 : penWidth);
    case 24:
    case 25:
        return width > 2 ? 20 : penWidth;
    case 29:
    case 30:
    case 31:
    case 32:
        return times10(width > 1 ? 1 : penWidth);
    default:
        return times10(penWidth);
    }
}

// The walk of one styled polyline.
class StyledWalk {
public:
    // Keeps references to the canvas and the style, so both must outlive the walk.
    StyledWalk(Canvas& c, int code, int width, const LineStyle& style, bool wasText)
        : m_c(c), m_code(code), m_width(width), m_s(style), m_wasText(wasText) {}

    // Walks the pattern along S-T, the part of P-Q to be drawn, and stores where it stopped. With
    // D = {50, 50}, width 1 and a length of 120, it draws to 50, skips to 100 and draws on to 120.
    // The dash would end at 150, so 30 is carried over and the next segment begins by drawing its
    // first 30.
    void segment(const QPoint& P, const QPoint& Q, const QPoint& S, const QPoint& T) {
        // The angle is taken from the whole segment, so rounding the cut ends does not tilt the
        // marks.
        m_r = VlmFunctions::DirectionAngle(P.x(), P.y(), Q.x(), Q.y());
        m_S = S;
        m_T = T;
        m_G = std::hypot((long double)T.x() - S.x(), (long double)T.y() - S.y());
        const size_t n = m_s.D.size();
        long double N = 0;
        // Finish the element that the last segment's end broke off. m_k already names the element
        // after it.
        if (m_carry != 0) {
            N = (long double)RoundHalfEven(m_carry);
            toggleAt(at(N));
        }
        // N is the distance from S to the end of the current element. The loop ends because one
        // full round of the pattern adds a positive length, which DrawStyledLine checks before it
        // starts the walk.
        for (;;) {
            N += (long double)m_width * m_s.D[m_k];
            if (N > m_G)
                break;
            // Remember where a real element starts, before toggleAt moves the position. A
            // zero-length element keeps the earlier anchor.
            if (m_s.D[m_k] > 0)
                m_anchor = m_pos;
            const QPoint B = at(N);
            toggleAt(B);
            decorate(B);
            m_k = (m_k + 1) % n;
        }
        if (m_s.D[m_k] > 0)
            m_anchor = m_pos;
        if (m_down && !noLines())
            lineTo(T);
        else
            moveTo(T);
        // An overshoot that rounds to 0 means the element ended on T, so the pen flips now.
        // Otherwise the element goes on and the flip waits for the carry in the next call.
        const long long rest = RoundHalfEven(N - m_G);
        if (rest == 0)
            m_down = !m_down;
        // These two codes have marks only on zero-length elements, so this draws only when the
        // carried length alone went past T and the loop stopped on such an element.
        if (m_code == 29 || m_code == 30)
            decorate(T);
        m_carry = rest;
        m_k = (m_k + 1) % n;
    }

    void moveTo(const QPoint& p) {
        m_pos = p;
        m_c.moveTo(toDraw(p));
    }

private:
    bool noLines() const { return m_code == 24 || m_code == 25; }

    // If the caller's canvas was in MM_TEXT, the points are in device units while the canvas now
    // works in MM_HIMETRIC. The walk measures in the caller's units and converts only here, at the
    // moment of drawing.
    QPoint toDraw(const QPoint& p) const { return m_wasText ? m_c.deviceToLogical(p) : p; }

    void lineTo(const QPoint& p) {
        m_pos = p;
        m_c.lineTo(toDraw(p));
    }

    // The point at distance n from S. Distances at or past the end give T exactly, which also
    // keeps a zero-length segment from dividing by 0.
    QPoint at(long double n) const {
        if (n >= m_G)
            return m_T;
        return QPoint(rnd(m_S.x() + (m_T.x() - (long double)m_S.x()) * n / m_G),
                      rnd(m_S.y() + (m_T.y() - (long double)m_S.y()) * n / m_G));
    }

    // Ends an element at p: a line if the pen was down, a plain move if not, then the pen state
    // flips for the next element.
    void toggleAt(const QPoint& p) {
        if (m_down && !noLines())
            lineTo(p);
        else
            moveTo(p);
        m_down = !m_down;
    }

    QPoint polar(const QPoint& from, long double angle, long double dist) const {
        return QPoint(rnd(from.x() + dist * std::cos(angle * DegToRad)),
                      rnd(from.y() + dist * std::sin(angle * DegToRad)));
    }

    void circle(const QPoint& centre, long double radius, bool square) {
        const QPoint a = toDraw(QPoint(rnd(centre.x() - radius), rnd(centre.y() - radius)));
        const QPoint b = toDraw(QPoint(rnd(centre.x() + radius), rnd(centre.y() + radius)));
        if (square)
            m_c.rectangle(a.x(), a.y(), b.x(), b.y());
        else
            m_c.ellipse(a.x(), a.y(), b.x(), b.y());
    }

    // Draws the mark of element m_k at B. The branches for single strokes, circles and corners
    // finish with the position back on B, since the next dash starts from there.
    void decorate(const QPoint& B) {
        if (m_k >= m_s.M.size() || m_s.M[m_k] <= 0)
            return;
        const long double m = m_s.M[m_k];
        const long double wm = m_width * m;
        switch (m_code) {
        case 23:
        case 26:
        case 27:
            moveTo(polar(B, m_r + 90, wm));
            lineTo(B);
            break;
        case 24:
        case 25:
            // Circles are hollow except the one at element 3 of code 25, which is filled in the
            // pen's colour. The style is reset on each call because the filled circle leaves a
            // solid brush behind.
            m_c.brush.style = Gdi::BS_CLEAR;
            if (m_code == 25 && m_k == 3)
                m_c.brush = CanvasBrush{m_c.pen.color, Gdi::BS_SOLID};
            circle(B, wm, false);
            moveTo(B);
            break;
        case 28:
            m_c.brush = CanvasBrush{m_c.pen.color, Gdi::BS_SOLID};
            circle(B, wm, false);
            moveTo(B);
            m_c.brush.style = Gdi::BS_CLEAR;
            break;
        case 29:
        case 30:
            // (0, 0) stands for an anchor not set yet. The mark goes at the start of the dash just
            // drawn, not at B, so its white filling covers the line beneath it.
            if (m_anchor == QPoint(0, 0))
                break;
            m_c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
            circle(m_anchor, m, m_code == 30);
            m_c.brush = CanvasBrush{Qt::black, Gdi::BS_SOLID};
            circle(m_anchor, 1, false);
            moveTo(B);
            m_c.brush.style = Gdi::BS_CLEAR;
            break;
        case 31: {
            // A bar across the line, centred wm ahead of B. That is half the dash that follows: at
            // width 1 and scale 1 the dash is 167 long and the bar stands 83 along it.
            const long double cx = B.x() + wm * std::cos(m_r * DegToRad);
            const long double cy = B.y() + wm * std::sin(m_r * DegToRad);
            auto end = [&](long double a) {
                return QPoint(rnd(cx + m * std::cos(a * DegToRad)), rnd(cy + m * std::sin(a * DegToRad)));
            };
            moveTo(end(m_r + 90));
            lineTo(end(m_r - 90));
            moveTo(B);
            break;
        }
        case 32: {
            // Two arms of length m meeting at B, opened to one side of the line at element 1 and
            // to the other at element 3, so the corners alternate.
            const bool first = m_k == 1;
            const QPoint a1 = polar(B, first ? m_r + 45 : m_r - 45, m);
            const QPoint a2 = polar(B, first ? m_r + 135 : m_r - 135, m);
            moveTo(a1);
            lineTo(B);
            lineTo(a2);
            moveTo(B);
            break;
        }
        default:
            break;
        }
    }

    Canvas& m_c;
    int m_code;
    int m_width;
    const LineStyle& m_s;
    bool m_wasText;
    // The walk's state, kept from segment to segment.
    bool m_down = true;
    size_t m_k = 0;
    // Length still owed to an element that the previous segment's end broke off; 0 when the last
    // element ended there.
    long double m_carry = 0;
    QPoint m_anchor{0, 0};
    // Last position in the caller's units, before any conversion by toDraw.
    QPoint m_pos{0, 0};
    // The current segment.
    double m_r = 0;
    QPoint m_S, m_T;
    long double m_G = 0;
};

// Within half a unit of the segment.
bool nearSegment(const QPoint& a, const QPoint& b, double x, double y) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    // Place of the nearest point along the segment, held between 0 and 1 so that it cannot lie
    // past an end. A segment of no length is treated as the point a.
    double t = len2 > 0 ? ((x - a.x()) * dx + (y - a.y()) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x() + t * dx - x, a.y() + t * dy - y) <= 0.5;
}

// Points on the border do not count as inside. The corner (rx, ry) may have negative coordinates,
// as ry does for a picture in MM_HIMETRIC, hence min and max on both axes.
bool strictlyInside(const QPoint& p, long long rx, long long ry) {
    return p.x() > std::min(0LL, rx) && p.x() < std::max(0LL, rx) && p.y() > std::min(0LL, ry) &&
           p.y() < std::max(0LL, ry);
}
} // namespace

// Takes a snapshot for one call. The symbol library is only pointed to, so the context must not
// outlive the start data. Reading the precision throws VlmError when one of the decimals settings
// is not an integer.
DrawingContext DrawingContext::Current() {
    DrawingContext c;
    const TStartData& start = StartData();
    c.Symbols = &start.Symbols;
    c.PrintMode = start.PrintMode == 1;
    c.ComposingPicture = start.ComposingPicture;
    c.Editor = ReportRunnerLinks::DrawingEditor();
    c.ScaleFactorText = Settings::Text(Setting::Edit89);
    c.Precision = Db::RecalcSettingsFromSettings().Precision;
    return c;
}

Db::NoteExtent CalcTextBox(Canvas& Canvas, int X, int Y, int Scale, const VlmFunctions::TTextStyle& Style,
                           const QString& Text) {
    QSize ext;
    VlmFunctions::MeasureStyledText(Canvas, Scale, Style, Text, ext);
    const double w = ext.width();
    const double h = ext.height();
    VlmTypes::TMapPoints box;
    // The four corners of the unturned box. After turning, the extent is the smallest upright box
    // around them, so a label of 100 by 20 turned by 90 degrees comes out 20 wide and 100 high.
    for (const auto& [x, y] : {std::pair<double, double>{X, Y + h}, {X, Y}, {X + w, Y}, {X + w, Y + h}}) {
        VlmTypes::TMapPoint p;
        p.X = x;
        p.Y = y;
        box.Points.push_back(p);
    }
    VlmTypes::TMapPoints turned;
    // The base line from (X, Y) to (X + w, Y) sets the direction for the turn, and at zero width
    // it would shrink to a point.
    if (w != 0) {
        VlmFunctions::TransformMapPoints(box, turned, X, Y, 0, X + w, Y, 0, 0, 0, 0, 0, 0, 0, Style.Angle);
    } else {
        turned = box; // nothing to turn about: an empty or invisible label
    }
    Db::NoteExtent e;
    bool first = true;
    for (const VlmTypes::TMapPoint& p : turned.Points) {
        if (first) {
            e.XMin = e.XMax = p.X;
            e.YMin = e.YMax = p.Y;
            first = false;
            continue;
        }
        e.XMin = std::min(e.XMin, p.X);
        e.YMin = std::min(e.YMin, p.Y);
        e.XMax = std::max(e.XMax, p.X);
        e.YMax = std::max(e.YMax, p.Y);
    }
    return e;
}

void FillPolygonPattern(const QPolygon& Points, int Code, Canvas& Canvas, double ScaleX, double ScaleY,
                        bool Outline, const DrawingContext& Context) {
    if (Points.isEmpty())
        return;
    PenBrushGuard guard(Canvas);
    static const int brushes[8] = {Gdi::BS_CLEAR, Gdi::BS_SOLID,     Gdi::BS_BDIAGONAL,  Gdi::BS_FDIAGONAL,
                                   Gdi::BS_CROSS, Gdi::BS_DIAGCROSS, Gdi::BS_HORIZONTAL, Gdi::BS_VERTICAL};
    // Library codes and unknown ones get a clear brush, so an outline drawn for them leaves the
    // interior as it was.
    Canvas.brush.style = Code >= 0 && Code < 8 ? brushes[Code] : Gdi::BS_CLEAR;
    if (!Outline)
        Canvas.pen.style = Gdi::PS_NULL;
    if (Outline || Code < 8)
        Canvas.polygon(Points);
    // Code is used directly as an index into the library, so the symbols at 0 to 7 cannot be
    // reached as fills. An index past the end leaves just the outline, if one was asked for.
    if (Code < 8 || Points.size() < 3 || !Context.Symbols || Code >= Context.Symbols->Symbols.size())
        return;
    const TVlmSymbol& sym = Context.Symbols->Symbols[Code];
    if (sym.Kind == 1) {
        const auto picture = VlmFunctions::SymbolPicture(*Context.Symbols, Code);
        // Half the scaled size, so the picture is centred on each vertex. The top edge is passed
        // as y + hh because y grows upward.
        const long double hw = ScaleX * sym.Width / 2.0L;
        const long double hh = ScaleY * sym.Height / 2.0L;
        for (const QPoint& p : Points)
            Canvas.stretchDraw(rnd(p.x() - hw), rnd(p.y() + hh), rnd(p.x() + hw), rnd(p.y() - hh), picture);
    } else if (sym.Kind == 0) {
        tile(Points, sym, Canvas, ScaleX, ScaleY, Context);
    }
}

// The context is gathered before anything is drawn, so a bad setting throws even for an empty
// polygon or a plain brush.
void FillPolygonPattern(const QPolygon& Points, int Code, Canvas& Canvas, double ScaleX, double ScaleY,
                        bool Outline) {
    FillPolygonPattern(Points, Code, Canvas, ScaleX, ScaleY, Outline, DrawingContext::Current());
}

void DrawStyledLine(Canvas& Canvas, const QPolygon& Points, int Code, int Width, double Scale,
                    const DrawingContext& Context) {
    if (Points.isEmpty())
        return;
    PenBrushGuard guard(Canvas);
    if (Code == 0) {
        Canvas.pen.style = Gdi::PS_NULL;
        return;
    }
    if (Code == 1 || Code == 34) {
        Canvas.pen.style = Gdi::PS_SOLID;
        Canvas.polyline(Points);
        return;
    }
    if (Code == 33) {
        return; // drawn by the vertex corners
    }
    LineStyle style;
    if (!lineStyle(Code, style))
        return;

    const int width = Width == 0 ? 1 : Width;
    Canvas.pen.style = Gdi::PS_SOLID;
    Canvas.pen.width = stylePenWidth(Code, Canvas.pen.width, width);
    // Read only for patterned styles, so an unusable scale factor does not stop the solid line of
    // codes 1 and 34.
    const double factor = scaleFactor(Context.ScaleFactorText);
    long double sum = 0;
    // Lengths far beyond any drawing end the walk at once; no overflow.
    auto scaled = [&](long long e) {
        // With Scale 1 and factor 1 the entry 3 becomes 49.98 and rounds to 50, while the 150 of a
        // plainLengths style stays 150.
        const long double v =
            style.plainLengths ? (long double)Scale / factor * e : (long double)Scale / factor * e * 16.66L;
        return std::abs(v) < 1e15L ? (long long)RoundHalfEven(v)
                                   : (v > 0 ? (long long)1e15 : (long long)-1e15);
    };
    for (long long& e : style.D) {
        e = scaled(e);
        sum += (long double)width * e;
    }
    for (long long& m : style.M)
        m = scaled(m);
    // A pattern that never moves on is drawn as a plain line.
    if (!(sum > 0)) {
        Canvas.polyline(Points);
        return;
    }

    const int oldMode = Canvas.mapMode();
    const bool wasText = oldMode == Gdi::MM_TEXT;
    // The corner of the visible picture opposite (0, 0), in the units of the points: y runs down
    // in MM_TEXT and up otherwise, so ry is negative in the second case. Both stay unused when the
    // whole line is drawn.
    long long rx = 0, ry = 0;
    const bool whole = Context.DrawsWhole();
    if (!whole) {
        const DrawingEditorState& e = *Context.Editor;
        if (wasText) {
            rx = RoundHalfEven((long double)Scale * e.ImageWidth);
            ry = RoundHalfEven((long double)Scale * e.ImageHeight);
        } else {
            rx = RoundHalfEven(e.WmfWidth);
            ry = RoundHalfEven(-e.WmfHeight);
        }
    }
    Canvas.setMapMode(Gdi::MM_HIMETRIC);
    // Puts the mapping mode back even if the walk throws. The type is written ::Canvas because the
    // parameter of the same name hides it.
    struct ModeBack {
        ::Canvas& c;
        int mode;
        ~ModeBack() { c.setMapMode(mode); }
    } modeBack{Canvas, oldMode};

    const std::array<std::pair<QPoint, QPoint>, 4> sides = {
        std::pair<QPoint, QPoint>{QPoint(0, 0), QPoint(int(rx), 0)},
        {QPoint(int(rx), 0), QPoint(int(rx), int(ry))},
        {QPoint(int(rx), int(ry)), QPoint(0, int(ry))},
        {QPoint(0, int(ry)), QPoint(0, 0)}};
    // One walk for the whole polyline: a new one per segment would restart the pattern at each
    // vertex.
    StyledWalk walk(Canvas, Code, width, style, wasText);
    for (int i = 0; i + 1 < Points.size(); ++i) {
        const QPoint P = Points[i];
        const QPoint Q = Points[i + 1];
        walk.moveTo(P);
        QPoint S = P, T = Q;
        const bool pIn = strictlyInside(P, rx, ry);
        // Both ends strictly inside means that the whole segment is, since the picture is a
        // rectangle. Otherwise its crossings with the four sides decide which part is kept.
        if (!whole && !(pIn && strictlyInside(Q, rx, ry))) {
            std::vector<QPoint> crossings;
            for (const auto& [a, b] : sides) {
                const SegmentCrossing x = IntersectSegments(2, a.x(), a.y(), 0, b.x(), b.y(), 0, P.x(), P.y(),
                                                            0, Q.x(), Q.y(), 0, Context.Precision);
                // The crossing test accepts a point near both segments' ends
                // without asking that it lie on them (parallel lines give
                // the side's first corner); such points are no crossings.
                if (x.Result == 1 && nearSegment(a, b, x.Point.X, x.Point.Y) &&
                    nearSegment(P, Q, x.Point.X, x.Point.Y))
                    crossings.push_back(QPoint(rnd(x.Point.X), rnd(x.Point.Y)));
            }
            // Nothing of this segment is visible. The walk is not advanced, so the pattern resumes
            // later where the last visible part left it.
            if (crossings.empty())
                continue;
            // A single crossing cuts off the outer end: T if the segment starts inside, S if it
            // does not.
            if (crossings.size() == 1) {
                if (pIn)
                    T = crossings[0];
                else
                    S = crossings[0];
            } else {
                S = crossings[0];
                T = crossings[1];
                if (crossings.size() == 2) {
                    // Crossings come in the order of the sides, not along the segment. In a
                    // picture 100 by 100 in MM_TEXT, the segment from (-50, 50) to (150, 50)
                    // yields (100, 50) first and (0, 50) second. The distances from P, 150 and 50,
                    // make the two change places.
                    const auto d = [&](const QPoint& c) {
                        return std::hypot(double(c.x() - P.x()), double(c.y() - P.y()));
                    };
                    if (d(T) < d(S))
                        std::swap(S, T);
                }
            }
        }
        // Only the visible part is drawn.
        walk.moveTo(S);
        walk.segment(P, Q, S, T);
    }
}

void DrawStyledLine(Canvas& Canvas, const QPolygon& Points, int Code, int Width, double Scale) {
    DrawStyledLine(Canvas, Points, Code, Width, Scale, DrawingContext::Current());
}
} // namespace Geometry
