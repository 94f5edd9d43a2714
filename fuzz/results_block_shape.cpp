// SPDX-License-Identifier: GPL-3.0-or-later
#include "results_block_shape.h"

#include "model/failure.h"
#include "form/number_parsing.h"
#include "model/number_text.h"

#include <cmath>
#include <optional>

namespace corvane::fuzzing {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "d.dddE+dd" or with a three-digit exponent, as the fraction column prints a number.
bool isScientificFraction(std::string_view token) {
    if (token.size() != 9 && token.size() != 10) {
        return false;
    }
    if (!isDigit(token[0]) || token[1] != '.' || !isDigit(token[2]) || !isDigit(token[3]) ||
        !isDigit(token[4]) || token[5] != 'E' || (token[6] != '+' && token[6] != '-')) {
        return false;
    }
    for (std::size_t i = 7; i < token.size(); ++i) {
        if (!isDigit(token[i])) {
            return false;
        }
    }
    return true;
}

std::optional<double> numberIn(std::string_view token) {
    try {
        return parseNumber(token);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

std::string expectedHeader(std::size_t columns) {
    std::string header = "pH\t";
    for (std::size_t j = 0; j < columns; ++j) {
        header += 'f' + std::to_string(j) + "\t\t";
    }
    return header;
}

// Cuts the text up to `separator` off the front of `rest`; nothing when it is not there.
std::optional<std::string_view> takeUntil(std::string_view& rest, std::string_view separator) {
    const std::size_t at = rest.find(separator);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view head = rest.substr(0, at);
    rest.remove_prefix(at + separator.size());
    return head;
}

// log10 of every term beta_k h^k is S_k - k pH, with S_k the sum of the last k pKa values.
// Far from 308 on both sides, neither the factors nor the products overflow.
bool termsStayInRange(std::span<const double> pks, double pH) {
    constexpr double safe = 300.0;
    double sum = 0.0;
    for (std::size_t k = 1; k <= pks.size(); ++k) {
        sum += pks[pks.size() - k];
        const double kPh = static_cast<double>(k) * pH;
        if (!(std::fabs(sum) < safe && std::fabs(kPh) < safe && sum - kPh < safe)) {
            return false;
        }
    }
    return true;
}

std::string rowProblem(std::string_view row, std::span<const double> pks, double gridPoint) {
    const std::size_t columns = pks.size() + 1;
    const auto phToken = takeUntil(row, "\t");
    if (!phToken) {
        return "no pH column";
    }
    const auto ph = numberIn(*phToken);
    const double expectedPh = roundedPh(gridPoint);
    if (!ph || !(*ph == expectedPh || (std::isnan(*ph) && std::isnan(expectedPh)))) {
        return "pH \"" + std::string(*phToken) + "\" for the grid point " + shortestText(gridPoint);
    }
    bool allNumbers = true;
    double sum = 0;
    for (std::size_t j = 0; j < columns; ++j) {
        const auto token = takeUntil(row, "\t\t");
        if (!token) {
            return "column f" + std::to_string(j) + " missing";
        }
        if (*token == "NAN" || *token == "INF" || *token == "-INF") {
            allNumbers = false;
            continue;
        }
        if (!isScientificFraction(*token)) {
            return "column f" + std::to_string(j) + " reads \"" + std::string(*token) + "\"";
        }
        const double fraction = *numberIn(*token);
        if (fraction > 1.0) {
            return "fraction f" + std::to_string(j) + " = " + std::string(*token) + " above one";
        }
        sum += fraction;
    }
    if (!row.empty()) {
        return "text after the last column: \"" + std::string(row) + "\"";
    }
    if (!termsStayInRange(pks, gridPoint)) {
        return {};
    }
    if (!allNumbers) {
        return "a fraction is not a number though every term stays in range";
    }
    // Each printed fraction is within half a unit of its fourth digit, at most 0.0005.
    const double tolerance = 0.0005 * static_cast<double>(columns) + 1e-12;
    if (!(std::fabs(sum - 1.0) <= tolerance)) {
        return "the fractions add up to " + shortestText(sum);
    }
    return {};
}

} // namespace

std::string resultsBlockProblem(std::string_view block, std::span<const double> pks,
                                std::span<const double> grid) {
    const std::size_t columns = pks.size() + 1;
    std::string_view rest = block;
    const auto header = takeUntil(rest, "\n");
    if (!header || *header != expectedHeader(columns)) {
        return "the header is not that of " + std::to_string(columns) + " species";
    }
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const auto row = takeUntil(rest, "\n");
        if (!row) {
            return "row " + std::to_string(k + 1) + " of " + std::to_string(grid.size()) +
                   " missing";
        }
        if (std::string problem = rowProblem(*row, pks, grid[k]); !problem.empty()) {
            return "row " + std::to_string(k + 1) + ": " + problem;
        }
    }
    if (!rest.empty()) {
        return "text after the last row";
    }
    return {};
}

} // namespace corvane::fuzzing
