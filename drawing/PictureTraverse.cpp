// The traverse layer of the parcel picture, drawn from the scheme objects of
// the traverse calculation window.
#include "drawing/PictureTraverse.h"

#include "common/DmsText.h"
#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "data/Data3.h"
#include "drawing/PictureLayersShared.h"
#include "geometry/DrawingPrimitives.h"
#include "platform/dataset/Dataset.h"

#include <cmath>

using namespace PictureLayersShared;
using VlmTypes::TMapObject;
using VlmTypes::TMapStation;

namespace {
// The one link between the calculation window's scheme and the picture: TraverseSchemeLink::Set
// stores it and DrawTraverseLayer fetches it through Get on each call. Nothing here deletes it,
// and while it is null the layer draws nothing.
TraverseScheme* g_scheme = nullptr;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

// Scheme object kinds.
constexpr int KindStation = 0;
constexpr int KindPickets = 1;
constexpr int KindTraverse = 6;
constexpr int KindTie = 9;

// Colours as 0xBBGGRR.
constexpr quint32 kBlue = 0xFF0000;
constexpr quint32 kRed = 0xFF;
constexpr quint32 kGrey = 0x808080;
constexpr quint32 kNavy = 0x800000;

// Exact zeros in both coordinates mark a station without a position, so drawObject puts no length
// or angle on a side that touches it. One zero coordinate alone still counts as placed.
bool atOrigin(const TMapStation& s) {
    return s.X == 0 && s.Y == 0;
}
// An angle brought into 0 up to 360.
double wrap360(double a) {
    // fmod keeps the sign of its first argument, so -90 stays -90 and needs the 360 added to
    // become 270, while 450 comes out as 90 directly.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}
QPoint roundPoint(double x, double y) {
    return QPoint(roundInt(x), roundInt(y));
}
} // namespace

namespace TraverseSchemeLink {
void Set(TraverseScheme* scheme) {
    g_scheme = scheme;
}
TraverseScheme* Get() {
    return g_scheme;
}
} // namespace TraverseSchemeLink

// The hook captures this object and draws on Pc, not on the composer passed to it. The composer
// must outlive the layer, because the destructor clears the hook through Pc; left in place, the
// hook would call into a destroyed object.
PictureTraverse::PictureTraverse(PictureComposer& composer) : Pc(composer), Doc(composer.Doc) {
    Pc.DrawTraverseLayer = [this](PictureComposer&) { DrawTraverseLayer(); };
}

PictureTraverse::~PictureTraverse() {
    Pc.DrawTraverseLayer = nullptr;
}

int PictureTraverse::currentProject() const {
    // A document that supplies its own current rows decides the project, even when their
    // ID_Geodetic is 0. The DM3 dataset is consulted otherwise, and with neither source the result
    // is 0.
    if (Doc.Current)
        return Doc.Current().ID_Geodetic;
    if (DM3 && DM3->TGeodetic && DM3->TGeodetic->isActive() && !DM3->TGeodetic->isEmpty())
        return DM3->TGeodetic->fieldByName(QStringLiteral("ID_Geodetic")).AsInteger();
    return 0;
}

bool PictureTraverse::projectHV(int project) const {
    DrawingSql sql(Doc.Db());
    auto& q = sql.run(QStringLiteral("SELECT {HV} FROM {Geodetic} WHERE {ID_Geodetic} = ?"), {project});
    return q.next() && q.value(0).toBool();
}

namespace {
// One pass of the traverse layer over the scheme objects: the canvas, the
// scheme's view switches and the label record shared by the steps.
class TraverseLayerPass {
public:
    TraverseLayerPass(PictureComposer& pc, const DrawingDocument& doc, const TraverseScheme& scheme, bool hv)
        : Pc(pc), c(*pc.C), L(pc.Label), colour(scheme.Checked(TraverseScheme::nViewColor)),
          pickets(scheme.Checked(TraverseScheme::nViewPoints)),
          lengths(scheme.Checked(TraverseScheme::NShowLine)),
          angles(scheme.Checked(TraverseScheme::NShowCut)), hv(hv), den(denominator()),
          precision(Geometry::Db::RecalcSettingsFromSettings().Precision),
          // Labels turn with the points when the composition turns them.
          turn(doc.Rotate * doc.PointRotation) {}

    // Object k with its stations' page points P.
    void drawObject(const TMapObject& o, int k, const QVector<QPoint>& P) {
        // P must hold one page point per station, in station order. For a traverse the steps also
        // share the canvas position: each entry has to leave it at its own point, since the next
        // entry's line starts from there.
        const QVector<TMapStation>& st = o.Stations;
        const int n = int(st.size());
        for (int i = 0; i < n; ++i) {
            if (o.Kind == KindPickets && pickets)
                drawPicket(st[i], P, k, i);
            // Drawn once, at the first entry and before the squares, so that the white squares
            // cover the ends of the double line. The n test guards P[1].
            if (o.Kind == KindTie && i == 0 && n >= 2)
                drawTieSide(P[0], P[1]);
            if (o.Kind == KindStation || o.Kind == KindTie)
                drawStationSquare(o.Kind, st[i], P[i], k, i);
            if (o.Kind == KindTraverse)
                drawTraverseStation(st, P, k, i);

            const bool measured = o.Kind == KindTraverse || o.Kind == KindPickets;
            // The i < n - 1 test comes first and keeps st[i + 1] in range. It also means the last
            // entry gets neither a length nor an angle.
            const bool sideDrawn = i < n - 1 && !atOrigin(st[i]) && !atOrigin(st[i + 1]);
            if (measured && lengths && sideDrawn && st[i].L != 0)
                drawSideLength(st[i], P[i], P[i + 1], k, i);
            if (measured && angles && sideDrawn && st[i].Lcut != 0)
                drawMeasuredAngle(st, P[i], k, i);
        }
    }

private:
    PictureComposer& Pc;
    Canvas& c;
    TLabelRecord& L;
    const bool colour, pickets, lengths, angles, hv;
    const int den;
    const decltype(Geometry::Db::RecalcSettingsFromSettings().Precision) precision;
    const double turn;

    QColor col(quint32 ref) const { return colour ? Gdi::colorFromRef(ref) : QColor(Qt::black); }
    void plainFont(const char* name, int size, int weight, const QColor& color) {
        c.font.name = QString::fromLatin1(name);
        c.setFontSize(size);
        c.font.weight = weight;
        c.font.italic = c.font.underline = c.font.strikeOut = false;
        c.font.color = color;
    }
    // The record L is shared by the label steps, so it is reset before anything is filled in.
    // Callers add the positions, font and colour afterwards and then write it; object and entry
    // are indexes into the scheme's list and the object's stations.
    void startLabel(int kind, const TMapStation& s, int object, int entry, const QString& text) {
        L.Reset();
        L.Kind = kind;
        L.Text = text;
        L.OwnerKey = roundInt(s.Key);
        L.FirstIndex = object;
        L.SecondIndex = entry;
    }
    // A name label of kinds 31 and 33: top left at the device point shifted
    // half a width left and half a height down, less the name offsets.
    void nameBelow(int kind, const TMapStation& s, const QPoint& p, int object, int entry) {
        // The font must be set by the caller, since the text size depends on it. With a device
        // point of 200, 100, a name 40 by 12 and no offsets, the text starts at 180, 106; a
        // positive mnY moves it left and a positive mnX up.
        const QPoint d = Pc.ToDevice(p);
        const QSize sz = deviceTextSize(c, s.Name);
        const QPoint origin = roundPoint(d.x() - sz.width() / 2.0 - s.mnY, d.y() + sz.height() / 2.0 - s.mnX);
        c.setMapMode(Gdi::MM_TEXT);
        c.textOut(origin.x(), origin.y(), s.Name);
        startLabel(kind, s, object, entry, s.Name);
        L.Value(1) = L.Value(11) = s.Y;
        L.Value(2) = L.Value(12) = s.X;
        L.Value(9) = origin.x();
        L.Value(10) = origin.y();
        setBox(L, origin, sz);
        L.FontName = c.font.name;
        L.FontSize = c.fontSize();
        L.Color = int32_t(Gdi::colorToRef(c.font.color));
        Pc.WriteLabelRecord();
        c.setMapMode(Gdi::MM_HIMETRIC);
    }
    // The direction of the side arriving at entry i; the first entry takes
    // its own side turned back.
    static double arriving(const QVector<TMapStation>& st, int i) {
        // A first side with Dcut 30 gives -150, which isn't wrapped here: drawMeasuredAngle wraps
        // the sum it builds, and drawTraverseStation uses its own in cos and sin alone.
        return i == 0 ? st[0].Dcut - 180 : st[i - 1].Dcut;
    }

    // A picket group: sight lines, marks and names.
    void drawPicket(const TMapStation& s, const QVector<QPoint>& P, int k, int i) {
        const QPoint p = P[i];
        c.pen = CanvasPen{col(kBlue), Gdi::PS_DOT, 30, Gdi::R2_XORPEN};
        c.brush = CanvasBrush{col(kBlue), Gdi::BS_CLEAR};
        if (i >= 1) {
            c.moveTo(P[0]);
            c.lineTo(p);
        }
        c.pen.style = Gdi::PS_SOLID;
        c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
        c.rectangle(p.x() - 90, p.y() - 60, p.x() + 60, p.y() + 90);
        c.brush.style = Gdi::BS_CLEAR;
        c.font.weight = Gdi::FW_NORMAL;
        c.font.italic = c.font.underline = c.font.strikeOut = false;
        if (!Pc.TraverseLabelExists(s.Name, s.Y, s.X)) {
            plainFont("Arial", 7, Gdi::FW_NORMAL, col(kGrey));
            nameBelow(LabelKind::TraversePicket, s, p, k, i);
        }
    }

    // A tie side: a double line with an arrow from its first entry towards
    // its second.
    void drawTieSide(const QPointF& a, const QPointF& b) {
        c.pen = CanvasPen{col(kRed), Gdi::PS_SOLID, 30, Gdi::R2_COPYPEN};
        c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
        const double S = VlmFunctions::DirectionAngle(a.x(), a.y(), b.x(), b.y()) * kDeg;
        // Each line is shifted 42 units square to the side, so the pair lies 84 apart: for S = 0
        // one runs at y + 42 and the other at y - 42.
        for (double side : {S + kPi / 2, S - kPi / 2}) {
            const QPointF off(42 * std::cos(side), 42 * std::sin(side));
            c.moveTo(roundPoint(a.x() + off.x(), a.y() + off.y()));
            c.lineTo(roundPoint(b.x() + off.x(), b.y() + off.y()));
        }
        const double half = std::hypot(b.x() - a.x(), b.y() - a.y()) / 2;
        const QPointF m(a.x() + half * std::cos(S), a.y() + half * std::sin(S));
        auto arm = [&m](double w) {
            return roundPoint(m.x() + 300 * std::cos(w), m.y() + 300 * std::sin(w));
        };
        // The tip lies 300 units past the midpoint, and the barbs end 300 units from it at 135
        // degrees either way. For S = 0 and a midpoint of 500, 0 the points are 288, 212, then
        // 800, 0, then 288, -212.
        c.polyline(QPolygon{arm(S + 3 * kPi / 4), arm(S), arm(S + 5 * kPi / 4)});
    }

    // Squares at stations and tie-side ends; a station's name.
    void drawStationSquare(int kind, const TMapStation& s, const QPoint& p, int k, int i) {
        c.pen = CanvasPen{col(kRed), Gdi::PS_SOLID, 30, Gdi::R2_COPYPEN};
        c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
        c.polygon(QPolygon{QPoint(p.x() - 90, p.y() - 90), QPoint(p.x() - 90, p.y() + 90),
                           QPoint(p.x() + 90, p.y() + 90), QPoint(p.x() + 90, p.y() - 90)});
        if (!s.Name.trimmed().isEmpty() && kind == KindStation && !Pc.TraverseLabelExists(s.Name, s.Y, s.X)) {
            c.brush.style = Gdi::BS_CLEAR;
            plainFont("MS Sans Serif", 8, Gdi::FW_BOLD, Qt::black);
            nameBelow(LabelKind::TraverseStation, s, p, k, i);
        }
        c.moveTo(p);
    }

    // A traverse: lines, circles over their ends, the station's name beside
    // the angle.
    void drawTraverseStation(const QVector<TMapStation>& st, const QVector<QPoint>& P, int k, int i) {
        const TMapStation& s = st[i];
        const QPoint p = P[i];
        const int n = int(st.size());
        c.pen = CanvasPen{col(kBlue), Gdi::PS_SOLID, 30, Gdi::R2_COPYPEN};
        c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
        // The line starts from the canvas position left at P[i - 1]. The circle over that point
        // waits until now so that its white fill covers both lines meeting there.
        if (i >= 1) {
            c.lineTo(p);
            c.ellipse(P[i - 1].x() - 90, P[i - 1].y() - 90, P[i - 1].x() + 90, P[i - 1].y() + 90);
        }
        // The last entry has no following line to trigger its circle, so it draws its own; a
        // traverse of one station gets just this one.
        if (i == n - 1)
            c.ellipse(p.x() - 90, p.y() - 90, p.x() + 90, p.y() + 90);
        plainFont("MS Sans Serif", 8, Gdi::FW_NORMAL, col(kNavy));
        c.brush.style = Gdi::BS_CLEAR;
        double S = arriving(st, i) + turn;
        // With an arriving direction of 90, Lcut 180 and no turn, S is 90 and the name goes 12
        // pixels below the station, as device y grows downwards; with HV on, S is -90 and it goes
        // above.
        S = hv ? S - 90 - s.Lcut / 2 : S - 90 + s.Lcut / 2;
        if (!Pc.TraverseLabelExists(s.Name, s.Y, s.X)) {
            const QPoint d = Pc.ToDevice(p);
            const int lx = roundInt(std::cos(S * kDeg) * 12 + d.x() - s.mnY);
            const int ly = roundInt(std::sin(S * kDeg) * 12 + d.y() - s.mnX);
            const QSize sz = deviceTextSize(c, s.Name);
            const double left = lx - sz.width() / 2.0, top = ly - sz.height() / 2.0;
            c.setMapMode(Gdi::MM_TEXT);
            c.textOut(roundInt(left), roundInt(top), s.Name);
            startLabel(LabelKind::TraverseLineStation, s, k, i, s.Name);
            L.Value(1) = L.Value(11) = s.Y;
            L.Value(2) = L.Value(12) = s.X;
            L.Value(9) = left;
            L.Value(10) = top;
            L.Value(13) = left;
            L.Value(14) = top;
            L.Value(15) = left + sz.width();
            L.Value(16) = top + sz.height();
            L.FontName = c.font.name;
            L.FontSize = c.fontSize();
            L.Color = int32_t(Gdi::colorToRef(c.font.color));
            Pc.WriteLabelRecord();
            c.setMapMode(Gdi::MM_HIMETRIC);
        }
        c.moveTo(p);
    }

    // The side length along the side from p to q, never upside down.
    void drawSideLength(const TMapStation& s, const QPoint& p, const QPoint& q, int k, int i) {
        // With no turn, Dcut 0 gives 90 and is kept, Dcut 45 gives 135 and becomes -45, and Dcut
        // 90 gives 180 and becomes 0. Exactly 90 and 270 aren't flipped.
        double S = wrap360(s.Dcut + 90 + turn);
        if (S > 90 && S < 270)
            S -= 180;
        const QString text = Geometry::RoundByPrecisionText(s.L, 0, 2, precision);
        const QPoint mid = roundPoint(p.x() + (q.x() - p.x()) / 2.0, p.y() + (q.y() - p.y()) / 2.0);
        QPoint m = Pc.ToDevice(mid);
        c.setMapMode(Gdi::MM_TEXT);
        c.setTextAlign(Gdi::TA_CENTER | Gdi::TA_TOP);
        m = roundPoint(m.x() - s.mlY, m.y() - s.mlX);
        // The length takes the colour the station step left in the canvas font, navy for a
        // traverse with colours on, so it has to be drawn after that step.
        const QColor drawn = c.font.color;
        const auto style = VlmFunctions::MakeTextStyle(QStringLiteral("Arial"), 8, 0, S,
                                                       Gdi::colorToRef(drawn), 0, Gdi::RUSSIAN_CHARSET);
        VlmFunctions::DrawStyledText(c, m.x(), m.y(), den, style, text);
        const auto box = Geometry::CalcTextBox(c, m.x(), m.y(), den, style, text);
        const double bw = box.XMax - box.XMin, bh = box.YMax - box.YMin;
        startLabel(LabelKind::TraverseLength, s, k, i, text);
        L.Value(1) = L.Value(11) = p.x();
        L.Value(2) = L.Value(12) = p.y();
        L.Value(8) = S;
        L.Value(9) = m.x();
        L.Value(10) = m.y();
        L.Value(13) = m.x() - bw / 2;
        L.Value(14) = m.y() - bh / 2;
        L.Value(15) = m.x() + bw / 2;
        L.Value(16) = m.y() + bh / 2;
        L.FontName = QStringLiteral("Arial");
        L.FontSize = 8;
        L.Angle = S;
        L.Color = int32_t(Gdi::colorToRef(drawn));
        Pc.WriteLabelRecord();
        // The name steps place their text by its top left corner, so the centred alignment must
        // not stay on.
        c.setTextAlign(Gdi::TA_LEFT | Gdi::TA_TOP);
        c.setMapMode(Gdi::MM_HIMETRIC);
        c.moveTo(p);
    }

    // The measured angle inside the angle, never upside down.
    void drawMeasuredAngle(const QVector<TMapStation>& st, const QPoint& p, int k, int i) {
        const TMapStation& s = st[i];
        // For a first entry with Dcut 30 and no turn this is -150 + 90 = -60, wrapped to 300, so
        // the text isn't flipped. Without the wrap, a sum such as -200 would slip past the range
        // test below, though it means 160.
        double S = wrap360(arriving(st, i) + 90 + turn);
        QPoint d = Pc.ToDevice(p);
        c.setMapMode(Gdi::MM_TEXT);
        d = roundPoint(d.x() - s.mcY, d.y() - s.mcX);
        int lx = roundInt(std::cos((S - 15) * kDeg) * 12 + d.x());
        int ly = roundInt(std::sin((S - 15) * kDeg) * 12 + d.y());
        const QString text = DmsText::Text(s.Lcut, 0, QStringLiteral("° "), QStringLiteral("' "), QString());
        if (S > 90 && S < 270) {
            c.setTextAlign(Gdi::TA_LEFT | Gdi::TA_TOP);
            // Flipped text reads towards the station, so it starts its own width plus 12 pixels
            // away. At S = 180 with text 40 wide it starts 52 pixels to the left and ends 12 short
            // of the station.
            const int w = c.textWidth(text) + 12;
            lx = roundInt(std::cos(S * kDeg) * w + d.x());
            ly = roundInt(std::sin(S * kDeg) * w + d.y());
            S -= 180;
        } else {
            c.setTextAlign(Gdi::TA_LEFT | Gdi::TA_BASELINE);
        }
        const auto style =
            VlmFunctions::MakeTextStyle(QStringLiteral("Arial"), 8, 0, S, 0, 0, Gdi::RUSSIAN_CHARSET);
        VlmFunctions::DrawStyledText(c, lx, ly, den, style, text);
        const auto box = Geometry::CalcTextBox(c, lx, ly, den, style, text);
        startLabel(LabelKind::TraverseAngle, s, k, i, text);
        L.Value(1) = L.Value(11) = s.Y;
        L.Value(2) = L.Value(12) = s.X;
        L.Value(8) = S;
        L.Value(9) = lx;
        L.Value(10) = ly;
        setBox(L, box);
        L.FontName = QStringLiteral("Arial");
        L.FontSize = 8;
        L.Angle = S;
        L.Color = 0;
        Pc.WriteLabelRecord();
        c.setTextAlign(Gdi::TA_LEFT | Gdi::TA_TOP);
        c.setMapMode(Gdi::MM_HIMETRIC);
        c.moveTo(p);
    }
};
} // namespace

int PictureTraverse::loadSchemeObjects(TraverseScheme& scheme) {
    if (!scheme.Exists()) {
        // Resetting to 0 makes a non-zero project load again into the new window. When the current
        // project is 0 as well, nothing is loaded.
        scheme.Create();
        LoadedProject = 0;
    }
    // Set on each draw, and before the pass is built, because the pass reads this switch back from
    // the scheme.
    scheme.SetChecked(TraverseScheme::nViewColor, Doc.Host.nShowGeoColor);
    const int project = currentProject();
    if (project != LoadedProject) {
        // Remembered once loaded: a failed load is tried again next time
        // rather than leaving another project's objects to stand for it.
        scheme.LoadProjectObjects();
        LoadedProject = project;
    }
    return project;
}

void PictureTraverse::DrawTraverseLayer() {
    TraverseScheme* scheme = TraverseSchemeLink::Get();
    if (!scheme)
        return;
    // Must run before Objects() is read, since it may load another project's list.
    const int project = loadSchemeObjects(*scheme);
    Canvas& c = *Pc.C;
    c.pen.color = Qt::black;
    c.pen.width = 15;
    c.font.name = Settings::Text(Setting::DBFontName);
    c.font.charset = Gdi::RUSSIAN_CHARSET;
    const QVector<TMapObject>& objects = scheme->Objects();
    if (objects.isEmpty())
        return;

    TraverseLayerPass pass(Pc, Doc, *scheme, projectHV(project));
    // Going backwards leaves object 0 on top. It also lets the object with the higher index place
    // a shared name first, and k is still the list index that goes into the label record.
    for (int k = int(objects.size()) - 1; k >= 0; --k) {
        const TMapObject& o = objects[k];
        QVector<QPoint> P(o.Stations.size());
        for (int i = 0; i < int(P.size()); ++i)
            P[i] = Doc.WorldToMetafile(o.Stations[i].Y, o.Stations[i].X);
        pass.drawObject(o, k, P);
    }
}
