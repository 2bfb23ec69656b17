#pragma once
#include <QString>

// A contour's area as the windows show it. With the setting "Площадь против
// часовой стрелки" at "-" the recalculation keeps the sign of a contour
// running counter-clockwise with north up, and such a negative area is shown
// with its direction named after the number. The stored values and the
// printed documents keep the bare number.
namespace Geometry {

inline QString AreaShown(double area, const QString& number) {
    if (!(area < 0))
        return number;
    return number + QStringLiteral(" (против часовой стрелки)");
}

} // namespace Geometry
