// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Activity coefficients by Davies' equation at 25 degrees C:
//   log10 gamma = -A z^2 ( sqrt(I) / (1 + sqrt(I)) - 0.3 I ),  A = 0.509,
// meant for ionic strengths up to about 0.5 mol/L.

namespace corvane {

inline constexpr double daviesA = 0.509;

// log10 of the activity coefficient of an ion of charge `charge` at ionic strength
// `ionicStrength` (mol/L, not negative).
double daviesLogGamma(int charge, double ionicStrength);

} // namespace corvane
