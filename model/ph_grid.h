#pragma once
// The pH grid of a range request. Its length and points follow evenly spaced sequence
// arithmetic exactly (length ceil(((fin + step) - ini) / step), point k = ini + k * d with
// d = (ini + step) - ini), so 0 to 1.1 by 0.1 gives 13 points and 0 to 1 by 0.3 ends at 1.2.

#include <cstddef>
#include <vector>

namespace corvane {

// Rows are held in memory, so a grid is bounded; a step of 1e-12 would otherwise freeze
// the program and then exhaust memory.
inline constexpr std::size_t maxGridPoints = 1'000'000;

// ini == fin (finite) gives the single point ini. Fails with DivisionByZero for a zero step
// between distinct ends, and with Length for a length that is not a number, lies beyond the
// 64-bit range, or exceeds maxGridPoints (checked before any memory is taken).
std::vector<double> phGrid(double ini, double fin, double step);

// The number of points phGrid(ini, fin, step) lays, failing the same way, without taking the
// memory for them: a caller can refuse a request that is too long for it before computing.
std::size_t phGridLength(double ini, double fin, double step);

} // namespace corvane
