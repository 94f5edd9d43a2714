// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two ways a distribution diagram shows its fractions: as they are (0 to 1), or as their
// base-ten logarithms, the view of the logarithmic diagrams in textbooks.

#include <QList>
#include <QPointF>
#include <span>

namespace corvane {

enum class FractionScale { Linear, Log };

struct ValueRange {
    double min;
    double max;
};

// The vertical range a fresh view shows: -0.05 ... 1.05 (a margin around 0 ... 1), or
// -10 ... 0.5 for the logarithms.
ValueRange defaultFractionRange(FractionScale scale);

// The points of one curve, (pH, fraction) or (pH, log10 fraction), over the first
// min(pHs, fractions) values. Linear keeps every point as it is. Log leaves out every
// fraction that has no finite logarithm (zero, one that underflowed to zero, a negative,
// an infinite or a NaN one), so the chart is never handed -inf or NaN.
QList<QPointF> scaledPoints(std::span<const double> pHs, std::span<const double> fractions,
                            FractionScale scale);

} // namespace corvane
