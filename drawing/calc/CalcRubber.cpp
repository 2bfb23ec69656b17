// The rubber figures of the construction tools that take a free last pick:
// the line by two points and its offset, and the direction of an adjacency
// vector.
#include "common/VlmFunctionsGeodesy.h"
#include "drawing/RubberFigures.h"
#include "drawing/calc/CalcPoints.h"
#include "drawing/calc/CalcTableCommands.h"
#include "platform/picture/Canvas.h"

#include <cmath>
#include <numbers>

using namespace VlmTypes;

// The figure appears only while the last, free point is still to be picked: after two picks for
// the line, after one for the vector.
bool CalcTableCommands::ToolRubberShown() const {
    return (Tool == QLatin1String("n2PntToLine") && Ui.PickedCount == 2) ||
           (Tool == QLatin1String("nNewVector") && Ui.PickedCount == 1);
}

void CalcTableCommands::DrawToolRubber(Canvas& c, double E, double N) {
    if (!ToolRubberShown())
        return;
    if (Tool == QLatin1String("nNewVector")) {
        const Vertex v = pick(0);
        const QPoint at = Doc.WorldToScreen(v.Y, v.X);
        // The quarter turn fits the angle to the screen, where y grows downwards: an angle of 0
        // gives dx = 1 and dy = 0, a stroke to the right.
        const double turn = (VlmFunctions::DirectionAngle(v.Y, v.X, E, N) + 90) * std::numbers::pi / 180;
        const double dx = std::sin(turn), dy = std::cos(turn);
        c.pen.color = Gdi::colorFromRef(33023);
        // The stroke runs from 3 to 40 pixels off the vertex whatever the pointer's distance,
        // since only the direction counts.
        c.moveTo(at.x() + int(std::lround(3 * dx)), at.y() + int(std::lround(3 * dy)));
        c.lineTo(at.x() + int(std::lround(40 * dx)), at.y() + int(std::lround(40 * dy)));
        return;
    }
    const Vertex a = pick(0), b = pick(1);
    // The pointer's distance from b sets the offset, and the angle at b decides the side through
    // the sign of t.
    double t = std::hypot(N - b.X, E - b.Y);
    const double r = VlmFunctions::AngleBetweenLines(a.X, a.Y, b.X, b.Y, N, E, b.X, b.Y);
    if (r > 180 || r < 0)
        t = -t;
    // The two base lines run in opposite directions, so -90 at one end and 90 at the other put
    // both offset points on the same side.
    const TCalcPoint from = CalcPoints::fromLine(a.X, a.Y, a.H, b.X, b.Y, b.H, -90, t);
    const TCalcPoint to = CalcPoints::fromLine(b.X, b.Y, b.H, a.X, a.Y, a.H, 90, t);
    const QPoint p0 = Doc.WorldToScreen(from.Y, from.X), pa = Doc.WorldToScreen(a.Y, a.X),
                 pb = Doc.WorldToScreen(b.Y, b.X), p3 = Doc.WorldToScreen(to.Y, to.X);
    c.polyline(QPolygon{p0, pa, pb, p3});
    RubberFigures::MeasureText(c, pb, p3, RubberFigures::LengthText(std::fabs(t)));
}
