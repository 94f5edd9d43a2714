// SPDX-License-Identifier: GPL-3.0-or-later
#include "titrant_argument.h"

#include "acid_argument.h"
#include "argument_values.h"

#include <string_view>

namespace corvane::cli {

namespace {

constexpr std::string_view option = "--titrant";

} // namespace

Solution titrantArgument(std::span<const std::string> words) {
    Solution titrant;
    for (const std::string& word : words) {
        const std::string_view text = word;
        if (text.starts_with("base@")) {
            titrant.strongBase += numberArgument(option, text.substr(5));
        } else if (text.starts_with("acid@")) {
            titrant.strongAcid += numberArgument(option, text.substr(5));
        } else {
            titrant.acids.push_back(acidArgument(option, text));
        }
    }
    return titrant;
}

} // namespace corvane::cli
