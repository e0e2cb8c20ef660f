#pragma once

// Helpers shared by the controls' sources (not part of their interface).

#include <QString>
#include <cmath>

namespace cwdetail {

// Drops the binary noise that sums of decimal steps pick up
// (2 + 3 * 0.1 -> 2.3, not 2.3000000000000003); -0 becomes 0.
inline double tidy(double v)
{
    if (!std::isfinite(v))
        return v;
    const double t = QString::number(v, 'g', 15).toDouble();
    return t == 0.0 ? 0.0 : t;
}

inline double bound(double lo, double v, double hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace cwdetail
