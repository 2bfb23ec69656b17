// The parcel's own layers of the picture: the north arrow, the contours with
// their point annotations, adjacency arrows, colour bands and area captions,
// and the parcel caption.
#include "common/DmsText.h"
#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "drawing/DrawingSql.h"
#include "drawing/PictureCompose.h"
#include "geometry/CaptionPlace.h"
#include "geometry/GeometryDb.h"
#include "geometry/GeometryRounding.h"
#include "geometry/RingClosure.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Angles in degrees carry the factor kDeg into the trigonometry below: the Canvas work keeps its
// angles in degrees (turn, DCut, CutIn, Gradus), while dir and wrap2Pi take radians.
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

int roundInt(long double v) {
    return int(VlmFunctions::RoundHalfEven(v));
}
// The settings hold their numbers as text, so colours, widths and font sizes all go through this
// conversion.
int settingInt(Setting s) {
    return VlmFunctions::StrToIntLenient(Settings::Text(s));
}
// The setting's number is a COLORREF with red in the low byte, so a stored 255 is red.
QColor settingColor(Setting s) {
    return Gdi::colorFromRef(quint32(settingInt(s)));
}
// dir(a): the page vector of an angle clockwise from up.
QPointF dir(double radians) {
    // In MM_HIMETRIC y grows upward, so 0 gives (0, 1), up, and a quarter turn gives (1, 0),
    // right. In window pixels, where y grows downward, the same vector would be mirrored.
    return QPointF(std::sin(radians), std::cos(radians));
}
QPoint roundPoint(const QPointF& p) {
    return QPoint(roundInt(p.x()), roundInt(p.y()));
}
// The precision is read from the settings at each call, so a changed precision shows in the next
// text made. `kind` chooses which quantity's rounding applies.
QString precisionText(double v, int kind) {
    return Geometry::RoundByPrecisionText(v, kind, 0, Geometry::Db::RecalcSettingsFromSettings().Precision);
}
// Brought into 0 to 2π.
double wrap2Pi(double s) {
    // A value already in range comes back unchanged, and exactly 2π stays 2π. With -90° one turn
    // is added, giving 270°.
    while (s < 0)
        s += 2 * kPi;
    while (s > 2 * kPi)
        s -= 2 * kPi;
    return s;
}

// Ox and Oy become the document's northing and easting offsets. XCenter and YCenter are the stored
// caption centre, and Sx and Sy the shift added to the place found for the caption, x again being
// the northing.
struct ContourRow {
    int ID = 0;
    double Ox = 0, Oy = 0, Area = 0, XCenter = 0, YCenter = 0, Sx = 0, Sy = 0;
};
// LenLine is the length of the side that ends at the point. DCut is the direction of the side
// leaving it and CutIn the clockwise angle from there to the side arriving, so DCut + CutIn points
// back to the previous point, as the bands and arrows assume.
struct PointRow {
    int ID = 0, ID_Polygon = 0, TypePoint = 0;
    double Number = 0, X = 0, Y = 0, LenLine = 0, DCut = 0, CutIn = 0;
    QString Name, Mark;
    // Label shifts in window pixels: n for the number, l for the length, d for the direction
    // angle, c for the inner angle. The x part moves the label vertically and the y part
    // horizontally, so they are swapped when a QPoint is made.
    double Movenx = 0, Moveny = 0, Movelx = 0, Movely = 0, Movedx = 0, Movedy = 0, Movecx = 0, Movecy = 0;
    // The closing point of a ring typed open: a copy of the ring's first
    // point, drawn with the closing side, its length and the first number;
    // the first point's adjacency arrows are not drawn a second time.
    bool Closing = false;
};
// Gradus is in degrees, clockwise from the side back to the previous point. With DCut 30, CutIn
// 100 and Gradus 45 the arrow points to 175° before the picture's turn.
struct VectorRow {
    QString Litera;
    double Gradus = 0;
};

// MoveX and MoveY are window pixels, added after the point has been converted to device
// coordinates.
struct PointSymbol {
    QString Text, Font;
    int Size = 0;
    double MoveX = 0, MoveY = 0;
};

// A ring of a contour: x the northing, y the easting of its points.
using Ring = Geometry::CaptionRing;

// The rings of a contour's points: a ring ends at the point that repeats
// its first point's number, the next point begins the next one.
void appendRings(std::vector<Ring>& rings, const std::vector<PointRow>& pts) {
    // Point numbers 1, 2, 3, 1, 5, 6, 7, 5 give two rings of four points each. The state starts
    // afresh at each call, so a ring can't run on from one contour into the next.
    bool open = false;
    double first = 0;
    for (const PointRow& p : pts) {
        if (!open) {
            rings.emplace_back();
            first = p.Number;
            open = true;
        } else if (p.Number == first) {
            // Only the flag changes here; the closing point is still appended below, so a closed
            // ring holds its first point twice.
            open = false;
        }
        rings.back().push_back(QPointF(p.X, p.Y));
    }
}

} // namespace

// What the boundary walk reads: the parcel's contours, their points and the
// points' adjacency descriptions, one statement per table.
struct BoundaryData {
    // In drawing order: layer, number, then key. The same order decides which contour counts as
    // the last one with points.
    std::vector<ContourRow> Contours;
    QHash<int, std::vector<PointRow>> Points;   // by ID_Polygon, in SortNumber order
    QHash<int, std::vector<VectorRow>> Vectors; // by ID_Point, in key order
    QHash<int, PointSymbol> Symbols;            // the point-symbol directory, by ID_TypePoint
};

namespace {
BoundaryData readBoundary(DrawingSql& sql, int idObject) {
    BoundaryData d;
    auto& c =
        sql.run(QStringLiteral("SELECT {ID_Polygon}, {Ox}, {Oy}, {Area}, {XCenter}, {YCenter}, {Sx}, {Sy} "
                               "FROM {Polygon} WHERE {ID_Object} = ? "
                               "ORDER BY {ID_Layer}, {Number}, {ID_Polygon}"),
                {idObject});
    while (c.next())
        d.Contours.push_back({c.value(0).toInt(), c.number(1), c.number(2), c.number(3), c.number(4),
                              c.number(5), c.number(6), c.number(7)});
    // SortNumber gives the order in which a ring is walked, and ID_Point settles ties so that the
    // order is the same at each reading.
    auto& p =
        sql.run(QStringLiteral(
                    "SELECT P.{ID_Polygon}, P.{ID_Point}, P.{Number}, P.{Name}, P.{X}, P.{Y}, P.{LenLine}, "
                    "P.{DCut}, P.{CutIn}, P.{Mark}, P.{ID_TypePoint}, P.{Movenx}, P.{Moveny}, P.{Movelx}, "
                    "P.{Movely}, P.{Movedx}, P.{Movedy}, P.{Movecx}, P.{Movecy} "
                    "FROM {Point} P, {Polygon} L WHERE L.{ID_Object} = ? AND P.{ID_Polygon} = L.{ID_Polygon} "
                    "ORDER BY P.{ID_Polygon}, P.{SortNumber}, P.{ID_Point}"),
                {idObject});
    while (p.next()) {
        // The columns are read by position, so a change in the SELECT list must be matched here.
        PointRow r;
        r.ID_Polygon = p.value(0).toInt();
        r.ID = p.value(1).toInt();
        r.Number = p.number(2);
        r.Name = p.value(3).toString();
        r.X = p.number(4);
        r.Y = p.number(5);
        r.LenLine = p.number(6);
        r.DCut = p.number(7);
        r.CutIn = p.number(8);
        r.Mark = p.value(9).toString();
        r.TypePoint = p.value(10).toInt();
        r.Movenx = p.number(11);
        r.Moveny = p.number(12);
        r.Movelx = p.number(13);
        r.Movely = p.number(14);
        r.Movedx = p.number(15);
        r.Movedy = p.number(16);
        r.Movecx = p.number(17);
        r.Movecy = p.number(18);
        d.Points[r.ID_Polygon].push_back(r);
    }
    // A ring typed open is drawn closed, as its area is computed.
    for (std::vector<PointRow>& pts : d.Points)
        Geometry::AppendClosingPoint(pts, [](PointRow& r, double length) {
            // The copy's own LenLine belongs to another side, so it is replaced by the length of
            // the closing side. The copy also keeps the first point's ID, under which Vectors
            // would find its arrows again; Closing lets drawAdjacencyArrows pass them over.
            r.LenLine = length;
            r.Closing = true;
        });
    // The order by ID_Vector matters beyond appearance: the bands take a new colour at the second
    // and each later arrow of a point.
    auto& v =
        sql.run(QStringLiteral("SELECT V.{ID_Point}, V.{Litera}, V.{Gradus} FROM {Vector} V, {Point} P, "
                               "{Polygon} L WHERE L.{ID_Object} = ? AND P.{ID_Polygon} = L.{ID_Polygon} "
                               "AND V.{ID_Point} = P.{ID_Point} ORDER BY V.{ID_Point}, V.{ID_Vector}"),
                {idObject});
    while (v.next())
        d.Vectors[v.value(0).toInt()].push_back({v.value(1).toString(), v.number(2)});
    return d;
}

// Reads the whole directory, whatever types the parcel uses. Should a type come twice, the later
// row replaces the earlier.
QHash<int, PointSymbol> readSymbols(DrawingSql& sql) {
    QHash<int, PointSymbol> r;
    auto& q = sql.run(QStringLiteral(
        "SELECT {ID_TypePoint}, {TextSymbol}, {TextFont}, {TextSize}, {MoveX}, {MoveY} FROM {TypePoint}"));
    while (q.next())
        r.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                                      q.number(4), q.number(5)});
    return r;
}
} // namespace

// Has to run before the layers are drawn: drawContours walks m_boundary, and the label records of
// the north arrow and the parcel caption take their keys from the two LastContour fields set here.
void PictureComposer::readBoundary() {
    DrawingSql sql(Doc.Db());
    // The leading :: picks the free function, which this method's own name would otherwise hide.
    m_boundary = std::make_shared<BoundaryData>(::readBoundary(sql, Obj.ID_Object));
    // Without the electric-network view Symbols stays empty, and dots are drawn in place of
    // symbols.
    if (Doc.Host.NShowEnergy)
        m_boundary->Symbols = readSymbols(sql);
    // Both stay 0 for a parcel without points. Otherwise the last contour that has points wins:
    // with contours 7, 8 and 9, of which 9 is empty, LastContourWithPoints is 8.
    LastContourFirstPoint = 0;
    LastContourWithPoints = 0;
    for (const ContourRow& c : m_boundary->Contours) {
        const auto it = m_boundary->Points.constFind(c.ID);
        if (it != m_boundary->Points.constEnd() && !it->empty()) {
            LastContourFirstPoint = it->front().ID;
            LastContourWithPoints = c.ID;
        }
    }
}

// Draws the text in window pixels and fills the place and font of the current label record.
// Callers reset Label first, then add kind, keys and text and write the record. The canvas is left
// in MM_HIMETRIC whatever mode it was in.
void PictureComposer::textAtDevice(const QPoint& origin, const QString& text) {
    C->setMapMode(Gdi::MM_TEXT);
    const QSize size = C->textExtent(text);
    C->textOut(origin.x(), origin.y(), text);
    C->setMapMode(Gdi::MM_HIMETRIC);
    Label.Value(9) = origin.x();
    Label.Value(10) = origin.y();
    // The text's rectangle as left, top, right, bottom: an origin of (100, 40) and a size of 30 by
    // 12 give 100, 40, 130, 52.
    Label.Value(13) = origin.x();
    Label.Value(14) = origin.y();
    Label.Value(15) = origin.x() + size.width();
    Label.Value(16) = origin.y() + size.height();
    Label.FontName = C->font.name;
    Label.FontSize = C->fontSize();
}

namespace {
// The extent depends on the map mode, so it is measured in MM_TEXT to get pixels. Unlike
// textAtDevice, this puts back the mode it found.
QSize deviceTextSize(Canvas& c, const QString& text) {
    const int mode = c.setMapMode(Gdi::MM_TEXT);
    const QSize s = c.textExtent(text);
    c.setMapMode(mode);
    return s;
}
} // namespace

void PictureComposer::drawNorthArrow() {
    Canvas& c = *C;
    // These resets come before the early return, so the pen and font are put in order even when no
    // arrow is drawn.
    c.pen.style = Gdi::PS_SOLID;
    c.font.weight = Gdi::FW_NORMAL;
    c.font.italic = c.font.underline = c.font.strikeOut = false;
    // The setting can hide the arrow only on an unturned picture; once the parcel is rotated,
    // north is shown regardless. When hidden, no label record is written either.
    if (!Settings::Flag(Setting::CBShowNord) && Obj.Rotate == 0)
        return;
    const double turn = Obj.Rotate * Doc.PointRotation;
    c.setMapMode(Gdi::MM_TEXT);
    c.pen = CanvasPen{Qt::black, Gdi::PS_INSIDEFRAME, 0};
    c.brush = CanvasBrush{Qt::white, Gdi::BS_CLEAR};
    c.font.color = Qt::black;
    c.font.name = Settings::Text(Setting::DBFontName);
    c.font.charset = Gdi::RUSSIAN_CHARSET;
    c.setFontSize(14);
    const QPoint p(20, 20);
    c.setTextAlign(Gdi::TA_CENTER);
    VlmFunctions::DrawStyledText(c, p.x(), p.y(), 0,
                                 VlmFunctions::MakeTextStyle(c.font.name, 14, 0, turn, 0, 0, c.font.charset),
                                 QStringLiteral("N"));
    c.setTextAlign(Gdi::TA_LEFT);
    // Points turned about p, the vertical coordinate as the northing.
    auto turned = [&](int dx, int dy) {
        // The function takes the vertical coordinate first, so p.y() goes in as X and the results
        // are swapped back when the QPoint is made.
        VlmTypes::TMapPoint t;
        VlmFunctions::MoveRotatePoint(t, p.y(), p.x(), 0, p.y() + dy, p.x() + dx, 0, 0, 0, 0, -turn);
        return QPoint(roundInt(t.Y), roundInt(t.X));
    };
    // The tip is 25 pixels from p and the tail corners 103, with the notch at 99 between them. y
    // grows downward here, so an unturned arrow hangs below the N and points up at it.
    QPolygon left{turned(0, 25), turned(-18, 103), turned(0, 99), turned(0, 25)};
    c.brush = CanvasBrush{Qt::black, Gdi::BS_SOLID};
    c.polygon(left);
    QPolygon right{turned(0, 25), turned(0, 99), turned(19, 103), turned(0, 25)};
    // Only the style changes, so the second half is an outline beside the filled one.
    c.brush.style = Gdi::BS_CLEAR;
    c.polygon(right);
    // Measured before the mode goes back to MM_HIMETRIC, as the record's rectangle is in window
    // pixels.
    const QSize star = c.textExtent(QStringLiteral("*"));
    c.setMapMode(Gdi::MM_HIMETRIC);

    Label.Reset();
    // The star is not painted here; its extent and text only describe the handle at the arrow's
    // right tail corner, right[2]. Without a turn that corner is at (20 + 19, 20 + 103) = (39,
    // 123).
    Label.Kind = LabelKind::NorthHandle;
    Label.OwnerKey = LastContourFirstPoint;
    Label.Text = QStringLiteral("*");
    Label.Value(6) = turn * kDeg;
    Label.Value(8) = -turn * kDeg;
    Label.Value(11) = p.x();
    Label.Value(12) = p.y();
    Label.Value(9) = right[2].x();
    Label.Value(10) = right[2].y();
    Label.Value(13) = right[2].x() - star.width();
    Label.Value(14) = right[2].y() - star.width();
    Label.Value(15) = right[2].x() + star.width();
    Label.Value(16) = right[2].y() + star.height();
    Label.FontName = c.font.name;
    Label.FontSize = 14;
    WriteLabelRecord();
}

void PictureComposer::halfCircles(const QPoint& q, const QPoint& p, double cutIn, bool direction,
                                  bool inner) {
    // q is the vertex and p the far end of the side leaving it. All lengths are page units with y
    // upward, so the vertical reference line runs from q to q.y() + 1200.
    Canvas& c = *C;
    // The point at angle `deg` (clockwise from up) on the circle of radius r about q.
    auto on = [&](double r, double deg) { return roundPoint(QPointF(q) + r * dir(deg * kDeg)); };
    auto arc = [&](double r, double fromDeg, double toDeg) {
        const QPoint a = on(r, fromDeg), b = on(r, toDeg);
        c.arcTo(q.x() - int(r), q.y() - int(r), q.x() + int(r), q.y() + int(r), a.x(), a.y(), b.x(), b.y());
    };
    auto head = [&](double r, double atDeg, double secondDeg) {
        VlmFunctions::DrawLineArrows(c, QPolygon{on(r, atDeg), on(r, secondDeg)}, 30, 1, 2, 0);
    };
    double S = VlmFunctions::DirectionAngle(q.y(), q.x(), p.y(), p.x());
    // Brought to 0 to 360 so that the test against 30 sees a narrow angle only where the side lies
    // just clockwise of up.
    if (S < 0)
        S += 360;
    if (direction) {
        c.moveTo(q);
        c.lineTo(q.x(), q.y() + 1200);
        // A wide angle has its heads inside the arc, each reaching 10° along it. A narrow one has
        // no room for both, so the arc runs 30° past each leg and the heads lie outside: S = 20
        // gives an arc from -30 to 50 with heads from 0 to -10 and from 20 to 30.
        if (S > 30) {
            c.moveTo(q);
            arc(900, 0, S);
            head(900, S, S - 10);
            head(900, 0, 10);
        } else {
            // The pen is put on the arc's start because arcTo joins the current position to it;
            // starting at q would add a stray radius.
            c.moveTo(on(900, -30));
            arc(900, -30, S + 30);
            head(900, 0, -10);
            head(900, S, S + 10);
        }
    }
    // The inner angle's arc starts where it is drawn: no stroke joins it to
    // the pen's last place (the side's end or the direction arrow's head).
    if (inner) {
        // The same choice for the inner angle, with a higher limit because each head here takes
        // 20°: at 40° the two would already meet.
        if (cutIn > 50) {
            c.moveTo(on(600, S));
            arc(600, S, S + cutIn);
            head(600, S, S + 20);
            head(600, S + cutIn, S + cutIn - 20);
        } else {
            c.moveTo(on(600, S - 30));
            arc(600, S - 30, S + cutIn + 30);
            head(600, S, S - 20);
            head(600, S + cutIn, S + cutIn + 20);
        }
    }
}

// The walk over the parcel's contours: the pen, fonts and switches read once,
// the colour-band counters and the last label's direction carried from side
// to side, and the previous point of the ring.
class PictureComposer::ContourWalk {
public:
    // Holds references to the composer, its canvas and the host, so it must not outlive them. Each
    // drawing makes a new walk, which rereads the settings and starts the counters again.
    explicit ContourWalk(PictureComposer& pc)
        : pc(pc), c(*pc.C), h(pc.Doc.Host), turn(pc.Obj.Rotate * pc.Doc.PointRotation) {}

    void setUpCanvas() {
        c.pen = CanvasPen{lineColor, Gdi::PS_INSIDEFRAME, lineWidth};
        c.brush = CanvasBrush{Qt::white, Gdi::BS_CLEAR};
        c.font.color = textColor;
        c.font.name = face;
        c.font.charset = Gdi::RUSSIAN_CHARSET;
        c.setGraphicsMode(Gdi::GM_ADVANCED);
        c.setBkMode(Gdi::TRANSPARENT);
        c.setFontSize(sizeText);
        // Rings are counted from 1 over the whole parcel, not per contour; closeRing moves the
        // cursor on, and RingArea is asked with it.
        pc.Doc.RingCursor = 1;
    }

    void drawContour(const ContourRow& contour) {
        // Set before the contour's points and caption go through WorldToMetafile. The last
        // contour's offsets stay in the document after the walk.
        pc.Doc.OffsetE = contour.Oy;
        pc.Doc.OffsetN = contour.Ox;
        const auto found = pc.m_boundary->Points.constFind(contour.ID);
        // Taken before the rings are drawn, since closeRing raises the counter at each closed
        // ring. After a first contour of two rings the next one is number 3.
        const int plotNumber = contourCounter;
        if (found != pc.m_boundary->Points.constEnd() && !found->empty())
            drawRings(contour, *found);
        if (pc.Obj.AreaShow && h.CheckBox1) {
            // A contour without points passes no rings, leaving CaptionPlace just the stored
            // centre.
            std::vector<Ring> rings;
            if (found != pc.m_boundary->Points.constEnd())
                appendRings(rings, *found);
            const QPointF at = Geometry::CaptionPlace(rings, contour.XCenter, contour.YCenter);
            pc.drawContourCaption(contour.ID, contour.Area, at.x() + contour.Sx, at.y() + contour.Sy, at.x(),
                                  at.y(), contour.Sx, contour.Sy, plotNumber);
        }
    }

private:
    PictureComposer& pc;
    Canvas& c;
    const EditorHost& h;
    const QColor lineColor = settingColor(Setting::edLineColor);
    const int lineWidth = settingInt(Setting::edLineWidth);
    const QColor textColor = settingColor(Setting::edTextColor);
    const QString face = Settings::Text(Setting::DBFontName);
    const int sizeText = settingInt(Setting::DBFontSize);
    const int sizeLen = settingInt(Setting::DBFontSizeLen);
    const int sizeNum = settingInt(Setting::DBFontSizeNum);
    const int sizeOther = settingInt(Setting::DBFontSizeText);
    const bool hideLine = Settings::Flag(Setting::cbHideLine);
    const bool hideNumber = Settings::Flag(Setting::cbHideNumber);
    const bool numbersOutside = Settings::Choice(Setting::rgShowNumbers) == 1;
    // Shows rings whose area is not above zero as well; otherwise ringShown leaves out their
    // lengths, numbers and dots.
    const bool plusRings = Settings::Choice(Setting::RadioGroup7) == 1;
    const bool bands = h.CheckBox4 && h.CheckBox11;
    const double turn;
    // A point with this Mark loses its length label under cbHideLine and its number under
    // cbHideNumber. The angle labels at such a point are left out whatever the settings say.
    const QString marked = QStringLiteral("э");
    // Half the dot's width in page units: 50 hundredths of a millimetre, a dot 1 mm across.
    static constexpr int dot = 50;

    // The colour-band counters: N the side's colour, L the last one, K the
    // ring's first, G the ring's first adjacency direction.
    int N = 1, L = 1, K = 1;
    double G = 0;
    int contourCounter = 1;
    // Carried into the angle labels: whether a length label was drawn and
    // the direction of the last length or number label.
    bool lengthDrawn = false;
    double lastDirection = 0;
    // The point symbol drawn at the previous point.
    int symbolCode = 0;

    // The ring under way: its first point's number, the previous point and
    // its page point.
    double ringFirst = 0;
    bool firstOfRing = true;
    // Points into the boundary's vector, so that vector must not change while the walk runs.
    const PointRow* prev = nullptr;
    QPoint prevPage;

    bool ringShown() const { return pc.Doc.RingArea(pc.Doc.RingCursor) > 0 || plusRings; }

    // Fills the strip lying 60 to 120 units from the line a–b on the given side, in radians. For a
    // = (0, 0), b = (0, 1000) and side π/2 it covers x from 60 to 120 along the whole length.
    void band(const QPointF& a, const QPointF& b, double side, int colour) {
        const QPointF d = dir(side);
        const QColor col = Gdi::colorFromRef(PaletteColor(colour));
        c.pen.color = col;
        c.brush = CanvasBrush{col, Gdi::BS_SOLID};
        c.polygon(QPolygon{roundPoint(b + 60 * d), roundPoint(b + 120 * d), roundPoint(a + 120 * d),
                           roundPoint(a + 60 * d)});
        // The later drawing counts on a clear white brush and the line colour, so both are put
        // back at once.
        c.brush = CanvasBrush{Qt::white, Gdi::BS_CLEAR};
        c.pen.color = lineColor;
    }
    void dotAt(const QPoint& r) {
        c.brush.style = Gdi::BS_SOLID;
        c.ellipse(r.x() - dot, r.y() - dot, r.x() + dot, r.y() + dot);
        c.brush.style = Gdi::BS_CLEAR;
    }
    // The point's symbol (drawn by the symbol layer of the electric-network
    // view) or its dot.
    void symbol(const QPoint& r) {
        const auto it = pc.m_boundary->Symbols.constFind(symbolCode);
        // Code 0 means that no typed point has been met yet, and a code absent from the directory
        // draws nothing.
        if (symbolCode <= 0 || it == pc.m_boundary->Symbols.constEnd())
            return;
        const QPoint at = pc.ToDevice(r) + QPoint(roundInt(it->MoveX), roundInt(it->MoveY));
        c.setMapMode(Gdi::MM_TEXT);
        VlmFunctions::DrawCenteredText(c, at.x(), at.y(), StartData().CurrentScale.toInt(),
                                       VlmFunctions::MakeTextStyle(it->Font, it->Size, 0, 0, 0, 0, 1),
                                       it->Text);
        c.setMapMode(Gdi::MM_HIMETRIC);
    }
    void symbolOrDot(const QPoint& r) {
        if (h.NShowEnergy)
            symbol(r);
        else if (ringShown() && (h.CheckBox1 || !h.CheckBox11))
            dotAt(r);
    }

    void drawRings(const ContourRow& contour, const std::vector<PointRow>& pts) {
        ringFirst = 0;
        firstOfRing = true;
        prev = nullptr;
        prevPage = QPoint();
        for (size_t i = 0; i < pts.size(); ++i) {
            const PointRow& P = pts[i];
            // WorldToMetafile takes the easting first, hence Y before X.
            const QPoint page = pc.Doc.WorldToMetafile(P.Y, P.X);
            // Kept because firstOfRing is cleared below. Without it the opening point would match
            // its own number and close the ring at once.
            const bool opening = firstOfRing;
            if (opening) {
                ringFirst = P.Number;
                symbolCode = P.TypePoint;
                c.moveTo(page);
                firstOfRing = false;
            } else {
                drawSide(contour, P, page, i + 1 == pts.size());
            }
            // Moved on before closeRing is called, so the dot drawn there falls on the closing
            // point itself.
            prev = &P;
            prevPage = page;
            drawAdjacencyArrows(P, page);
            if (!opening && P.Number == ringFirst)
                closeRing(P, page);
        }
        if (h.NShowEnergy)
            symbol(prevPage);
        else if (pc.Doc.RingArea(pc.Doc.RingCursor) > 0 || (plusRings && (h.CheckBox1 || !h.CheckBox11)))
            dotAt(prevPage);
    }

    // The side from the previous point to P with its band and labels, and
    // the previous point's angles and dot.
    void drawSide(const ContourRow& contour, const PointRow& P, const QPoint& page, bool lastPoint) {
        const QPoint dev = pc.ToDevice(page);
        // 1. The line.
        c.pen.color = lineColor;
        // This width is for the side and its half-circles; the normal one is restored before the
        // bands.
        c.pen.width = h.CheckBox7 ? 2 : lineWidth;
        // In the electric-network view the side to the last point and the side closing a ring are
        // left out, so a line isn't drawn as a loop.
        const bool skip = h.NShowEnergy && (lastPoint || P.Number == ringFirst);
        if (h.CheckBox1 && !skip) {
            c.moveTo(prevPage);
            c.lineTo(page);
        }
        // 2, 3. Half-circles of the angles at the previous point.
        if (h.NShowLineDCut || h.NShowLineCutIn)
            pc.halfCircles(prevPage, page, prev->CutIn, h.NShowLineDCut, h.NShowLineCutIn);
        c.pen.width = lineWidth;
        // 4. The segment band.
        if (bands)
            drawSideBand(P, page);
        // 5. The length.
        if (ringShown() && h.CheckBox2 && !(P.Mark == marked && hideLine))
            drawSideLength(P, page);
        // 6. The number.
        if (ringShown() && (h.CheckBox3 || h.NShowPName) && !(P.Mark == marked && hideNumber))
            drawPointNumber(contour, P, dev);
        // 7.
        c.setFontSize(sizeOther);
        // 8, 9. The angles at the previous point.
        if (h.NShowDCut && prev->Mark != marked && prev->DCut != 0)
            drawAngleLabel(contour, P, prev->DCut, P.Movedx, P.Movedy, true);
        // The value and place come from the previous point, but the shift and the VertexKey come
        // from the side's end point, P. An angle of exactly 0 gets no label.
        if (h.NShowCutIn && prev->Mark != marked && prev->CutIn != 0)
            drawAngleLabel(contour, P, prev->CutIn, P.Movecx, P.Movecy, false);
        // 10. The previous point's dot.
        c.setFontSize(sizeText);
        // The dot waits until both sides meeting at the previous point are drawn, so that its
        // white fill covers their ends.
        symbolOrDot(prevPage);
        // 11.
        c.pen.color = lineColor;
        c.moveTo(page);
        // A point without a type leaves the last code in force, so its symbol repeats that of the
        // typed point before it.
        if (P.TypePoint > 0)
            symbolCode = P.TypePoint;
    }

    void drawSideBand(const PointRow& P, const QPoint& page) {
        // The direction from P back to the previous point. Stepping 60 units along it from P, and
        // against it from the previous point, keeps the band clear of both vertices.
        const double a = (P.DCut + P.CutIn) * kDeg - turn * kDeg;
        // The increment below can leave 26, which goes back to the first colour here.
        if (N == 26)
            N = 1;
        band(QPointF(page) + 60 * dir(a), QPointF(prevPage) - 60 * dir(a), a + kPi / 2, N);
        // L keeps this side's colour before N moves on, because the arrow at P has the old colour
        // on one side and the new on the other. Without an arrow at P the colour runs on into the
        // next side.
        L = N;
        if (pc.m_boundary->Vectors.contains(P.ID))
            ++N;
        c.moveTo(page);
    }

    void drawSideLength(const PointRow& P, const QPoint& page) {
        c.setFontSize(sizeLen);
        const QString text = precisionText(P.LenLine, Geometry::LineLength);
        const QPointF mid = (QPointF(prevPage) + QPointF(page)) / 2;
        const QPoint m = pc.ToDevice(roundPoint(mid)) + QPoint(roundInt(P.Movely), roundInt(P.Movelx));
        // The easting is passed first, unlike in halfCircles, so the angle is measured from the
        // east axis and the 15-pixel step falls square to the side. A side due east gives 0 + 180
        // and a step of (0, -15), just above the line.
        double a = VlmFunctions::DirectionAngle(prev->Y, prev->X, P.Y, P.X) + 180;
        // When this side and the one before are both shorter than 4, the label goes to the other
        // side of the line: the step (0, -15) becomes (0, 15).
        if (prev->LenLine < 4 && P.LenLine < 4)
            a += 180;
        a -= turn;
        const QSize s = deviceTextSize(c, text);
        const QPoint origin(roundInt(m.x() + 15 * std::sin(a * kDeg) - s.width() / 2.0),
                            roundInt(m.y() + 15 * std::cos(a * kDeg) - s.height() / 2.0));
        TLabelRecord& Label = pc.Label;
        Label.Reset();
        pc.textAtDevice(origin, text);
        Label.Kind = LabelKind::SegmentLength;
        Label.OwnerKey = P.ID_Polygon;
        Label.VertexKey = P.ID;
        Label.Text = text;
        // Northing first, then easting; the number and angle records store the two the other way
        // round.
        Label.Value(1) = P.X;
        Label.Value(2) = P.Y;
        Label.Value(7) = 15;
        Label.Value(8) = a * kDeg;
        // The midpoint stays in page units and without the shift, while the text's rectangle in
        // the same record is in window pixels.
        Label.Value(11) = mid.x();
        Label.Value(12) = mid.y();
        pc.WriteLabelRecord();
        lengthDrawn = true;
        lastDirection = a * kDeg;
    }

    void drawPointNumber(const ContourRow& contour, const PointRow& P, const QPoint& dev) {
        c.setFontSize(sizeNum);
        const QPoint xy = dev + QPoint(roundInt(P.Moveny), roundInt(P.Movenx));
        const double d = P.DCut;
        const double half = P.CutIn / 2;
        // With this b the step taken at d - b runs along the bisector of the inner angle. For DCut
        // 0, CutIn 90 and no turn, b is 45 and the step is 10 pixels at -45°, up and to the right,
        // between the two sides.
        double b = 90 - half;
        if (90 - half > 360)
            b = 90 - half - 180;
        else if ((half < 15 && !numbersOutside) || (half > 165 && numbersOutside))
            b += 180;
        if (P.LenLine > 2) {
            if (numbersOutside)
                b += 180;
        } else {
            // For a side of 2 or less the outside setting is not applied and b is stretched
            // instead: 100 becomes 250, 40 becomes 120. The first product is at least 225, so the
            // second test can't act on it too.
            if (b >= 90 && b <= 135)
                b *= 2.5;
            if (b < 90)
                b *= 3;
        }
        b -= turn;
        const QString text = VlmFunctions::FloatToStrLocale(P.Number);
        const QSize s = deviceTextSize(c, text);
        const QPoint origin(roundInt(xy.x() + 10 * std::cos((d - b) * kDeg) - s.width() / 2.0),
                            roundInt(xy.y() + 10 * std::sin((d - b) * kDeg) - s.height() / 2.0));
        TLabelRecord& Label = pc.Label;
        Label.Reset();
        pc.textAtDevice(origin, text);
        Label.Kind = LabelKind::PointNumber;
        Label.OwnerKey = contour.ID;
        Label.VertexKey = P.ID;
        Label.Text = text;
        Label.Value(1) = P.Y;
        Label.Value(2) = P.X;
        Label.Value(11) = xy.x();
        Label.Value(12) = xy.y();
        pc.WriteLabelRecord();
        lastDirection = b;
        // The name stands 15 pixels out on the opposite side of the point from the number. It gets
        // no label record, and the text colour must be put back for the labels that follow.
        if (h.CheckBox3 && h.NShowPName) {
            const QSize n = deviceTextSize(c, P.Name);
            c.font.color = Qt::blue;
            c.setMapMode(Gdi::MM_TEXT);
            c.textOut(roundInt(xy.x() + 15 * std::cos((d - b + 180) * kDeg) - n.width() / 2.0),
                      roundInt(xy.y() + 15 * std::sin((d - b + 180) * kDeg) - n.height() / 2.0), P.Name);
            c.setMapMode(Gdi::MM_HIMETRIC);
            c.font.color = textColor;
        }
    }

    // The direction angle or the inner angle at the previous point, shifted
    // by (mx, my).
    void drawAngleLabel(const ContourRow& contour, const PointRow& P, double value, double mx, double my,
                        bool direction) {
        c.setFontSize(sizeText);
        const QPoint xy = pc.ToDevice(prevPage) + QPoint(roundInt(my), roundInt(mx));
        const QString text =
            DmsText::Text(value, 1, QStringLiteral("°"), QStringLiteral("’"), QStringLiteral("\""));
        // The half turn puts the direction label opposite the inner-angle label, so the two at one
        // vertex don't cover each other before their own shifts.
        const double e = (prev->DCut - prev->CutIn / 2 + (direction ? 180 : 0)) * kDeg;
        const QSize s = deviceTextSize(c, text);
        const QPoint origin(roundInt(xy.x() + 30 * std::cos(e) - s.width() / 2.0),
                            roundInt(xy.y() + 30 * std::sin(e) - s.height() / 2.0));
        TLabelRecord& Label = pc.Label;
        Label.Reset();
        pc.textAtDevice(origin, text);
        Label.Kind = direction ? LabelKind::DirectionAngle : LabelKind::InnerAngle;
        Label.OwnerKey = contour.ID;
        Label.VertexKey = P.ID;
        Label.Text = text;
        Label.Value(1) = P.Y;
        Label.Value(2) = P.X;
        // lengthDrawn is not set back during the walk, so from the first length label on this is
        // 15.
        Label.Value(7) = lengthDrawn ? 15 : 0;
        Label.Value(8) = lastDirection;
        Label.Value(11) = prevPage.x();
        Label.Value(12) = prevPage.y();
        pc.WriteLabelRecord();
    }

    // The point's adjacency arrows with their letters, and their colour bands.
    void drawAdjacencyArrows(const PointRow& P, const QPoint& page) {
        const auto vectors = pc.m_boundary->Vectors.constFind(P.ID);
        if (!h.CheckBox4 || P.Closing || vectors == pc.m_boundary->Vectors.constEnd())
            return;
        int l = 0;
        for (const VectorRow& v : *vectors) {
            ++l;
            // DCut + CutIn is the side back to the previous point, and Gradus turns clockwise from
            // it. The picture's turn is taken off last.
            const double S = wrap2Pi((P.DCut + P.CutIn + v.Gradus) * kDeg - turn * kDeg);
            const QPointF V(page);
            const QPoint T = roundPoint(V + 1200 * dir(S));
            c.pen.color = lineColor;
            c.pen.width = lineWidth;
            c.moveTo(page);
            c.lineTo(T);
            if (!h.NShowEnergy)
                drawAdjacencyLetter(P, v, page, T, S);
            if (h.CheckBox11)
                drawAdjacencyBands(P, v, V, T, S, l);
        }
        // Each arrow leaves the pen elsewhere, so it returns to the point.
        c.moveTo(page);
    }

    void drawAdjacencyLetter(const PointRow& P, const VectorRow& v, const QPoint& page, const QPoint& T,
                             double S) {
        const QPointF V(page);
        c.setFontSize(sizeText);
        const QSize s = deviceTextSize(c, v.Litera);
        // The letter is centred 300 units beyond the arrow's tip at 1200.
        const QPoint at = pc.ToDevice(roundPoint(V + 1500 * dir(S)));
        const QPoint origin(roundInt(at.x() - s.width() / 2.0), roundInt(at.y() - s.height() / 2.0));
        TLabelRecord& Label = pc.Label;
        Label.Reset();
        pc.textAtDevice(origin, v.Litera);
        Label.Kind = LabelKind::AdjacencyLetter;
        Label.OwnerKey = P.ID_Polygon;
        Label.VertexKey = P.ID;
        Label.Text = v.Litera;
        Label.Value(1) = T.x();
        Label.Value(2) = T.y();
        Label.Value(6) = (P.DCut + P.CutIn) * kDeg;
        Label.Value(8) = S;
        Label.Value(11) = page.x();
        Label.Value(12) = page.y();
        pc.WriteLabelRecord();
        c.moveTo(T);
        // The head is two strokes from the tip back to 1020 units, 0.05 radians to each side,
        // about 51 units off the shaft. As it is drawn together with the letter, the
        // electric-network view shows plain shafts.
        c.lineTo(roundPoint(V + 1020 * dir(S + 0.05)));
        c.moveTo(T);
        c.lineTo(roundPoint(V + 1020 * dir(S - 0.05)));
    }

    // The bands along the l-th arrow: the next colour on one side, the last
    // one on the other; at the ring's first point one side only.
    void drawAdjacencyBands(const PointRow& P, const VectorRow& v, const QPointF& V, const QPoint& T,
                            double S, int l) {
        // For the first arrow drawSideBand has already moved N on. After a side in colour 3 the
        // first arrow has 4 and 3 beside it, a second one 5 and 4, and the next side goes on with
        // 5.
        if (l > 1) {
            L = N;
            N = N == 25 ? 1 : N + 1;
        }
        int colour;
        if (P.Number != ringFirst) {
            colour = N;
        } else {
            // The ring's last colour isn't known at its first point, so the other side of this
            // arrow is left to closeRing, and G keeps the direction for it. With several arrows
            // here, G ends as that of the last.
            colour = K;
            K = N;
            G = v.Gradus;
        }
        // The band runs from 60 to 900 units along the arrow and so ends before the head, which
        // begins at 1020.
        const QPointF A = V + 60 * dir(S);
        const QPointF B = QPointF(T) - 300 * dir(S);
        band(A, B, S + kPi / 2, colour);
        if (P.Number != ringFirst)
            band(A, B, S - kPi / 2, L);
    }

    // The ring closes at P: the last band, the dot, the next ring.
    void closeRing(const PointRow& P, const QPoint& page) {
        if (bands && !h.NShowEnergy) {
            K = N;
            // The closing point has the first point's place, so adding G finds the first point's
            // arrow again. Its empty side gets the colour the ring ended with.
            const double S = wrap2Pi((P.DCut + P.CutIn + G) * kDeg - turn * kDeg);
            const QPointF V(page);
            const QPointF T = V + 1200 * dir(S);
            band(V + 60 * dir(S), T - 300 * dir(S), S - kPi / 2, K);
            c.moveTo(page);
        }
        c.pen.color = lineColor;
        // The dot is filled with the brush's own colour, so it must be white here.
        c.brush.color = Qt::white;
        // Comes before the cursor moves, because ringShown asks for the area of the ring at the
        // cursor.
        symbolOrDot(prevPage);
        ++pc.Doc.RingCursor;
        ++contourCounter;
        c.setFontSize(sizeText);
        // The next point then opens a new ring, with no side joining it to this one.
        firstOfRing = true;
    }
};

void PictureComposer::drawContours() {
    ContourWalk walk(*this);
    walk.setUpCanvas();
    for (const ContourRow& contour : m_boundary->Contours)
        walk.drawContour(contour);
}

// With the automatic size on, a caption moved from its place is 2 smaller: 10 becomes 8. Contour
// and parcel captions share this rule.
int PictureComposer::captionSize() const {
    const int size = settingInt(Setting::DBFontSize);
    return Settings::Flag(Setting::CBAutoSizeArea) && (Obj.Sx != 0 || Obj.Sy != 0) ? size - 2 : size;
}

namespace {
// The text centred on `at` (halves rounded), in MM_TEXT.
QPoint centredOrigin(Canvas& c, const QPoint& at, const QString& text, double down) {
    const QSize s = deviceTextSize(c, text);
    // `down` places the text's top in heights from `at`. For a height of 20 at y = 100, -0.5 gives
    // 90 to 110, centred, and 0.5 gives 110 to 130, the line right below.
    return QPoint(at.x() - roundInt(s.width() / 2.0), at.y() + roundInt(down * s.height()));
}
QString afterNumberSign(const QString& address) {
    const int at = address.indexOf(QStringLiteral("№"));
    // Whatever follows the sign is kept as it is, spaces included; an address ending in the sign
    // gives an empty text.
    return at < 0 ? QString() : address.mid(at + 1);
}
} // namespace

void PictureComposer::drawContourCaption(int idPolygon, double area, double north, double east,
                                         double xCenter, double yCenter, double sx, double sy,
                                         int plotNumber) {
    Canvas& c = *C;
    const QPoint at = ToDevice(Doc.WorldToMetafile(east, north));
    // Areas are kept in square metres: for type 1, 25000 is divided to 2.5 hectares before
    // rounding.
    const QString text = Obj.AreaType == 1
                             ? precisionText(area / 10000, Geometry::ParcelHectares) + QStringLiteral(" га.")
                             : precisionText(area, Geometry::ParcelArea) + QStringLiteral(" кв.м.");
    c.setFontSize(captionSize());
    const QPoint origin = centredOrigin(c, at, text, -0.5);
    Label.Reset();
    textAtDevice(origin, text);
    Label.Kind = LabelKind::ContourCaption;
    Label.OwnerKey = idPolygon;
    Label.Text = text;
    // The record keeps the unshifted centre and the shift apart, easting first, though the text is
    // drawn at their sum.
    Label.Value(1) = yCenter;
    Label.Value(2) = xCenter;
    Label.Value(11) = sy;
    Label.Value(12) = sx;
    WriteLabelRecord();
    if (Doc.Host.CheckBox8) {
        // A number in the parcel's address takes precedence, so all contours then carry the same
        // one; the counted plot number is used only without it.
        const QString plot = Obj.Address.contains(QStringLiteral("№"))
                                 ? afterNumberSign(Obj.Address)
                                 : QStringLiteral("діл. № ") + QString::number(plotNumber);
        const QPoint second = centredOrigin(c, at, plot, 0.5);
        c.setMapMode(Gdi::MM_TEXT);
        c.textOut(second.x(), second.y(), plot);
        c.setMapMode(Gdi::MM_HIMETRIC);
    }
}

void PictureComposer::drawParcelCaption() {
    Canvas& c = *C;
    const EditorHost& h = Doc.Host;
    std::vector<Ring> rings;
    // The hash gives the contours in no fixed order, which is harmless because rings are gathered
    // contour by contour.
    if (m_boundary)
        for (const std::vector<PointRow>& pts : m_boundary->Points)
            appendRings(rings, pts);
    const QPointF centre = Geometry::CaptionPlace(rings, Obj.XCenter, Obj.YCenter);
    const QPoint at = ToDevice(Doc.WorldToMetafile(centre.y() + Obj.Sy, centre.x() + Obj.Sx));
    const bool sp = Settings::Choice(Setting::RadioGroup26) == 1;
    const QString prefix = sp ? QStringLiteral("S = ") : h.CheckBox10 ? QStringLiteral("Вс. ") : QString();
    QString text;
    // A missing area counts as 0 here, whereas in square metres it leaves the text empty. The
    // label record is written in either case.
    if (Obj.AreaType == 1)
        text = prefix + precisionText(Obj.Area.value_or(0) / 10000, Geometry::ParcelHectares) +
               QStringLiteral(" га.");
    else if (Obj.Area)
        text = prefix + precisionText(*Obj.Area, Geometry::ParcelArea) + QStringLiteral(" кв.м.");
    c.setFontSize(captionSize());
    const QPoint origin = centredOrigin(c, at, text, -0.5);
    Label.Reset();
    textAtDevice(origin, text);
    Label.Kind = LabelKind::ParcelCaption;
    // The caption belongs to the whole parcel but is filed under its last contour with points and
    // that contour's first point, both set by readBoundary.
    Label.OwnerKey = LastContourWithPoints;
    Label.VertexKey = LastContourFirstPoint;
    Label.Text = text;
    Label.Value(1) = centre.y();
    Label.Value(2) = centre.x();
    Label.Value(11) = Obj.Sy;
    Label.Value(12) = Obj.Sx;
    WriteLabelRecord();
    // textAtDevice has gone back to MM_HIMETRIC, and the lines below are measured and placed in
    // pixels.
    c.setMapMode(Gdi::MM_TEXT);
    if (sp) {
        const QString perimeter = QStringLiteral("P = ") +
                                  (Obj.Perimetr ? VlmFunctions::FloatToStrLocale(*Obj.Perimetr) : QString()) +
                                  QStringLiteral(" м.");
        const QSize s = c.textExtent(perimeter);
        c.textOut(at.x() - roundInt(s.width() / 2.0), at.y() + roundInt(s.height() / 2.0), perimeter);
    }
    if (h.CheckBox8) {
        const QString address =
            Obj.Address.contains(QStringLiteral("№")) ? afterNumberSign(Obj.Address) : Obj.Address;
        const QSize s = c.textExtent(address);
        // One and a half heights up puts the address right above the caption: with height 20 at y
        // = 100 the address takes 70 to 90, the caption 90 to 110 and the perimeter 110 to 130.
        c.textOut(at.x() - roundInt(s.width() / 2.0), at.y() - roundInt(1.5 * s.height()), address);
    }
    c.setMapMode(Gdi::MM_HIMETRIC);
}
