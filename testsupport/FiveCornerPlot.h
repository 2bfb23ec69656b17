#pragma once
// A plot of 1,100.00 m² with five corners, clockwise with north up (X north,
// Y east), as an operator types it: without the closing point, or closed by
// repeating the first corner. Its four typed sides measure 106.24 m
// (19.46 + 33.66 + 33.66 + 19.46) and the closing side 25.00 m, so the
// perimeter is 131.24 m.
#include <vector>

struct PlotCorner {
    double Number;
    double X; // northing
    double Y; // easting
};

constexpr double kPlotArea = 1100.0;
constexpr double kPlotPerimeter = 131.24;
constexpr double kPlotTypedSides = 106.24;

inline std::vector<PlotCorner> FiveCornerPlot(bool closed, double x0 = 5400000, double y0 = 1300000) {
    std::vector<PlotCorner> r = {{1, x0, y0},
                                 {2, x0 + 18.43, y0 - 6.25},
                                 {3, x0 + 46.38, y0 + 12.5},
                                 {4, x0 + 18.43, y0 + 31.25},
                                 {5, x0, y0 + 25}};
    if (closed)
        r.push_back({1, x0, y0});
    return r;
}

// The corners in the point type of a test fixture ({Number, X, Y, ...}).
template <class Point>
std::vector<Point> FiveCornerPlotAs(bool closed, double x0 = 5400000, double y0 = 1300000) {
    std::vector<Point> r;
    for (const PlotCorner& c : FiveCornerPlot(closed, x0, y0)) {
        Point p{};
        p.Number = c.Number;
        p.X = c.X;
        p.Y = c.Y;
        r.push_back(p);
    }
    return r;
}
