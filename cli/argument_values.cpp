// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/argument_values.h"

#include "model/failure.h"
#include "form/number_parsing.h"
#include "cli/usage_error.h"

#include <charconv>
#include <string>

namespace corvane::cli {

double numberArgument(std::string_view option, std::string_view text) {
    try {
        return parseNumber(text);
    } catch (const Failure& failure) {
        throw UsageError(std::string(option) + ": " + failure.what());
    }
}

std::vector<double> pkaArgument(std::string_view option, std::string_view text) {
    std::vector<double> pks;
    if (text.empty()) {
        return pks;
    }
    while (true) {
        const auto comma = text.find(',');
        if (pks.size() == maxPkas) {
            throw UsageError(std::string(option) + ": at most " + std::to_string(maxPkas) +
                             " pKa values are allowed");
        }
        pks.push_back(numberArgument(option, text.substr(0, comma)));
        if (comma == std::string_view::npos) {
            return pks;
        }
        text.remove_prefix(comma + 1);
    }
}

std::size_t countArgument(std::string_view option, std::string_view text) {
    std::size_t count = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
        throw UsageError(std::string(option) + ": \"" + std::string(text) +
                         "\" is not a whole number of 0 or more");
    }
    return count;
}

} // namespace corvane::cli
