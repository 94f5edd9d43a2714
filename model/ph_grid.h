// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pH grid of a range request. Its length and points follow evenly spaced sequence
// arithmetic exactly (length ceil(((fin + step) - ini) / step), point k = ini + k * d with
// d = (ini + step) - ini), so 0 to 1.1 by 0.1 gives 13 points and 0 to 1 by 0.3 ends at 1.2.

#include <cstddef>
#include <vector>

namespace corvane {

// The length and points of a grid without laying it out, for callers that stream its rows
// and so need no bound: point(k) carries the same bits as phGrid's k-th point.
struct GridPlan {
    double ini = 0;
    double step = 0;
    std::size_t count = 0;

    double point(std::size_t k) const;
};

// As phGrid, less the maxGridPoints bound.
// Returns: the grid's first point, step and length, its points laid out by GridPlan::point.
GridPlan planGrid(double ini, double fin, double step);

// For a caller that streams a grid without bound: fails with DivisionByZero, as a zero step
// does, for a step so small beside the ends that ini + step == ini, whose grid would repeat
// ini without end. (phGrid needs no such check: its bound refuses that grid's length.)
void checkStepMoves(const GridPlan& plan, double fin);

// The pH axis of every chart drawn against pH: the pH scale of water at 25 degrees C,
// whatever a sample's pKw, so charts side by side share one axis and a curve drawn over it
// fills it. (The main window's distribution diagram lays its own points: plot/.)
inline constexpr double phAxisLow = 0.0;
inline constexpr double phAxisHigh = 14.0;
// The pH step of the curves computed over that axis (buffer capacity, log concentrations).
inline constexpr double phAxisStep = 0.02;

// Returns: phAxisLow ... phAxisHigh by `step` (which should divide the span), both ends
// included; each point comes from its index, so the last is phAxisHigh exactly and no
// error piles up.
std::vector<double> phAxisPoints(double step = phAxisStep);

// Rows are held in memory, so a grid is bounded; a step of 1e-12 would otherwise freeze
// the program and then exhaust memory.
inline constexpr std::size_t maxGridPoints = 1'000'000;

// ini == fin (finite) gives the single point ini. Fails with DivisionByZero for a zero step
// between distinct ends, and with Length for a length that is not a number, lies beyond the
// 64-bit range, or exceeds maxGridPoints (checked before any memory is taken).
// Returns: the points in order from ini; empty when the length works out to 0 or less.
std::vector<double> phGrid(double ini, double fin, double step);

} // namespace corvane
