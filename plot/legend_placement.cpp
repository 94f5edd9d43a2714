// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/legend_placement.h"

#include <cmath>
#include <utility>

namespace corvane {

namespace {

bool finite(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool strictlyInside(const QRectF& box, const QPointF& p) {
    return p.x() > box.left() && p.x() < box.right() && p.y() > box.top() && p.y() < box.bottom();
}

// Liang-Barsky clipping of the segment a-b to the closed box. The segment passes through
// the interior exactly when the middle of its clipped part is strictly inside: a clipped
// part lying along an edge, or a single touching point, has its middle on the boundary.
bool crossesInterior(const QRectF& box, const QPointF& a, const QPointF& b) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0.0;
    double t1 = 1.0;
    const std::pair<double, double> limits[] = {
        {-dx, a.x() - box.left()},
        {dx, box.right() - a.x()},
        {-dy, a.y() - box.top()},
        {dy, box.bottom() - a.y()},
    };
    for (const auto& [p, q] : limits) {
        if (p == 0.0) {
            if (q < 0.0) {
                return false; // parallel to this edge and outside it
            }
            continue;
        }
        const double t = q / p;
        if (p < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    const double middle = (t0 + t1) / 2.0;
    return strictlyInside(box, QPointF(a.x() + middle * dx, a.y() + middle * dy));
}

bool entersBox(const QRectF& box, const QPolygonF& curve) {
    for (qsizetype i = 0; i < curve.size(); ++i) {
        if (!finite(curve[i])) {
            continue;
        }
        if (strictlyInside(box, curve[i])) {
            return true;
        }
        if (i + 1 < curve.size() && finite(curve[i + 1]) &&
            crossesInterior(box, curve[i], curve[i + 1])) {
            return true;
        }
    }
    return false;
}

} // namespace

QRectF legendBox(LegendAnchor anchor, const QRectF& plotArea, const QSizeF& legendSize,
                 qreal inset) {
    const QRectF inner = plotArea.adjusted(inset, inset, -inset, -inset);
    const qreal w = legendSize.width();
    const qreal h = legendSize.height();
    const qreal left = inner.left();
    const qreal right = inner.right() - w;
    const qreal centreX = inner.center().x() - w / 2.0;
    const qreal top = inner.top();
    const qreal bottom = inner.bottom() - h;
    const qreal centreY = inner.center().y() - h / 2.0;
    switch (anchor) {
    case LegendAnchor::UpperRight:
        return {right, top, w, h};
    case LegendAnchor::UpperLeft:
        return {left, top, w, h};
    case LegendAnchor::LowerLeft:
        return {left, bottom, w, h};
    case LegendAnchor::LowerRight:
        return {right, bottom, w, h};
    case LegendAnchor::Right:
        return {right, centreY, w, h};
    case LegendAnchor::CenterLeft:
        return {left, centreY, w, h};
    case LegendAnchor::LowerCenter:
        return {centreX, bottom, w, h};
    case LegendAnchor::UpperCenter:
        return {centreX, top, w, h};
    case LegendAnchor::Center:
        return {centreX, centreY, w, h};
    case LegendAnchor::OutsideRight:
        // The plot gives up the legend's width on its right; the box stands in that room.
        return {plotArea.right() - w, plotArea.top(), w, h};
    }
    return {right, top, w, h};
}

std::size_t legendCost(const QRectF& box, std::span<const QPolygonF> curves) {
    std::size_t cost = 0;
    for (const QPolygonF& curve : curves) {
        for (const QPointF& point : curve) {
            if (finite(point) && strictlyInside(box, point)) {
                ++cost;
            }
        }
        if (entersBox(box, curve)) {
            ++cost;
        }
    }
    return cost;
}

LegendPlacement bestLegendPlacement(const QRectF& plotArea, const QSizeF& legendSize, qreal inset,
                                    std::span<const QPolygonF> curves) {
    LegendPlacement best{};
    bool first = true;
    for (LegendAnchor anchor : legendCandidates) {
        const QRectF box = legendBox(anchor, plotArea, legendSize, inset);
        const std::size_t cost = legendCost(box, curves);
        if (cost == 0) {
            return {anchor, box, cost};
        }
        if (first || cost < best.cost) {
            best = {anchor, box, cost};
            first = false;
        }
    }
    return best;
}

} // namespace corvane
