// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/fraction_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

ValueRange defaultFractionRange(FractionScale scale) {
    // Ten decades reach the species a chemist still reads off a logarithmic diagram; the
    // half decade above 0 keeps the dominant species off the frame.
    return scale == FractionScale::Log ? ValueRange{-10.0, 0.5} : ValueRange{-0.05, 1.05};
}

QList<QPointF> scaledPoints(std::span<const double> pHs, std::span<const double> fractions,
                            FractionScale scale) {
    const std::size_t count = std::min(pHs.size(), fractions.size());
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const double fraction = fractions[i];
        if (scale == FractionScale::Linear) {
            points.append(QPointF(pHs[i], fraction));
        } else if (fraction > 0 && fraction <= std::numeric_limits<double>::max()) {
            points.append(QPointF(pHs[i], std::log10(fraction)));
        }
    }
    return points;
}

} // namespace corvane
