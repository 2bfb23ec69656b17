// Writes the results of the area correction and of the centre line on
// generated cases as JSON, for check_construction_tools.py to compare with
// python3-shapely. Coordinates as (easting, northing), the map's (x, y).
// Usage: vlm_drawing_shapely_tools <output.json>.
#include "drawing/AreaCorrection.h"
#include "drawing/CentreLine.h"
#include "drawing/DrawingDocument.h"
#include "drawing/EditorHost.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace VlmTypes;

namespace {
const Precision::PrecisionSettings kSettings;

double rounded(double v) {
    return Precision::RoundByPrecision(v, Precision::Coordinates, 0, kSettings);
}

// A 20 m square corrected to the target, its ring rounded as it is stored.
QJsonObject areaCase(double target) {
    EditorHost host;
    DrawingDocument doc(host);
    TArrPoly o;
    o.LayerKind = LayerParcel;
    o.ObjectKind = ObjectPolygon;
    o.ID_Polygon = 1;
    const double xy[5][2] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}};
    for (const auto& p : xy) {
        TArrPoint v;
        v.X = 5400000 + p[0];
        v.Y = 1300000 + p[1];
        o.Points.append(v);
    }
    doc.Model.Items.append(o);
    doc.RecalcObject(0);
    const AreaCorrection::Outcome out =
        AreaCorrection::Correct(doc.Model, 0, 0, 1, target, 400, [&doc](int i) { doc.RecalcObject(i); });
    QJsonArray ring;
    for (const TArrPoint& v : doc.Model.Items[0].Points)
        ring.append(QJsonArray{rounded(v.Y), rounded(v.X)});
    return {{"target", target}, {"passes", out.Passes}, {"ring", ring}};
}

// A strip 100 m by 10 m along the north axis, ten vertices per long side:
// staggered, the inner ones of the east side halfway between those of the
// west side (sixteen midpoints); opposite, each inner vertex facing one of
// the other side (eight midpoints, found from both sides).
QJsonObject stripCase(bool reversed, bool staggered = true) {
    std::vector<CentreLine::PlanPoint> ring{{0, 5}};
    const double step = 100.0 / 9;
    for (int i = 0; i < 10; ++i)
        ring.push_back({i * step, 0});
    ring.push_back({100, 5});
    for (int i = 9; i >= 0; --i)
        ring.push_back({i * step - (staggered && i > 0 && i < 9 ? step / 2 : 0), 10});
    int s = 0, e = 11;
    if (reversed) {
        std::reverse(ring.begin(), ring.end());
        s = int(ring.size()) - 1 - s;
        e = int(ring.size()) - 1 - e;
    }
    QJsonArray polygon, line;
    for (const auto& p : ring)
        polygon.append(QJsonArray{p.Y, p.X});
    for (const auto& p : CentreLine::Build(ring, s, e, kSettings))
        line.append(QJsonArray{p.Y, p.X});
    return {{"polygon", polygon}, {"line", line}, {"midpoints", staggered ? 16 : 8}};
}

// The same strip turned by `degrees` about its start S, moved to real
// coordinates and stored in millimetres; walked one way round. The exact
// long sides go with it (easting, northing), unrounded.
QJsonObject turnedStripCase(int degrees, bool staggered) {
    const double a = degrees * M_PI / 180, c = std::cos(a), sn = std::sin(a);
    const double x0 = 5432100, y0 = 1309800;
    // Local (along, across) -> stored (northing, easting): along the turned
    // axis from S, across to its right.
    auto place = [&](double along, double across) {
        return CentreLine::PlanPoint{x0 + along * c - (across - 5) * sn, y0 + along * sn + (across - 5) * c};
    };
    std::vector<CentreLine::PlanPoint> ring{place(0, 5)};
    const double step = 100.0 / 9;
    for (int i = 0; i < 10; ++i)
        ring.push_back(place(i * step, 0));
    ring.push_back(place(100, 5));
    for (int i = 9; i >= 0; --i)
        ring.push_back(place(i * step - (staggered && i > 0 && i < 9 ? step / 2 : 0), 10));
    for (auto& p : ring)
        p = {rounded(p.X), rounded(p.Y)};
    QJsonArray polygon, line, sides;
    for (const auto& p : ring)
        polygon.append(QJsonArray{p.Y, p.X});
    for (const auto& p : CentreLine::Build(ring, 0, 11, kSettings))
        line.append(QJsonArray{p.Y, p.X});
    for (double across : {0.0, 10.0}) {
        const CentreLine::PlanPoint b = place(0, across), e = place(100, across);
        sides.append(QJsonArray{QJsonArray{b.Y, b.X}, QJsonArray{e.Y, e.X}});
    }
    const CentreLine::PlanPoint axis = place(1, 5);
    return {{"degrees", degrees},
            {"staggered", staggered},
            {"polygon", polygon},
            {"line", line},
            {"sides", sides},
            {"axis", QJsonArray{axis.Y - y0, axis.X - x0}},
            {"midpoints", staggered ? 16 : 8}};
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.json>\n", argv[0]);
        return 2;
    }
    QJsonArray areas{areaCase(500), areaCase(437.77), areaCase(123.4)};
    QJsonArray strips{stripCase(false), stripCase(true), stripCase(false, false), stripCase(true, false)};
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::WriteOnly))
        return 2;
    QJsonArray turned;
    for (int degrees = 0; degrees < 360; ++degrees)
        for (bool staggered : {true, false})
            turned.append(turnedStripCase(degrees, staggered));
    f.write(QJsonDocument(QJsonObject{{"areas", areas}, {"strips", strips}, {"turned", turned}}).toJson());
    return 0;
}
