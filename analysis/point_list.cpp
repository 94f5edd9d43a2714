// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/point_list.h"

#include "model/failure.h"

#include <charconv>
#include <optional>
#include <string>

namespace corvane::analysis {

namespace {

std::string_view trimmedItem(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::size_t> pointNumber(std::string_view text) {
    text = trimmedItem(text);
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

void markPoints(std::string_view list, std::vector<bool>& marks) {
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        const std::size_t dash = item.find('-');
        const auto first = pointNumber(item.substr(0, dash));
        const auto last =
            dash == std::string_view::npos ? first : pointNumber(item.substr(dash + 1));
        if (!first || !last || *last < *first || *last > marks.size()) {
            throw Failure(FailureKind::Value, "\"" + std::string(trimmedItem(item)) +
                                                  "\" does not name points among 1 to " +
                                                  std::to_string(marks.size()));
        }
        for (std::size_t i = *first; i <= *last; ++i) {
            marks[i - 1] = true;
        }
        if (comma == std::string_view::npos) {
            return;
        }
        list.remove_prefix(comma + 1);
    }
}

} // namespace corvane::analysis
