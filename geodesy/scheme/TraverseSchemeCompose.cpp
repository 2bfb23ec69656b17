// The traverse scheme drawn into a picture: picket groups first, fixed
// points last, each name once per place, side lengths and measured angles
// along their sides.
#include "common/DmsText.h"
#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "geodesy/scheme/TraverseSchemeData.h"
#include "geometry/DrawingPrimitives.h"
#include "geometry/GeometryDb.h"
#include "platform/picture/Canvas.h"
#include "shell/Settings.h"

#include <cmath>

using VlmTypes::TMapObject;
using VlmTypes::TMapStation;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

// Colours as 0xBBGGRR.
constexpr quint32 kBlue = 0xFF0000;
constexpr quint32 kRed = 0xFF;
constexpr quint32 kGrey = 0x808080;
constexpr quint32 kNavy = 0x800000;

int roundInt(long double v) {
    return int(VlmFunctions::RoundHalfEven(v));
}
QPoint roundPoint(double x, double y) {
    return QPoint(roundInt(x), roundInt(y));
}
// Only 0, 0 counts as missing; a point with one zero coordinate still has a position.
bool hasCoordinates(const TMapStation& s) {
    return s.X != 0 || s.Y != 0;
}
// fmod keeps the sign of its argument, so negative results are lifted by a full turn: -80 becomes
// 280 and 450 becomes 90.
double wrap360(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}
// The size is wanted in pixels, so the text is measured in MM_TEXT. The caller's map mode is put
// back because the drawing between texts relies on MM_HIMETRIC.
QSize deviceTextSize(Canvas& c, const QString& text) {
    const int mode = c.setMapMode(Gdi::MM_TEXT);
    const QSize s = c.textExtent(text);
    c.setMapMode(mode);
    return s;
}

} // namespace

// The composition of one picture: the canvas, the colours and the label
// records, with one step for each kind of mark or text.
struct TraverseSchemeData::Composer {
    Composer(TraverseSchemeData& scheme, Canvas& canvas)
        : d(scheme), c(canvas), colour(scheme.nViewColor),
          precision(Geometry::Db::RecalcSettingsFromSettings().Precision) {}

    TraverseSchemeData& d;
    Canvas& c;
    const bool colour;
    const Precision::PrecisionSettings precision;
    // Text styles take their size in points whatever the scale.
    static constexpr int den = 1;

    QColor col(quint32 ref) const { return colour ? Gdi::colorFromRef(ref) : QColor(Qt::black); }

    void setFont(const char* name, int size, int weight, const QColor& color) {
        c.font.name = QString::fromLatin1(name);
        c.setFontSize(size);
        c.font.weight = weight;
        c.font.italic = c.font.underline = c.font.strikeOut = false;
        c.font.escapement = c.font.orientation = 0;
        c.font.color = color;
    }

    // Appends a label and returns a pointer into SchemeLabels for the caller to fill in. The next
    // record may reallocate the list, so the pointer must not be kept beyond that.
    TSchemeLabel* record(int kind, const TMapStation& s, int object, int point, const QString& text) {
        TSchemeLabel l;
        l.Text = text;
        // Rounded to an integer here; dragging later finds the station again by rounding its key
        // in the same way.
        l.Key = int32_t(roundInt(s.Key));
        l.ObjectIndex = object;
        l.PointIndex = point;
        l.Kind = kind;
        l.AnchorE = s.Y;
        l.AnchorN = s.X;
        d.SchemeLabels.push_back(std::move(l));
        return &d.SchemeLabels.back();
    }

    void fontOf(TSchemeLabel& l) {
        l.FontName = c.font.name;
        l.FontSize = c.fontSize();
        l.FontColor = int32_t(Gdi::colorToRef(c.font.color));
    }

    static void boxOf(TSchemeLabel& l, const Geometry::Db::NoteExtent& box) {
        l.Left = box.XMin;
        l.Top = box.YMin;
        l.Right = box.XMax;
        l.Bottom = box.YMax;
    }

    // The direction of the side arriving at point i; the first point takes
    // its own side turned back.
    static double arriving(const QVector<TMapStation>& st, int i) {
        // With a first side at 100 this gives -80, a direction without normalization; callers that
        // compare it with limits wrap it first.
        return i == 0 ? st[0].Dcut - 180 : st[i - 1].Dcut;
    }

    // A name written with its top left at a pixel point, and recorded.
    void writeName(int kind, const TMapStation& s, int object, int point, const QPoint& at, const QSize& sz) {
        c.setMapMode(Gdi::MM_TEXT);
        c.setTextAlign(Gdi::TA_LEFT | Gdi::TA_TOP);
        c.textOut(at.x(), at.y(), s.Name);
        c.setMapMode(Gdi::MM_HIMETRIC);
        TSchemeLabel* l = record(kind, s, object, point, s.Name);
        l->PosX = at.x();
        l->PosY = at.y();
        l->Left = at.x();
        l->Top = at.y();
        l->Right = at.x() + sz.width();
        l->Bottom = at.y() + sz.height();
        fontOf(*l);
    }

    // A name centred below its point: the text's left edge half its width
    // left of the point, its top half its height below, less the offsets.
    void nameBelow(int kind, const TMapStation& s, const QPoint& p, int object, int point) {
        // Positions of text are worked out in pixels. For a point at (100, 200), a text of 40 by
        // 10 and no offsets, the top left is (80, 205); mnY = 6 shifts it left to 74.
        const QPoint dp = c.logicalToDevice(p);
        const QSize sz = deviceTextSize(c, s.Name);
        writeName(kind, s, object, point,
                  roundPoint(dp.x() - sz.width() / 2.0 - s.mnY, dp.y() + sz.height() / 2.0 - s.mnX), sz);
    }

    // A white sheet the size of the drawing area, and the default pen and font.
    static void sheet(const TraverseSchemeData& d, Canvas& c) {
        // Pixels become hundredths of a millimetre, 2540 to the inch: 960 pixels at 96 dpi give
        // 25400.
        const int pw = int(std::lround(d.m_areaW * 2540.0 / d.m_dpi));
        const int ph = int(std::lround(d.m_areaH * 2540.0 / d.m_dpi));
        c.setMapMode(Gdi::MM_HIMETRIC);
        c.setGraphicsMode(Gdi::GM_ADVANCED);
        c.setBkMode(Gdi::TRANSPARENT);
        c.pen = CanvasPen{Qt::white, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
        c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
        // The height is negative because the vertical axis of MM_HIMETRIC points up while the
        // sheet extends down from the origin.
        c.rectangle(0, 0, pw, -ph);
        c.pen = CanvasPen{Qt::black, Gdi::PS_SOLID, 15, Gdi::R2_COPYPEN};
        c.font.name = Settings::Text(Setting::DBFontName);
        c.font.charset = Gdi::RUSSIAN_CHARSET;
    }

    // One object, unless its extent lies outside the picture both ways.
    void object(int k) {
        const TMapObject& o = d.SchemeObjects[k];
        const QVector<TMapStation>& st = o.Stations;
        const int n = int(st.size());
        // Culling: the extent across the picture horizontally, or within it
        // vertically.
        const QPoint lo = d.WorldToPicture(o.MinE, o.MinN), hi = d.WorldToPicture(o.MaxE, o.MaxN);
        // Vertical picture coordinates run from 0 at the top to -H at the bottom, hence the signs
        // in the second test.
        if (!((hi.x() >= 0 && lo.x() <= d.W) || (hi.y() <= 0 && lo.y() >= -d.H)))
            return;
        // All points are converted beforehand, since a station's marks also need its neighbours:
        // the side drawn back to the previous point and the length placed halfway to the next one.
        QVector<QPoint> P(n);
        for (int i = 0; i < n; ++i)
            P[i] = d.WorldToPicture(st[i].Y, st[i].X);
        const QColor nameColour = o.Kind == SchemeKind::PicketGroup ? col(kGrey) : col(kNavy);
        for (int i = 0; i < n; ++i) {
            if (o.Kind == SchemeKind::PicketGroup && d.nViewPoints)
                picket(o, P, k, i);
            // Drawn once for the whole leg and before the squares, whose white fill then covers
            // the ends of the double line.
            if (o.Kind == SchemeKind::ConnectingLeg && i == 0 && n >= 2)
                connectingLeg(P);
            if (o.Kind == SchemeKind::FixedPoint || o.Kind == SchemeKind::ConnectingLeg)
                fixedMark(o, P, k, i);
            if (o.Kind == SchemeKind::TraverseLine)
                traverseStation(o, P, k, i);

            const TMapStation& s = st[i];
            const bool measured = o.Kind == SchemeKind::TraverseLine || o.Kind == SchemeKind::PicketGroup;
            // Every point of a traverse line has coordinates (the origin
            // too); a picket at 0, 0 may have none.
            const bool sideDrawn = i < n - 1 && (o.Kind == SchemeKind::TraverseLine ||
                                                 (hasCoordinates(s) && hasCoordinates(st[i + 1])));
            if (measured && d.NShowLine && sideDrawn && s.L != 0)
                sideLength(o, P, k, i, nameColour);
            if (measured && d.NShowCut && sideDrawn && s.Lcut != 0)
                measuredAngle(o, P, k, i);
        }
    }

    // A picket group: rays from its station, marks and names.
    void picket(const TMapObject& o, const QVector<QPoint>& P, int k, int i) {
        const TMapStation& s = o.Stations[i];
        const QPoint p = P[i];
        // The ray is combined with the picture by XOR, so the pen must go back to copy mode before
        // the mark is drawn.
        c.pen = CanvasPen{col(kBlue), Gdi::PS_DOT, 30, Gdi::R2_XORPEN};
        if (i >= 1) {
            c.moveTo(P[0]);
            c.lineTo(p);
        }
        c.pen = CanvasPen{col(kBlue), Gdi::PS_SOLID, 30, Gdi::R2_COPYPEN};
        c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
        c.rectangle(p.x() - 90, p.y() - 60, p.x() + 60, p.y() + 90);
        c.brush.style = Gdi::BS_CLEAR;
        // The name is checked against the labels recorded so far, so a point shared by several
        // objects is named by the first one drawn that has it.
        if (!s.Name.isEmpty() && !d.nameRecorded(s.Name, s.Y, s.X)) {
            // Set before nameBelow, which measures the text with the current font to centre it.
            setFont("Arial", 7, Gdi::FW_NORMAL, col(kGrey));
            nameBelow(TSchemeLabel::PicketName, s, p, k, i);
        }
    }

    // A connecting leg: a double line with an arrowhead at its middle.
    void connectingLeg(const QVector<QPoint>& P) {
        c.pen = CanvasPen{col(kRed), Gdi::PS_SOLID, 30, Gdi::R2_COPYPEN};
        const QPointF a = P[0], b = P[1];
        // The angle is taken between points already in picture units, so the offsets below can be
        // added to them directly.
        const double S = VlmFunctions::DirectionAngle(a.x(), a.y(), b.x(), b.y()) * kDeg;
        // One line on either side of the axis at 42 units, which puts the two 84 units, or 0.84
        // mm, apart.
        for (double side : {S + kPi / 2, S - kPi / 2}) {
            const QPointF off(42 * std::cos(side), 42 * std::sin(side));
            c.moveTo(roundPoint(a.x() + off.x(), a.y() + off.y()));
            c.lineTo(roundPoint(b.x() + off.x(), b.y() + off.y()));
        }
        const QPointF m((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
        auto arm = [&m](double w) {
            return roundPoint(m.x() + 300 * std::cos(w), m.y() + 300 * std::sin(w));
        };
        // The arms lie 135 degrees to either side of the leg's direction, so the tip at the middle
        // points towards the second point. With S = 0 they end about 212 units behind the middle,
        // one 212 above and the other 212 below.
        c.polyline(QPolygon{arm(S + 3 * kPi / 4), roundPoint(m.x(), m.y()), arm(S + 5 * kPi / 4)});
    }

    // Squares at fixed points and leg ends; a fixed point's name.
    void fixedMark(const TMapObject& o, const QVector<QPoint>& P, int k, int i) {
        const TMapStation& s = o.Stations[i];
        const QPoint p = P[i];
        c.pen = CanvasPen{col(kRed), Gdi::PS_SOLID, 30, Gdi::R2_COPYPEN};
        c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
        // A square of 180 units, or 1.8 mm, centred on the point. Its white fill hides the lines
        // that were drawn up to the point before it.
        c.rectangle(p.x() - 90, p.y() - 90, p.x() + 90, p.y() + 90);
        c.brush.style = Gdi::BS_CLEAR;
        if (o.Kind == SchemeKind::FixedPoint && !s.Name.isEmpty() && !d.nameRecorded(s.Name, s.Y, s.X)) {
            setFont("MS Sans Serif", 8, Gdi::FW_BOLD, Qt::black);
            nameBelow(TSchemeLabel::FixedName, s, p, k, i);
        }
        // Leaves the pen position on the point, as the other steps that draw at a point do.
        c.moveTo(p);
    }

    // A traverse line: sides, circles over their ends, the station's name
    // inside its angle.
    void traverseStation(const TMapObject& o, const QVector<QPoint>& P, int k, int i) {
        const QVector<TMapStation>& st = o.Stations;
        const int n = int(st.size());
        const TMapStation& s = st[i];
        const QPoint p = P[i];
        c.pen = CanvasPen{col(kBlue), Gdi::PS_SOLID, 30, Gdi::R2_COPYPEN};
        c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
        if (i >= 1) {
            c.moveTo(P[i - 1]);
            c.lineTo(p);
            // The circle of the previous station waits until the side leaving it is drawn, so that
            // its fill covers the ends of both sides. The last station has no such side and gets
            // its circle below.
            c.ellipse(P[i - 1].x() - 75, P[i - 1].y() - 75, P[i - 1].x() + 75, P[i - 1].y() + 75);
        }
        if (i == n - 1)
            c.ellipse(p.x() - 75, p.y() - 75, p.x() + 75, p.y() + 75);
        c.brush.style = Gdi::BS_CLEAR;
        if (!s.Name.isEmpty() && !d.nameRecorded(s.Name, s.Y, s.X)) {
            setFont("MS Sans Serif", 8, Gdi::FW_NORMAL, col(kNavy));
            double h = arriving(st, i);
            // Half the measured angle turns the arriving direction towards the middle of the
            // angle; ProjectHV decides to which side. Arriving at 90 with an angle of 180 gives 90
            // normally, 12 pixels below the station, and -90 with ProjectHV, 12 pixels above it.
            h = d.ProjectHV ? h - 90 - s.Lcut / 2 : h - 90 + s.Lcut / 2;
            const QPoint dp = c.logicalToDevice(p);
            const double cx = dp.x() + 12 * std::cos(h * kDeg) - s.mnY;
            const double cy = dp.y() + 12 * std::sin(h * kDeg) - s.mnX;
            const QSize sz = deviceTextSize(c, s.Name);
            // Half the text size is taken off because cx, cy is the centre of the name while
            // writeName expects its top left.
            writeName(TSchemeLabel::StationName, s, k, i,
                      roundPoint(cx - sz.width() / 2.0, cy - sz.height() / 2.0), sz);
        }
        c.moveTo(p);
    }

    // The side length along its side, never upside down.
    void sideLength(const TMapObject& o, const QVector<QPoint>& P, int k, int i, const QColor& nameColour) {
        const TMapStation& s = o.Stations[i];
        const QPoint p = P[i];
        // Text between 90 and 270 would stand on its head and is turned by half a turn. A side at
        // 45 gives 135 and ends at -45; one at 300 gives 390, wrapped to 30, and stays.
        double h = wrap360(s.Dcut + 90);
        if (h > 90 && h < 270)
            h -= 180;
        const QString text = Precision::RoundByPrecisionText(s.L, Precision::AnyDecimals, 2, precision);
        const QPoint& q = P[i + 1];
        // The midpoint is taken in picture units and then converted, because the label's offsets
        // mlY and mlX are in pixels.
        const QPoint mid = c.logicalToDevice(roundPoint((p.x() + q.x()) / 2.0, (p.y() + q.y()) / 2.0));
        const QPoint m = roundPoint(mid.x() - s.mlY, mid.y() - s.mlX);
        c.setMapMode(Gdi::MM_TEXT);
        c.setTextAlign(Gdi::TA_CENTER | Gdi::TA_TOP);
        c.font.color = nameColour;
        const auto style = VlmFunctions::MakeTextStyle(QStringLiteral("Arial"), 8, 0, h,
                                                       Gdi::colorToRef(nameColour), 0, Gdi::RUSSIAN_CHARSET);
        VlmFunctions::DrawStyledText(c, m.x(), m.y(), den, style, text);
        const auto box = Geometry::CalcTextBox(c, m.x(), m.y(), den, style, text);
        const double bw = box.XMax - box.XMin, bh = box.YMax - box.YMin;
        TSchemeLabel* l = record(TSchemeLabel::SideLength, s, k, i, text);
        // Replaces the station's coordinates set by record with its position in the picture.
        l->AnchorE = p.x();
        l->AnchorN = p.y();
        l->PosX = m.x();
        l->PosY = m.y();
        // The hit box is centred on the text's reference point; only its width and height come
        // from the measured box.
        l->Left = m.x() - bw / 2;
        l->Top = m.y() - bh / 2;
        l->Right = m.x() + bw / 2;
        l->Bottom = m.y() + bh / 2;
        l->FontName = QStringLiteral("Arial");
        l->FontSize = 8;
        l->Angle = h;
        // Alignment and map mode are restored for the next mark: names expect left and top, lines
        // expect MM_HIMETRIC.
        c.setTextAlign(Gdi::TA_LEFT | Gdi::TA_TOP);
        c.setMapMode(Gdi::MM_HIMETRIC);
        c.moveTo(p);
    }

    // The measured angle inside its angle, never upside down.
    void measuredAngle(const TMapObject& o, const QVector<QPoint>& P, int k, int i) {
        const TMapStation& s = o.Stations[i];
        const QPoint p = P[i];
        // Wrapped so that the test below also holds for a first station, whose arriving direction
        // may be negative.
        double h = wrap360(arriving(o.Stations, i) + 90);
        QPoint dp = c.logicalToDevice(p);
        dp = roundPoint(dp.x() - s.mcY, dp.y() - s.mcX);
        const QString text = DmsText::Text(s.Lcut, 0, QStringLiteral("° "), QStringLiteral("' "), QString());
        c.setMapMode(Gdi::MM_TEXT);
        c.font.color = Qt::black;
        auto style =
            VlmFunctions::MakeTextStyle(QStringLiteral("Arial"), 8, 0, h, 0, 0, Gdi::RUSSIAN_CHARSET);
        int lx = 0, ly = 0;
        // Text that would be upside down is begun at its far end and turned round, so it reads
        // back towards the station and still ends 12 pixels from it. At h = 200 and a width of 50
        // it starts 62 pixels out along 200 and is written at 20.
        if (h > 90 && h < 270) {
            QSize ext;
            VlmFunctions::MeasureStyledText(c, den, style, text, ext);
            const int w = ext.width() + 12;
            lx = roundInt(dp.x() + w * std::cos(h * kDeg));
            ly = roundInt(dp.y() + w * std::sin(h * kDeg));
            h -= 180;
            c.setTextAlign(Gdi::TA_LEFT | Gdi::TA_TOP);
        } else {
            // Upright text starts 12 pixels from the station, 15 degrees off its own direction,
            // and stands on its baseline.
            lx = roundInt(dp.x() + 12 * std::cos((h - 15) * kDeg));
            ly = roundInt(dp.y() + 12 * std::sin((h - 15) * kDeg));
            c.setTextAlign(Gdi::TA_LEFT | Gdi::TA_BASELINE);
        }
        // The style was made with the unturned angle for measuring; drawing and the box need the
        // final one.
        style.Angle = h;
        VlmFunctions::DrawStyledText(c, lx, ly, den, style, text);
        const auto box = Geometry::CalcTextBox(c, lx, ly, den, style, text);
        TSchemeLabel* l = record(TSchemeLabel::MeasuredAngle, s, k, i, text);
        l->PosX = lx;
        l->PosY = ly;
        boxOf(*l, box);
        l->FontName = QStringLiteral("Arial");
        l->FontSize = 8;
        l->Angle = h;
        c.setTextAlign(Gdi::TA_LEFT | Gdi::TA_TOP);
        c.setMapMode(Gdi::MM_HIMETRIC);
        c.moveTo(p);
    }
};

void TraverseSchemeData::ComposeScheme(Canvas& c) {
    // The sheet comes first: it fills the whole area with white and sets the map mode and
    // background mode the composer's steps rely on.
    Composer::sheet(*this, c);
    Composer composer(*this, c);
    // The last object first: picket groups under traverses, fixed points on top.
    for (int k = int(SchemeObjects.size()) - 1; k >= 0; --k)
        composer.object(k);
}
