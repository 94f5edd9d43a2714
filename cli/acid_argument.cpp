// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/acid_argument.h"

#include "data/acid_library.h"
#include "cli/argument_values.h"
#include "cli/usage_error.h"

#include <charconv>
#include <optional>
#include <string>

namespace corvane::cli {

namespace {

UsageError malformed(std::string_view option, std::string_view text, std::string_view why) {
    return UsageError(std::string(option) + ": \"" + std::string(text) + "\" " + std::string(why) +
                      "; write PKAS@CONCENTRATION[:CHARGE[:BASE]], e.g. 4.76@0.1, 4.76@0.1:0:1 or "
                      "2.34,9.60@0.1:+1");
}

int chargeArgument(std::string_view option, std::string_view whole, std::string_view text) {
    // from_chars takes a minus sign only; a plus sign must be followed by a digit.
    if (text.size() > 1 && text.front() == '+' && text[1] >= '0' && text[1] <= '9') {
        text.remove_prefix(1);
    }
    int charge = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), charge);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
        throw malformed(option, whole, "has a charge that is not a whole number");
    }
    return charge;
}

bool startsWithLetter(std::string_view text) {
    return !text.empty() && ((text.front() >= 'a' && text.front() <= 'z') ||
                             (text.front() >= 'A' && text.front() <= 'Z'));
}

// The library entry (acid or substance) called `text`, or nothing for numbers. "inf" and
// "nan" read as numbers, so a name is only refused once the text is neither an entry nor a
// list of numbers.
std::optional<LibraryEntry> libraryEntry(std::string_view option, std::string_view text) {
    if (std::optional<LibraryEntry> entry = findEntry(text)) {
        return entry;
    }
    if (startsWithLetter(text)) {
        try {
            pkaArgument(option, text);
        } catch (const UsageError&) {
            throw UsageError(std::string(option) + ": the library has no acid called \"" +
                             std::string(text) + "\"; `corvane-calc acids` lists them");
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<double> pkaOrNameArgument(std::string_view option, std::string_view text) {
    if (const std::optional<LibraryEntry> entry = libraryEntry(option, text)) {
        return entry->acid().pks;
    }
    return pkaArgument(option, text);
}

SampleComponent componentArgument(std::string_view option, std::string_view text) {
    const auto at = text.rfind('@');
    if (at == std::string_view::npos) {
        throw malformed(option, text, "has no concentration");
    }
    std::string_view amount = text.substr(at + 1);
    std::string_view chargeText;
    std::string_view baseText;
    const auto colon = amount.find(':');
    if (colon != std::string_view::npos) {
        chargeText = amount.substr(colon + 1);
        amount = amount.substr(0, colon);
        const auto second = chargeText.find(':');
        if (second != std::string_view::npos) {
            baseText = chargeText.substr(second + 1);
            chargeText = chargeText.substr(0, second);
            if (baseText.empty()) {
                throw malformed(option, text, "has no equivalents of base after the second colon");
            }
        }
    }

    const double concentration = numberArgument(option, amount);
    const std::string_view pkas = text.substr(0, at);
    if (const std::optional<LibraryEntry> known = libraryEntry(option, pkas)) {
        if (colon != std::string_view::npos) {
            throw malformed(option, text, "gives a charge to a library acid, which has its own");
        }
        return libraryComponent(*known, concentration);
    }
    SampleComponent component;
    component.acid.pks = pkaArgument(option, pkas);
    component.acid.concentration = concentration;
    if (colon != std::string_view::npos) {
        component.acid.charge = chargeArgument(option, text, chargeText);
    }
    if (!baseText.empty()) {
        component.baseEquivalents = numberArgument(option, baseText);
        if (!(component.baseEquivalents >= 0 &&
              component.baseEquivalents <= component.maxEquivalents())) {
            throw malformed(option, text,
                            "has equivalents of base outside 0 to its number of pKa values");
        }
    }
    return component;
}

} // namespace corvane::cli
