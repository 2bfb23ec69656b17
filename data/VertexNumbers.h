#pragma once
#include <QVariant>
#include <cmath>

namespace VertexNumbers {

// The integer part of a kept position or number (0 for none or a non-number):
// a new vertex takes the next whole number after it.
inline qint64 integerPart(const QVariant& v) {
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? qint64(std::trunc(d)) : 0;
}

} // namespace VertexNumbers
