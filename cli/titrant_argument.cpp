// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/titrant_argument.h"

#include "cli/acid_argument.h"
#include "cli/argument_values.h"
#include "form/sample.h"

#include <string_view>

namespace corvane::cli {

namespace {

constexpr std::string_view option = "--titrant";

} // namespace

Solution titrantArgument(std::span<const std::string> words) {
    // A titrant's components mean what the sample's do, counter-ions and all, so one text
    // names one substance wherever it is typed.
    Sample titrant;
    for (const std::string& word : words) {
        const std::string_view text = word;
        if (text.starts_with("base@")) {
            titrant.strongBase += numberArgument(option, text.substr(5));
        } else if (text.starts_with("acid@")) {
            titrant.strongAcid += numberArgument(option, text.substr(5));
        } else {
            titrant.components.push_back(componentArgument(option, text));
        }
    }
    return sampleSolution(titrant);
}

} // namespace corvane::cli
