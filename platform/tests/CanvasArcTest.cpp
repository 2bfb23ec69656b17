/*
 * Checks which way Canvas::arcTo runs under two map modes, by the points it leaves in a recorded
 * picture. The helper arc() draws one arc and returns its points; the test walks a table of cases
 * over them.
 */
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
// Draws on a circle of radius 900 about the origin and joins the points of all records, so the
// line leading to the arc and the arc itself are checked as one path.
QPolygon arc(int mode, QPoint from, QPoint start, QPoint end) {
    VectorPicture picture;
    Canvas c(picture);
    c.setMapMode(mode);
    c.moveTo(from);
    c.arcTo(-900, -900, 900, 900, start.x(), start.y(), end.x(), end.y());
    EXPECT_EQ(c.penPos(), picture.records().back().points.back());
    QPolygon all;
    for (const PictureRecord& r : picture.records())
        all += r.points;
    return all;
}
} // namespace

TEST(CanvasArc, RunsInTheDeviceContextsSense) {
    // The through point tells the sense: 636 is 900 times cos 45°, on the short quarter, while
    // (-900, 0) lies on the long way round.
    const struct {
        const char* name;
        int mode;
        QPoint start, end;
        QPoint through, last;
        int maxPoints;
    } cases[] = {
        // y up: from up to right clockwise as seen, a quarter.
        {"himetric quarter", Gdi::MM_HIMETRIC, {0, 900}, {900, 0}, {636, 636}, {900, 0}, 50},
        // y down: from up to right counter-clockwise as seen, three quarters.
        {"text three quarters", Gdi::MM_TEXT, {0, -900}, {900, 0}, {-900, 0}, {900, 0}, 140},
        // The ray's point need not lie on the circle.
        {"rays, not points", Gdi::MM_HIMETRIC, {0, 5}, {2000, 0}, {636, 636}, {900, 0}, 50},
        {"equal rays: a full turn", Gdi::MM_HIMETRIC, {900, 0}, {900, 0}, {-900, 0}, {900, 0}, 200},
    };
    for (const auto& c : cases) {
        const QPolygon p = arc(c.mode, {0, 0}, c.start, c.end);
        // Must stop the test here, since p[1] is read below.
        ASSERT_GE(p.size(), 3) << c.name;
        EXPECT_EQ(p.front(), QPoint(0, 0)) << c.name << ": the line from the current position";
        // The start is where its ray meets the circle: {0, 5} gives (0, 900).
        EXPECT_EQ(p[1], c.start.x() == 900 ? QPoint(900, 0) : QPoint(0, c.start.y() > 0 ? 900 : -900))
            << c.name;
        EXPECT_EQ(p.back(), c.last) << c.name;
        EXPECT_TRUE(std::any_of(p.begin(), p.end(),
                                [&](const QPoint& q) { return (q - c.through).manhattanLength() <= 40; }))
            << c.name << ": passes " << c.through.x() << "," << c.through.y();
        EXPECT_LE(p.size(), c.maxPoints) << c.name;
        // The first point is the centre, so it is left out; the tolerance of 1 allows for integer
        // rounding.
        for (const QPoint& q : p.mid(1))
            EXPECT_NEAR(std::hypot(q.x(), q.y()), 900, 1) << c.name;
    }
}
