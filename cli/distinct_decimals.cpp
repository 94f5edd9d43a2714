// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/distinct_decimals.h"

#include "model/number_text.h"
#include "cli/text_table.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane::cli {

int decimalsToTellApart(std::span<const double> values, int fewest) {
    std::vector<double> sorted;
    sorted.reserve(values.size());
    for (double value : values) {
        if (std::isfinite(value)) {
            sorted.push_back(value);
        }
    }
    std::sort(sorted.begin(), sorted.end());
    double gap = INFINITY;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i] != sorted[i - 1]) {
            gap = std::min(gap, sorted[i] - sorted[i - 1]);
        }
    }
    if (!std::isfinite(gap)) {
        return fewest;
    }
    // 10^-d <= g for d = ceil(-log10 g); the pairs closest to that bound are printed to see
    // that the rounding of log10 and of the printing left them apart, else one more digit.
    int decimals = std::max(fewest, static_cast<int>(std::ceil(-std::log10(gap))));
    const auto apart = [&](int d) {
        const double close = 2 * std::pow(10.0, -d);
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            if (sorted[i] != sorted[i - 1] && sorted[i] - sorted[i - 1] < close &&
                fixedText(sorted[i], d) == fixedText(sorted[i - 1], d)) {
                return false;
            }
        }
        return true;
    };
    while (decimals <= mostDecimals && !apart(decimals)) {
        ++decimals;
    }
    return decimals <= mostDecimals ? decimals : -1;
}

std::string columnText(double value, int decimals) {
    return decimals < 0 ? shortestText(value) : fixedText(value, decimals);
}

} // namespace corvane::cli
