#include "ph_grid.h"

#include "failure.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace corvane {

namespace {

std::size_t gridLength(double ini, double fin, double step) {
    if (step == 0.0) {
        throw Failure(FailureKind::DivisionByZero, "the pH step is zero but Min and Max differ");
    }
    const double span = (fin + step) - ini;
    if (span == 0.0) {
        return 0;
    }
    const double q = span / step;
    if (std::isnan(q)) {
        throw Failure(FailureKind::Length, "the number of pH points is not a number");
    }
    const double points = std::ceil(q);
    // 2^63 is exactly representable; every double below it converts to int64 safely.
    constexpr double int64Limit = 9223372036854775808.0;
    if (!(points >= -int64Limit && points < int64Limit)) {
        throw Failure(FailureKind::Length,
                      "the number of pH points is beyond the 64-bit integer range");
    }
    const auto m = static_cast<std::int64_t>(points);
    if (m <= 0) {
        return 0;
    }
    if (static_cast<std::uint64_t>(m) > maxGridPoints) {
        throw Failure(FailureKind::Length, "a pH range of " + std::to_string(m) +
                                               " points was asked for; at most " +
                                               std::to_string(maxGridPoints) + " are allowed");
    }
    return static_cast<std::size_t>(m);
}

} // namespace

std::size_t phGridLength(double ini, double fin, double step) {
    if (ini == fin && std::isfinite(ini)) {
        return 1;
    }
    return gridLength(ini, fin, step);
}

std::vector<double> phGrid(double ini, double fin, double step) {
    const std::size_t m = phGridLength(ini, fin, step);

    std::vector<double> grid;
    grid.reserve(m);
    if (m > 0) {
        grid.push_back(ini);
    }
    if (m > 1) {
        grid.push_back(ini + step);
    }
    const double d = (ini + step) - ini;
    for (std::size_t k = 2; k < m; ++k) {
        grid.push_back(ini + static_cast<double>(k) * d);
    }
    return grid;
}

} // namespace corvane
