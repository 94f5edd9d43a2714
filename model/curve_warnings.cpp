// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/curve_warnings.h"

#include "model/davies.h"

#include <algorithm>

namespace corvane {

// Reduces the curve to its largest ionic strength, on which daviesRangeWarning alone decides.
std::optional<std::string> curveDaviesWarning(std::span<const TitrationPoint> curve) {
    // An empty curve keeps this 0 and is judged like an ideal one.
    double strongest = 0;
    for (const TitrationPoint& point : curve) {
        strongest = std::max(strongest, point.ionicStrength);
    }
    return daviesRangeWarning(strongest);
}

} // namespace corvane
