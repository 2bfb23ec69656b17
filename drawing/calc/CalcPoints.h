#pragma once
// Small constructors of computed points for the construction tools.
#include "common/VlmFunctionsGeodesy.h"

namespace CalcPoints {
inline VlmTypes::TCalcPoint fromLine(double X1, double Y1, double H1, double X2, double Y2, double H2,
                                     double angle, double dist) {
    VlmTypes::TCalcPoint p;
    VlmFunctions::PointFromLine(p, X1, Y1, H1, X2, Y2, H2, angle, dist);
    return p;
}
inline VlmTypes::TCalcPoint point(double X, double Y, double H) {
    VlmTypes::TCalcPoint p;
    p.X = X;
    p.Y = Y;
    p.H = H;
    return p;
}
} // namespace CalcPoints
