/*
 * Turns numbers into the text the tools show, with a decimal comma or with the coordinate
 * precision read from the settings at each call.
 */
#include "drawing/tools/DrawingTool.h"

#include "geometry/GeometryDb.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString DrawingTool::DecimalText(double v, int decimals) {
    if (!std::isfinite(v))
        v = 0;
    return QString::number(v, 'f', decimals).replace(u'.', u',');
}

QString DrawingTool::CoordText(double v) {
    return Precision::RoundByPrecisionText(v, Precision::Coordinates, 0,
                                           Geometry::Db::RecalcSettingsFromSettings().Precision);
}
