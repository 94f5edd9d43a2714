// SPDX-License-Identifier: GPL-3.0-or-later
#include "non_finite.h"
#include "plot/legend_placement.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace corvane {
namespace {

// A 400 x 300 plot area, a 100 x 50 legend kept 5 pixels from the edges.
const QRectF plotArea(0, 0, 400, 300);
const QSizeF legendSize(100, 50);
constexpr qreal inset = 5;

struct BoxCase {
    LegendAnchor anchor;
    QPointF topLeft;
};

class LegendBoxTest : public ::testing::TestWithParam<BoxCase> {};

// The size is compared as well as the corner, so an anchor may move the box but not shrink or
// stretch it.
TEST_P(LegendBoxTest, SitsAtItsAnchorInsetFromThePlotAreasEdges) {
    const QRectF box = legendBox(GetParam().anchor, plotArea, legendSize, inset);
    EXPECT_EQ(box.topLeft(), GetParam().topLeft);
    EXPECT_EQ(box.size(), legendSize);
}

// The corners follow from the sizes above: the right column starts at 400 - 5 - 100 = 295 and the
// lower row at 300 - 5 - 50 = 245. Centred boxes ignore the inset: (400 - 100) / 2 = 150 across
// and (300 - 50) / 2 = 125 down.
INSTANTIATE_TEST_SUITE_P(Anchors, LegendBoxTest,
                         ::testing::Values(BoxCase{LegendAnchor::UpperRight, {295, 5}},
                                           BoxCase{LegendAnchor::UpperLeft, {5, 5}},
                                           BoxCase{LegendAnchor::LowerLeft, {5, 245}},
                                           BoxCase{LegendAnchor::LowerRight, {295, 245}},
                                           BoxCase{LegendAnchor::Right, {295, 125}},
                                           BoxCase{LegendAnchor::CenterLeft, {5, 125}},
                                           BoxCase{LegendAnchor::LowerCenter, {150, 245}},
                                           BoxCase{LegendAnchor::UpperCenter, {150, 5}},
                                           BoxCase{LegendAnchor::Center, {150, 125}}));

struct CostCase {
    const char* name;
    std::vector<QPolygonF> curves;
    std::size_t cost;
};

class LegendCostTest : public ::testing::TestWithParam<CostCase> {};

// The case name is streamed into the failure because the names hold spaces and commas, which a
// gtest parameter name may not.
TEST_P(LegendCostTest, CountsPointsStrictlyInsidePlusOnePerCurveEnteringTheBox) {
    const QRectF box(10, 10, 100, 50); // x 10 ... 110, y 10 ... 60
    EXPECT_EQ(legendCost(box, GetParam().curves), GetParam().cost) << GetParam().name;
}

using test::nan;

// A curve pays 1 for each point inside and 1 more for entering at all, so two points inside cost 2
// + 1 = 3 and a bare crossing costs 1. In the last case the three curves cost 2 + 3 + 1 = 6.
// Touching an edge or corner is free, and a NaN point joins to neither neighbour, so no segment
// crosses the box there.
INSTANTIATE_TEST_SUITE_P(
    Curves, LegendCostTest,
    ::testing::Values(
        CostCase{"no curves", {}, 0},
        CostCase{"two points inside, one outside", {QPolygonF{{20, 20}, {30, 30}, {200, 200}}}, 3},
        CostCase{"one point alone inside", {QPolygonF{{50, 30}}}, 2},
        CostCase{"a line crossing with no point inside", {QPolygonF{{0, 35}, {200, 35}}}, 1},
        CostCase{"a vertical line crossing", {QPolygonF{{50, 0}, {50, 100}}}, 1},
        CostCase{"a diagonal cutting a corner", {QPolygonF{{0, 30}, {40, -10}}}, 1},
        CostCase{"a line along the top edge", {QPolygonF{{0, 10}, {200, 10}}}, 0},
        CostCase{"touching a corner only", {QPolygonF{{0, 0}, {10, 10}, {20, 0}}}, 0},
        CostCase{"a point on the edge", {QPolygonF{{10, 30}}}, 0},
        CostCase{"passing beside", {QPolygonF{{200, 0}, {200, 100}}}, 0},
        CostCase{"a missing point breaks the line", {QPolygonF{{0, 35}, {nan, nan}, {200, 35}}}, 0},
        CostCase{
            "two curves add up",
            {QPolygonF{{20, 20}}, QPolygonF{{30, 30}, {40, 40}}, QPolygonF{{0, 35}, {200, 35}}},
            6}));

// Sample points every 10 pixels along a horizontal line across the plot area.
QPolygonF horizontal(qreal y) {
    // The step of 10 is well below the legend's width of 100, so a box across the line holds
    // sample points and its cost grows with the length covered.
    QPolygonF line;
    for (int x = 0; x <= 400; x += 10) {
        line << QPointF(x, y);
    }
    return line;
}

// With no curves every candidate costs 0, so the order of the candidates alone decides.
TEST(BestLegendPlacement, TakesTheFirstCandidateWhenNothingIsDrawn) {
    const LegendPlacement best = bestLegendPlacement(plotArea, legendSize, inset, {});
    EXPECT_EQ(best.anchor, LegendAnchor::UpperRight);
    EXPECT_EQ(best.cost, 0u);
}

TEST(BestLegendPlacement, MovesToTheNextFreeCandidateWhenTheFirstIsCovered) {
    // A curve through the upper right only.
    const std::vector<QPolygonF> curves{QPolygonF{{250, 30}, {300, 30}, {350, 30}, {400, 30}}};
    // The upper right box spans x 295 to 395 and y 5 to 55, so it holds the points at 300 and 350.
    // The upper left box ends at x = 105, short of the curve's start at 250.
    const LegendPlacement best = bestLegendPlacement(plotArea, legendSize, inset, curves);
    EXPECT_EQ(best.anchor, LegendAnchor::UpperLeft);
    EXPECT_EQ(best.box, legendBox(LegendAnchor::UpperLeft, plotArea, legendSize, inset));
    EXPECT_EQ(best.cost, 0u);
}

TEST(BestLegendPlacement, SkipsEveryCoveredCandidateInOrder) {
    // Lines along the top, the bottom and the left column leave the right middle free.
    const std::vector<QPolygonF> curves{horizontal(30), horizontal(270),
                                        QPolygonF{{50, 0}, {50, 300}}};
    // The vertical line has no sample point inside the centre left box, but crossing it is enough
    // to cover it. The Center box is free as well, so this also pins Right as the earlier of the
    // two.
    EXPECT_EQ(bestLegendPlacement(plotArea, legendSize, inset, curves).anchor, LegendAnchor::Right);
}

TEST(BestLegendPlacement, WhenAllAreCoveredTakesTheCheapestAndTheEarlierOnATie) {
    // Three lines cover every candidate; the centre column boxes hold 9 points, the others 10
    // (points on a box's edge do not count). LowerCenter comes before UpperCenter and Center.
    const std::vector<QPolygonF> curves{horizontal(30), horizontal(150), horizontal(270)};
    const LegendPlacement best = bestLegendPlacement(plotArea, legendSize, inset, curves);
    EXPECT_EQ(best.anchor, LegendAnchor::LowerCenter);
    // 9 points plus 1 for the one line entering the box. The side columns cost 10 + 1 = 11: the
    // right one, x 295 to 395, holds the points from 300 to 390, while the centre one loses those
    // at 150 and 250 to its edges.
    EXPECT_EQ(best.cost, 10u);
}

} // namespace
} // namespace corvane
