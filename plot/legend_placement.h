// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the legend goes when its place is chosen automatically ("best"): the candidate
// box that covers the least of the curves. Pure geometry, in the chart's own coordinates
// (pixels, y growing downwards); the window recomputes it whenever the plot area, the
// visible range or the curves change.

#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <cstddef>
#include <span>

namespace corvane {

enum class LegendAnchor {
    UpperRight,
    UpperLeft,
    LowerLeft,
    LowerRight,
    Right,
    CenterLeft,
    LowerCenter,
    UpperCenter,
    Center,
    // Beside the plot area, right of it, in room taken from the plot: where every place
    // inside would cover a curve (the log view, where the curves fill the whole area).
    OutsideRight,
};

// The candidates in the order they are tried; an earlier one wins a tie.
inline constexpr std::array<LegendAnchor, 9> legendCandidates{
    LegendAnchor::UpperRight,  LegendAnchor::UpperLeft,   LegendAnchor::LowerLeft,
    LegendAnchor::LowerRight,  LegendAnchor::Right,       LegendAnchor::CenterLeft,
    LegendAnchor::LowerCenter, LegendAnchor::UpperCenter, LegendAnchor::Center,
};

// The legend's box at `anchor` inside `plotArea`, kept `inset` away from its edges.
QRectF legendBox(LegendAnchor anchor, const QRectF& plotArea, const QSizeF& legendSize,
                 qreal inset);

// How much of the curves a box covers: over all curves, the number of curve points
// strictly inside the box, plus one for every curve whose line passes through the box's
// interior. Points that are not finite count for nothing and break the line there.
std::size_t legendCost(const QRectF& box, std::span<const QPolygonF> curves);

struct LegendPlacement {
    LegendAnchor anchor;
    QRectF box;
    std::size_t cost;
};

// The first candidate of cost zero, otherwise the cheapest (the earlier one on a tie).
LegendPlacement bestLegendPlacement(const QRectF& plotArea, const QSizeF& legendSize, qreal inset,
                                    std::span<const QPolygonF> curves);

} // namespace corvane
