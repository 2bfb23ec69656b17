/*
 * Turns the contours of one register table, or the editor's selected objects, into a scaled
 * drawing that is saved as SVG. Loading copies vertices from DM1's datasets into ViewObjects,
 * closes open rings, derives lengths, angles and areas, and ends with the common extent. Drawing
 * maps ground metres to picture units through the centre and Scale, which the fit, zoom and mouse
 * methods change before they redraw. SetControlSize has to run before a fit or a coordinate
 * conversion, because the picture size starts at 0. In points X is the northing and Y the easting,
 * while Min, Max and Center hold the easting first.
 */
#include "map/parcelview/ParcelView.h"

#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "drawing/DrawingDocument.h"
#include "drawing/PictureExport.h"
#include "geometry/CaptionPlace.h"
#include "geometry/GeometryDb.h"
#include "geometry/GeometryRounding.h"
#include "geometry/PolygonBlob.h"
#include "geometry/RingClosure.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatement.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <QDir>

#include <algorithm>
#include <cmath>

using VlmTypes::TArrPoint;
using VlmTypes::TArrPoly;

namespace {
constexpr double kDegree = M_PI / 180;

int roundInt(long double v) {
    return int(VlmFunctions::RoundHalfEven(v));
}

// Adds a single turn, so the input must lie above -360: -90 becomes 270.
double positiveAngle(double a) {
    return a < 0 ? a + 360 : a;
}

// The index after which each ring of the object ends: a ring ends at the
// vertex that repeats its start (at the earliest its fourth vertex).
QVector<bool> ringEnds(const QVector<TArrPoint>& v) {
    // An open last ring leaves no true entry, so callers must handle the vertices after the last
    // end themselves.
    QVector<bool> ends(v.size(), false);
    int k = 0;
    int start = 0;
    for (int i = 0; i < v.size(); ++i) {
        ++k;
        // k already counts vertex i, so the third vertex of a ring can close it. The comparison is
        // exact, with no tolerance, and has to match the closing test in RecalcObject, or labels
        // would use angles worked out for a different split into rings.
        if (k >= 3 && v[i].X == v[start].X && v[i].Y == v[start].Y) {
            ends[i] = true;
            k = 0;
            start = i + 1;
        }
    }
    return ends;
}

Precision::PrecisionSettings precision() {
    return Geometry::Db::RecalcSettingsFromSettings().Precision;
}

// Text centred on the anchor's device point with its top `above` text
// heights above it, in the settings' font size.
void centredText(Canvas& c, const QPoint& anchor, const QString& text, double above) {
    // The anchor must be converted before the switch to MM_TEXT, because the conversion depends on
    // the mapping mode still in force.
    const QPoint d = c.logicalToDevice(anchor);
    const int mode = c.setMapMode(Gdi::MM_TEXT);
    c.setFontSize(VlmFunctions::StrToIntLenient(Settings::Text(Setting::DBFontSize)));
    const int h = c.textHeight(text);
    // Device y grows downwards, so subtracting lifts the text. With a text height of 20, an
    // `above` of 1.5 covers 30 to 10 pixels over the anchor, 0.5 covers 10 over to 10 under, and
    // -0.5 covers 10 to 30 under, so three captions stack on one anchor without overlapping.
    // Horizontal centring comes from the alignment DrawPicture sets on the canvas.
    c.textOut(d.x(), d.y() - roundInt(h * above), text);
    c.setMapMode(mode);
}
} // namespace

ParcelView::ParcelView() = default;
ParcelView::~ParcelView() = default;

// Sizes are in 0.01 mm, 2540 to the inch: 960 pixels at 96 dpi make 25400 units. The lower bound
// of 1 pixel prevents a division by zero below. Neither Scale nor the centre changes here, so a
// new size needs a redraw, and a fit if the view is to fill it.
void ParcelView::SetControlSize(int widthPx, int heightPx, double dpi) {
    widthPx = std::max(widthPx, 1);
    heightPx = std::max(heightPx, 1);
    WmfWidth = std::round(widthPx * 2540.0 / dpi);
    WmfHeight = std::round(heightPx * 2540.0 / dpi);
    UnitsPerPixelX = WmfWidth / widthPx;
    UnitsPerPixelY = WmfHeight / heightPx;
}

// ---- loading ----

void ParcelView::addObject(int key, const QString& name) {
    TArrPoly o;
    o.ID = key;
    o.Name = name;
    ViewObjects.Items.append(o);
}

// Takes the easting before the northing and stores them as Y and X. obj must be an existing index;
// LenLine, DCut and CutIn get their values later in RecalcObject.
void ParcelView::AddVertex(int obj, int id, double sortNumber, double number, const QString& name,
                           double easting, double northing, double height) {
    TArrPoint p;
    p.ID = id;
    p.SortNumber = sortNumber;
    p.Number = number;
    p.Name = name;
    p.Y = easting;
    p.X = northing;
    p.H = height;
    ViewObjects.Items[obj].Points.append(p);
}

void ParcelView::LoadObjects() {
    // Starts from nothing on each call, so a hint without data leaves an empty list and not the
    // previous objects.
    ViewObjects = VlmTypes::TArrObjects();
    const auto loadOne = [this](Dataset* owner, Dataset* points, const char* ownerKey, const char* ownerName,
                                const char* pointKey, bool areas) {
        // A closed or empty point table adds no object at all, not one without vertices.
        if (!owner || !points || !points->isActive() || points->isEmpty())
            return;
        addObject(owner->fieldByName(QString::fromLatin1(ownerKey)).AsInteger(),
                  owner->fieldByName(QString::fromLatin1(ownerName)).AsString());
        const int obj = int(ViewObjects.Items.size()) - 1;
        // The loop moves the dataset's own cursor, so the current record is remembered here and
        // restored afterwards.
        const int keep = points->recNo();
        for (points->first(); !points->eof(); points->next()) {
            const double number = points->fieldByName(QStringLiteral("Number")).AsFloat();
            AddVertex(obj, points->fieldByName(QString::fromLatin1(pointKey)).AsInteger(),
                      points->fieldByName(QStringLiteral("SortNumber")).AsFloat(), number,
                      VlmFunctions::FloatToStrLocale(number),
                      points->fieldByName(QStringLiteral("Y")).AsFloat(),
                      points->fieldByName(QStringLiteral("X")).AsFloat(),
                      points->fieldByName(QStringLiteral("Z")).AsFloat());
        }
        if (keep > 0)
            points->setRecNo(keep);
        // The closing vertex has to be there before RecalcObject, which adds the last area term
        // and the angle at the start only when a ring returns to its first vertex.
        if (areas)
            closeOpenRing(obj);
        RecalcObject(obj);
    };
    // Whether the shape of a kind field (a parcel's ID_Type, a plan
    // contour's ID_TypePlan) is an area, whose open last ring is closed.
    const auto areaKind = [](Dataset* ds, const char* field) {
        // With no open owner record to read the kind from, the contour counts as an area.
        return !ds || !ds->isActive() || ds->isEmpty() ||
               Geometry::ShapeTypeOfKind(ds->fieldByName(QString::fromLatin1(field)).AsInteger()) == 5;
    };
    if (DM1) {
        if (Hint == QLatin1String("Agro"))
            loadOne(DM1->TbAgro, DM1->TbAgroPoint, "ID_Ground", "Name", "ID_Point", true);
        else if (Hint == QLatin1String("Plan"))
            loadOne(DM1->TbPlan, DM1->TbPlanPoint, "ID_Land", "Name", "ID_Point",
                    areaKind(DM1->TbPlan, "ID_TypePlan"));
        else if (Hint == QLatin1String("Servitut"))
            loadOne(DM1->TbServitut, DM1->TbServPoint, "ID_Servitut", "Note", "ID_ServPoint", true);
        else if (Hint == QLatin1String("Limination"))
            loadOne(DM1->TbLimination, DM1->TbLimPoint, "ID_Limination", "Note", "ID_LimPoint", true);
        else if (Hint == QLatin1String("Polygon"))
            loadOne(DM1->TbPolygon, DM1->TbPoint, "ID_Polygon", "Number", "ID_Point",
                    areaKind(DM1->QbObject, "ID_Type"));
        else if (Hint == QLatin1String("Lease"))
            loadLease();
    }
    // Runs even when nothing was loaded, so that the extent of an earlier showing goes back to 0.
    ComputeExtent();
}

// Unlike the other hints, which show the current record's contour, this one walks all lease
// records. The points are read again for each of them and nothing here filters them, so the point
// dataset must follow the current record of polys.
void ParcelView::loadLease() {
    Dataset* polys = DM1->TbLeasePoly;
    Dataset* points = DM1->TbLeasePoint;
    if (!polys->isActive() || polys->isEmpty())
        return;
    const int keep = polys->recNo();
    SqlStatements sql(DbConnection::current());
    for (polys->first(); !polys->eof(); polys->next()) {
        const int idObject = polys->fieldByName(QStringLiteral("ID_Object")).AsInteger();
        const QString address = polys->fieldByName(QStringLiteral("Address")).AsString();
        if (!points->isActive())
            points->open();
        if (!points->isEmpty()) {
            addObject(idObject, address);
            const int obj = int(ViewObjects.Items.size()) - 1;
            for (points->first(); !points->eof(); points->next()) {
                const double number = points->fieldByName(QStringLiteral("Number")).AsFloat();
                AddVertex(obj, points->fieldByName(QStringLiteral("ID_LeasePoint")).AsInteger(),
                          points->fieldByName(QStringLiteral("SortNumber")).AsFloat(), number,
                          VlmFunctions::FloatToStrLocale(number),
                          points->fieldByName(QStringLiteral("Y")).AsFloat(),
                          points->fieldByName(QStringLiteral("X")).AsFloat(),
                          points->fieldByName(QStringLiteral("Z")).AsFloat());
            }
            closeOpenRing(obj);
            RecalcObject(obj);
            // A lease with points of its own is complete here; the query below serves only records
            // without any.
            continue;
        }
        // The whole parcel is leased: its contours' points in one query.
        auto& q = sql.run(QStringLiteral("SELECT L.{ID_Polygon}, P.{ID_Point}, P.{SortNumber}, P.{Number}, "
                                         "P.{Name}, P.{X}, P.{Y}, P.{Z} FROM {Polygon} L, {Point} P "
                                         "WHERE L.{ID_Object} = ? AND P.{ID_Polygon} = L.{ID_Polygon} "
                                         "ORDER BY P.{ID_Polygon}, P.{SortNumber}, P.{ID_Point}"),
                          {idObject});
        // Rows arrive ordered by contour, so a change of ID starts a new object: 7, 7, 7, 9, 9, 9
        // gives two. Without that order one contour would break into several objects. An obj of -1
        // means that none has been started.
        int polygon = 0;
        int obj = -1;
        while (q.next()) {
            const int id = q.value(0).toInt();
            if (obj < 0 || id != polygon) {
                if (obj >= 0) {
                    closeOpenRing(obj);
                    RecalcObject(obj);
                }
                polygon = id;
                addObject(id, address);
                obj = int(ViewObjects.Items.size()) - 1;
            }
            // Columns 6 and 5 are swapped on purpose: Y, the easting, goes first.
            AddVertex(obj, q.value(1).toInt(), q.number(2), q.number(3), q.value(4).toString(), q.number(6),
                      q.number(5), q.number(7));
        }
        // No change of ID follows the last contour, so it is closed and calculated after the loop.
        if (obj >= 0) {
            closeOpenRing(obj);
            RecalcObject(obj);
        }
    }
    if (keep > 0)
        polys->setRecNo(keep);
}

void ParcelView::closeOpenRing(int obj) {
    Geometry::AppendClosingPoint(ViewObjects.Items[obj].Points,
                                 [](TArrPoint& p, double length) { p.LenLine = length; });
}

// One pass over all rings of the object. r is the index of the current ring's first vertex, k the
// number of its vertices met so far, and a twice the signed area. A side's length is kept at its
// end vertex, its direction at its start vertex. Vertices must be in drawing order, with open area
// rings already closed.
void ParcelView::RecalcObject(int obj) {
    TArrPoly& o = ViewObjects.Items[obj];
    QVector<TArrPoint>& v = o.Points;
    // The extent from the first vertex on: 0 is a coordinate like any other.
    double minE = v.isEmpty() ? 0 : v[0].Y, minN = v.isEmpty() ? 0 : v[0].X;
    double maxE = minE, maxN = minN;
    bool started = false;
    double startE = 0, startN = 0;
    int r = 0;
    int k = 0;
    long double a = 0;
    // Sides are rounded before they are added: three sides of 3.333 m give 9.99, not 10.00.
    // LenLine keeps the unrounded length. All rings count, cut-outs included.
    long double p = 0;
    for (int i = 0; i < v.size(); ++i) {
        const double e = v[i].Y, n = v[i].X;
        minE = std::min(minE, e);
        minN = std::min(minN, n);
        maxE = std::max(maxE, e);
        maxN = std::max(maxN, n);
        const auto dist = [&v](int from, int to) {
            return std::hypot(v[to].Y - v[from].Y, v[to].X - v[from].X);
        };
        // The perimeter sums the sides rounded to the centimetre, as the
        // register stores them.
        if (i > 0 && started)
            p += Precision::Round2(dist(i - 1, i));
        // k is 0 on the first vertex of a ring, so no side is measured from the previous ring's
        // closing vertex to it.
        if (k > 0) {
            v[i].LenLine = dist(i - 1, i);
            v[i - 1].DCut = VlmFunctions::DirectionAngle(v[i - 1].X, v[i - 1].Y, v[i].X, v[i].Y);
        }
        if (k > 1) {
            // The angle and the area term belong to the previous vertex, since both need its two
            // neighbours. Each term is (next X - previous X) * own Y. For a 10 m square with X, Y
            // of 0,0; 0,10; 10,10; 10,0; 0,0 the terms are 100, 100, 0 and, at the closing vertex,
            // 0, which makes 200 and an area of 100.
            v[i - 1].CutIn = positiveAngle(VlmFunctions::AngleBetweenLines(
                v[i].X, v[i].Y, v[i - 1].X, v[i - 1].Y, v[i - 2].X, v[i - 2].Y, v[i - 1].X, v[i - 1].Y));
            a += ((long double)v[i].X - v[i - 2].X) * v[i - 1].Y;
        }
        ++k;
        if (k >= 3 && started && e == startE && n == startN) {
            // The closing vertex is the first one again, so both get the same direction and angle,
            // worked out from the ring's last side and its first. Index r + 1 exists because a
            // ring closes at its third vertex at the earliest.
            v[i].DCut = v[r].DCut;
            const double angle = positiveAngle(VlmFunctions::AngleBetweenLines(
                v[r + 1].X, v[r + 1].Y, v[i].X, v[i].Y, v[i - 1].X, v[i - 1].Y, v[i].X, v[i].Y));
            v[i].CutIn = angle;
            v[r].CutIn = angle;
            a += ((long double)v[r + 1].X - v[i - 1].X) * v[i].Y;
            // Resetting k, started and r together makes the next vertex the start of a new ring; a
            // value left over would join the two rings.
            k = 0;
            started = false;
            r = i + 1;
        } else if (!started) {
            started = true;
            startE = e;
            startN = n;
        }
    }
    // The sign is dropped only after all rings are summed, so a ring running the opposite way
    // round is subtracted: 200 and -50 give an area of 75.
    o.Area = v.size() > 1 ? double(std::fabs(a / 2)) : double(a);
    o.Perimeter = double(p);
    o.Min = {minE, minN, 0, 0, 0};
    o.Max = {maxE, maxN, 0, 0, 0};
    o.Center = {minE + (maxE - minE) / 2, minN + (maxN - minN) / 2, 0, 0, 0};
}

void ParcelView::ComputeExtent() {
    ExtentMinE = ExtentMinN = ExtentMaxE = ExtentMaxN = 0;
    bool any = false;
    for (const TArrPoly& o : ViewObjects.Items) {
        // An object without vertices has zero bounds, which would stretch the extent to the
        // origin. For the same reason the first object with vertices sets the bounds instead of
        // being compared with 0.
        if (o.Points.isEmpty())
            continue;
        if (!any) {
            ExtentMinE = o.Min[0], ExtentMinN = o.Min[1];
            ExtentMaxE = o.Max[0], ExtentMaxN = o.Max[1];
            any = true;
            continue;
        }
        ExtentMinE = std::min(ExtentMinE, o.Min[0]);
        ExtentMinN = std::min(ExtentMinN, o.Min[1]);
        ExtentMaxE = std::max(ExtentMaxE, o.Max[0]);
        ExtentMaxN = std::max(ExtentMaxN, o.Max[1]);
    }
    ExtentMidE = ExtentMaxE - (ExtentMaxE - ExtentMinE) / 2;
    ExtentMidN = ExtentMaxN - (ExtentMaxN - ExtentMinN) / 2;
}

// ---- the editor's selection ----

QVector<TArrPoly> ParcelView::shownObjects() const {
    if (Hint != QLatin1String("Objects"))
        return ViewObjects.Items;
    QVector<TArrPoly> shown;
    if (!Editor)
        return shown;
    // An object can occur in the selection more than once; it is shown once, at its first place.
    QSet<int> seen;
    for (const VlmTypes::TSelObjectItem& s : Editor->Selection.Items) {
        if (s.ObjectIndex < 0 || s.ObjectIndex >= Editor->Model.Items.size() || seen.contains(s.ObjectIndex))
            continue;
        seen.insert(s.ObjectIndex);
        // Works on a copy, so the shift below leaves the editor's model as it is. With Oy 1000 and
        // Ox 2000, a Min of 5, 8 becomes 1005, 2008. The points are used without a shift.
        TArrPoly o = Editor->Model.Items[s.ObjectIndex];
        // The editor keeps an object's extent and centre from its offsets.
        for (VlmTypes::TCorner* c : {&o.Min, &o.Max, &o.Center}) {
            (*c)[0] += o.Oy;
            (*c)[1] += o.Ox;
        }
        shown.append(o);
    }
    return shown;
}

std::array<double, 4> ParcelView::selectionFrame() const {
    // Stays all zero when no object with vertices is selected; FitView then centres on 0, 0 at its
    // default scale.
    std::array<double, 4> f{0, 0, 0, 0};
    bool any = false;
    for (const TArrPoly& o : shownObjects()) {
        if (o.Points.isEmpty())
            continue;
        if (!any) {
            f = {o.Min[0], o.Min[1], o.Max[0], o.Max[1]};
            any = true;
            continue;
        }
        f[0] = std::min(f[0], o.Min[0]);
        f[1] = std::min(f[1], o.Min[1]);
        f[2] = std::max(f[2], o.Max[0]);
        f[3] = std::max(f[3], o.Max[1]);
    }
    return f;
}

// ---- view ----

void ParcelView::FitView() {
    double width = 0, height = 0;
    if (Hint == QLatin1String("Objects")) {
        const auto f = selectionFrame();
        CentreE = (f[0] + f[2]) / 2;
        CentreN = (f[1] + f[3]) / 2;
        width = std::fabs(f[2] - f[0]);
        height = std::fabs(f[3] - f[1]);
    } else {
        CentreE = ExtentMidE;
        CentreN = ExtentMidN;
        width = ExtentMaxE - ExtentMinE;
        height = ExtentMaxN - ExtentMinN;
    }
    // An axis without extent takes 1:200 (500 units per metre).
    const double h = width != 0 ? WmfWidth / (width * 1.1) : 500;
    const double v = height != 0 ? WmfHeight / (height * 1.1) : 500;
    // The smaller scale lets both axes fit, and the factor 1.1 leaves a margin. For 100 x 50 m on
    // 22000 x 16500 units, h is 22000 / 110 = 200 and v is 16500 / 55 = 300, so Scale becomes 200,
    // which is 1:500.
    Scale = std::min(h, v);
    // Cleared here, so one request causes one fit and later zooms and moves are kept.
    RefitPending = false;
}

// Picture y is 0 at the top edge and -WmfHeight at the bottom. At Scale 200 on 22000 x 16500
// units, a point 10 m east and 5 m north of the centre lands at 13000, -7250.
QPoint ParcelView::WorldToPicture(double e, double n) const {
    return QPoint(roundInt(((long double)e - CentreE) * Scale + WmfWidth / 2),
                  roundInt(((long double)n - CentreN) * Scale - WmfHeight / 2));
}

// Inverse of WorldToPicture apart from its rounding, so v is negative below the top edge. Scale
// must not be 0.
QPointF ParcelView::ScreenToWorld(double u, double v) const {
    return QPointF((u - WmfWidth / 2) / Scale + CentreE, (WmfHeight / 2 + v) / Scale + CentreN);
}

void ParcelView::SetScale(int mode, double value) {
    if (mode == 0)
        Scale = value * 100000;
    else if (mode == 1)
        Scale *= 2;
    else if (mode == 2)
        Scale /= 2;
    // The centre stays where it is. If RefitPending is still set, DrawPicture fits the view first
    // and replaces the scale chosen here.
    DrawPicture();
}

void ParcelView::ZoomToRectangle(int mode) {
    if (mode == 4) {
        // Mouse y grows downwards and picture y upwards, hence the minus. Both corners must be
        // converted before Scale or the centre changes, because the conversion uses the old view.
        const QPointF a = ScreenToWorld(DownPos.x() * UnitsPerPixelX, -DownPos.y() * UnitsPerPixelY);
        const QPointF b = ScreenToWorld(MovePos.x() * UnitsPerPixelX, -MovePos.y() * UnitsPerPixelY);
        // The rectangle needs a width and a height, which MouseUp checks before it calls with mode
        // 4. A drag over 20 x 10 m on 22000 x 16500 units gives the smaller of 1000 and 1500, so
        // 1:100.
        Scale = std::min(WmfWidth / (std::fabs(a.x() - b.x()) * 1.1),
                         WmfHeight / (std::fabs(a.y() - b.y()) * 1.1));
        CentreE = (a.x() + b.x()) / 2;
        CentreN = (a.y() + b.y()) / 2;
    }
    DrawPicture();
}

// ---- picture ----

QString ParcelView::PictureFile() {
    return QDir(StartData().StartPath).filePath(QStringLiteral("map.svg"));
}

bool ParcelView::SegmentLabelled(double e1, double n1, double e2, double n2) {
    // Adding 0.0 makes -0 and +0 one key.
    SegmentKey k{e1 + 0.0, n1 + 0.0, e2 + 0.0, n2 + 0.0};
    // The end with the smaller easting, then northing, goes first, so a border shared by two
    // neighbours gives one key although each runs along it the other way. Coordinates must match
    // exactly to count as the same side.
    if (std::tie(k.e2, k.n2) < std::tie(k.e1, k.n1))
        k = {k.e2, k.n2, k.e1, k.n1};
    if (m_labelled.contains(k))
        return true;
    m_labelled.insert(k);
    return false;
}

void ParcelView::DrawPicture() {
    if (RefitPending)
        FitView();
    m_labelled.clear();
    auto picture = std::make_shared<VectorPicture>(VectorPicture::screenDpi());
    picture->setSize(int(WmfWidth), int(WmfHeight));
    {
        // The canvas lives only in this block, so it is gone before the picture is kept and
        // exported.
        Canvas c(*picture);
        c.setGraphicsMode(Gdi::GM_ADVANCED);
        c.setBkMode(Gdi::TRANSPARENT);
        // One unit is 0.01 mm and y points up, which is why the sheet below is drawn to a negative
        // height.
        c.setMapMode(Gdi::MM_HIMETRIC);
        c.pen = CanvasPen{Qt::white, Gdi::PS_SOLID, 1, Gdi::R2_COPYPEN};
        c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
        c.rectangle(0, 0, int(WmfWidth), -int(WmfHeight));
        c.pen = CanvasPen{Qt::black, Gdi::PS_SOLID, 15, Gdi::R2_COPYPEN};
        c.font.name = Settings::Text(Setting::DBFontName);
        c.font.charset = 204;

        const QVector<TArrPoly> objects = shownObjects();
        if (Show.Line)
            for (const TArrPoly& o : objects) {
                const QVector<bool> ends = ringEnds(o.Points);
                QPolygon ring;
                for (int i = 0; i < o.Points.size(); ++i) {
                    ring << WorldToPicture(o.Points[i].Y, o.Points[i].X);
                    // Each ring is its own polyline; otherwise a line would run from one ring's
                    // end to the next ring's start.
                    if (ends[i]) {
                        c.polyline(ring);
                        ring.clear();
                    }
                }
                if (!ring.isEmpty())
                    c.polyline(ring);
            }
        if (Show.Points) {
            // The white filled circles, 1 mm across, cover the line ends beneath them, so they
            // have to come after the lines.
            c.brush = CanvasBrush{Qt::white, Gdi::BS_SOLID};
            for (const TArrPoly& o : objects)
                for (const TArrPoint& p : o.Points) {
                    const QPoint q = WorldToPicture(p.Y, p.X);
                    c.ellipse(q.x() - 50, q.y() - 50, q.x() + 50, q.y() + 50);
                }
        }
        c.brush.style = Gdi::BS_CLEAR;
        c.setTextAlign(Gdi::TA_CENTER | Gdi::TA_TOP);
        // 50 picture units, or 0.5 mm, as metres on the ground. Label offsets in multiples of s
        // therefore keep their size on paper at any scale: at Scale 200, s is 0.25 m and 10 * s is
        // 2.5 m, again 5 mm.
        const double s = 50 / Scale;
        const Precision::PrecisionSettings prec = precision();
        if (Show.Length || Show.NumPoints)
            for (const TArrPoly& o : objects) {
                const QVector<TArrPoint>& v = o.Points;
                if (v.size() < 2)
                    continue;
                const QVector<bool> ends = ringEnds(v);
                for (int i = 0; i + 1 < v.size(); ++i) {
                    // Nothing joins a ring's closing vertex to the next ring,
                    // and the closing vertex repeats its ring's first number.
                    if (ends[i])
                        continue;
                    const double d = v[i].DCut * kDegree;
                    // The label stands beside the middle of the side, to the left of its
                    // direction: a side running north has direction 0 and its label moves west.
                    // For a ring drawn clockwise that is outside. SegmentLabelled also records the
                    // side, so it must be asked only when the length is really written.
                    if (Show.Length && !SegmentLabelled(v[i].Y, v[i].X, v[i + 1].Y, v[i + 1].X)) {
                        const double e = (v[i].Y + v[i + 1].Y) / 2 + std::sin(d - 90 * kDegree) * 10 * s;
                        const double n = (v[i].X + v[i + 1].X) / 2 + std::cos(d - 90 * kDegree) * 10 * s;
                        centredText(c, WorldToPicture(e, n),
                                    Geometry::RoundByPrecisionText(v[i + 1].LenLine, 0, 2, prec), 0.5);
                    }
                    if (Show.NumPoints) {
                        // Turns from the outgoing side by half the angle at the vertex, so the
                        // number stands between the two sides: direction 90 and angle 90 give 135,
                        // south-east of the vertex.
                        const double t = d + v[i].CutIn * kDegree / 2;
                        centredText(
                            c, WorldToPicture(v[i].Y + std::sin(t) * 7 * s, v[i].X + std::cos(t) * 7 * s),
                            VlmFunctions::FloatToStrLocale(v[i].Number), 0.5);
                    }
                }
            }
        if (Show.NumObj || Show.Area || Show.Perimetr) {
            int areaType = 0;
            if (DM1 && DM1->QbObject->isActive() && !DM1->QbObject->isEmpty())
                areaType = DM1->QbObject->fieldByName(QStringLiteral("Area_Type")).AsInteger();
            const bool prefix = Settings::Choice(Setting::RadioGroup26) == 1;
            for (const TArrPoly& o : objects) {
                // The captions stand on the area, never on a cut-out.
                std::vector<Geometry::CaptionRing> rings;
                const QVector<bool> ends = ringEnds(o.Points);
                for (int i = 0; i < o.Points.size(); ++i) {
                    // A new ring starts at the first vertex and after each ring end; the closing
                    // vertex stays with the ring it closes.
                    if (rings.empty() || (i > 0 && ends[i - 1]))
                        rings.emplace_back();
                    rings.back().push_back(QPointF(o.Points[i].X, o.Points[i].Y));
                }
                // Northing comes first in the rings, in the centre passed here and in the result,
                // so the next line swaps the result back to easting first.
                const QPointF place = Geometry::CaptionPlace(rings, o.Center[1], o.Center[0]);
                const QPoint centre = WorldToPicture(place.y(), place.x());
                if (Show.NumObj) {
                    // Only the text after the number sign is shown, so a name ending in "№7" gives
                    // "7"; a name without the sign is shown whole.
                    const int mark = o.Name.indexOf(QChar(0x2116));
                    centredText(c, centre, mark >= 0 ? o.Name.mid(mark + 1) : o.Name, 1.5);
                }
                if (Show.Area) {
                    QString text;
                    // Type 1 shows hectares, so 12345 square metres are passed on as 1.2345. Other
                    // types show square metres and write no caption for a zero area.
                    if (areaType == 1)
                        text = Geometry::RoundByPrecisionText(o.Area / 10000, 4, 0, prec) +
                               QStringLiteral(" га.");
                    else if (o.Area != 0)
                        text = Geometry::RoundByPrecisionText(o.Area, 2, 0, prec) + QStringLiteral(" кв.м.");
                    if (!text.isEmpty())
                        centredText(c, centre, (prefix ? QStringLiteral("S = ") : QString()) + text, 0.5);
                }
                if (Show.Perimetr)
                    centredText(c, centre,
                                QStringLiteral("P = ") +
                                    Geometry::RoundByPrecisionText(o.Perimeter, 0, 2, prec) +
                                    QStringLiteral(" м."),
                                -0.5);
            }
        }
    }
    m_labelled.clear();
    // The previous picture stays in place until the new one is fully composed.
    Picture = picture;
    PictureExport::WriteSvg(*picture, PictureFile());
}

// ---- status bar ----

ParcelView::Status ParcelView::ShowStatus(double u, double v) const {
    Status st;
    // Ratio of paper to ground: Scale 200 gives 0.002 and "M 1:500", Scale 200000 gives 2 and "M
    // 2:1".
    const double d = Scale / 100000;
    if (d == 0)
        st.Scale = QStringLiteral("M 1:1");
    else if (d >= 1)
        st.Scale = QStringLiteral("M %1:1").arg(VlmFunctions::RoundHalfEven(d));
    else
        st.Scale = QStringLiteral("M 1:%1").arg(VlmFunctions::RoundHalfEven(1 / d));
    st.ScaleBox = d == 0 ? QStringLiteral("1") : QString::number(VlmFunctions::RoundHalfEven(1 / d));
    if (Scale != 0)
        st.Zoom = QStringLiteral("Zoom: %1x%2 m")
                      .arg(VlmFunctions::RoundHalfEven(WmfWidth / Scale))
                      .arg(VlmFunctions::RoundHalfEven(WmfHeight / Scale));
    else
        st.Zoom = QStringLiteral("Zoom: %1x%2 m")
                      .arg(VlmFunctions::RoundHalfEven(WmfWidth))
                      .arg(VlmFunctions::RoundHalfEven(WmfHeight));
    if (u != 0 || v != 0) {
        const QPointF w = ScreenToWorld(u, v);
        const Precision::PrecisionSettings prec = precision();
        // The X shown is the northing, which ScreenToWorld returns as y.
        st.X = QStringLiteral("X = ") + Geometry::RoundByPrecisionText(w.y(), 1, 0, prec);
        st.Y = QStringLiteral("Y = ") + Geometry::RoundByPrecisionText(w.x(), 1, 0, prec);
    }
    return st;
}

ParcelView::Status ParcelView::LastStatus() const {
    return ShowStatus(MovePos.x() * UnitsPerPixelX, -MovePos.y() * UnitsPerPixelY);
}

// ---- mouse ----

void ParcelView::SelectTool(Tool tool) {
    ActiveTool = tool;
    Cursor = tool == Tool::Zoom ? 10 : 12;
    // Drops a drag begun with the other tool; its MouseUp then finds Pressed false and does
    // nothing.
    Pressed = false;
    FrameVisible = false;
}

void ParcelView::MouseDown(const QPoint& pos, Qt::MouseButton button) {
    DownPos = pos;
    // Makes a click without movement end with a zero distance in MouseUp.
    MovePos = pos;
    Pressed = true;
    DownButton = button;
    FrameVisible = false;
    if (ActiveTool == Tool::Zoom)
        Cursor = button == Qt::LeftButton ? 10 : 11;
}

bool ParcelView::MouseMove(const QPoint& pos, Qt::MouseButtons buttons) {
    MovePos = pos;
    bool frame = false;
    // The comparison holds for exactly one button, so a drag with both held starts no frame. Once
    // set, FrameVisible stays on until the button is released, even if the pointer returns to its
    // start.
    if (Pressed && (buttons == Qt::LeftButton || buttons == Qt::RightButton) && pos != DownPos) {
        FrameVisible = true;
        frame = true;
    }
    if (ActiveTool == Tool::Zoom)
        Cursor = buttons == Qt::LeftButton ? 11 : 10;
    else
        Cursor = 12;
    return frame;
}

void ParcelView::MouseUp(Qt::MouseButton button) {
    if (!Pressed)
        return;
    // The distance ends at the last position MouseMove reported, since the release brings none of
    // its own.
    const int dx = MovePos.x() - DownPos.x();
    const int dy = MovePos.y() - DownPos.y();
    Pressed = false;
    const bool frame = FrameVisible;
    FrameVisible = false;
    if (ActiveTool == Tool::Move) {
        if (frame && (dx != 0 || dy != 0)) {
            // The centre moves against the drag so that the ground follows the pointer. With 25
            // units per pixel and Scale 200, 80 pixels to the right move it 10 m west; dragging
            // down moves it north.
            CentreE -= dx * UnitsPerPixelX / Scale;
            CentreN += dy * UnitsPerPixelY / Scale;
            DrawPicture();
        }
        return;
    }
    Cursor = 10;
    if (button == Qt::LeftButton) {
        // A frame without width or height would make ZoomToRectangle divide by zero, so a purely
        // horizontal or vertical drag counts as a click and doubles the scale.
        if (frame && dx != 0 && dy != 0)
            ZoomToRectangle(4);
        else
            SetScale(1);
    } else if (button == Qt::RightButton) {
        // A right-button frame only redraws the current view; a right click halves the scale.
        if (frame && dx != 0 && dy != 0)
            ZoomToRectangle(5);
        else
            SetScale(2);
    }
}
