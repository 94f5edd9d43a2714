// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/text_table.h"

#include "model/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace corvane::cli {

std::string TextTable::text(const std::string& indent) const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t j = 0; j < row.size(); ++j) {
            widths[j] = std::max(widths[j], row[j].size());
        }
    }
    std::string out;
    for (const auto& row : rows_) {
        std::string line = indent;
        for (std::size_t j = 0; j < row.size(); ++j) {
            line += row[j];
            if (j + 1 < row.size()) {
                line.append(widths[j] - row[j].size() + 2, ' ');
            }
        }
        // An empty last cell leaves the padding of the one before it.
        line.erase(std::max(indent.size(), line.find_last_not_of(' ') + 1));
        out += line;
        out += '\n';
    }
    return out;
}

namespace {

std::string formatted(double value, std::chars_format format, int precision) {
    if (!std::isfinite(value)) {
        return shortestText(value);
    }
    std::array<char, 400> buffer; // a fixed double of 308 digits before the point fits
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    return ec == std::errc{} ? std::string(buffer.data(), end) : shortestText(value);
}

} // namespace

std::string fixedText(double value, int decimals) {
    return formatted(value, std::chars_format::fixed, decimals);
}

std::string scientificText(double value, int digits) {
    return formatted(value, std::chars_format::scientific, std::max(digits - 1, 0));
}

} // namespace corvane::cli
