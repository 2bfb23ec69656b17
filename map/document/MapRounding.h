#pragma once
// Map units, logical units and pixels of the map document as whole numbers.
#include "common/VlmFunctionsText.h"

#include <limits>

namespace MapRounding {
// Halves to even; a value beyond the int range is held at its end, and one
// that is not a number is 0.
inline int roundInt(long double v) {
    if (!(v == v))
        return 0;
    const long double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return int(VlmFunctions::RoundHalfEven(v < lo ? lo : v > hi ? hi : v));
}
} // namespace MapRounding
