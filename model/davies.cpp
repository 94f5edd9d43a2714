// SPDX-License-Identifier: GPL-3.0-or-later
#include "davies.h"

#include <cmath>

namespace corvane {

double daviesLogGamma(int charge, double ionicStrength) {
    const double root = std::sqrt(ionicStrength);
    return -daviesA * charge * charge * (root / (1 + root) - 0.3 * ionicStrength);
}

} // namespace corvane
