#include "acid_argument.h"

#include "argument_values.h"
#include "usage_error.h"

#include <charconv>
#include <string>

namespace corvane::cli {

namespace {

UsageError malformed(std::string_view option, std::string_view text, std::string_view why) {
    return UsageError(std::string(option) + ": \"" + std::string(text) + "\" " + std::string(why) +
                      "; write PKAS@CONCENTRATION[:CHARGE], e.g. 4.76@0.1 or 2.34,9.60@0.1:+1");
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

} // namespace

AcidComponent acidArgument(std::string_view option, std::string_view text) {
    const auto at = text.rfind('@');
    if (at == std::string_view::npos) {
        throw malformed(option, text, "has no concentration");
    }
    std::string_view amount = text.substr(at + 1);
    std::string_view chargeText;
    const auto colon = amount.find(':');
    if (colon != std::string_view::npos) {
        chargeText = amount.substr(colon + 1);
        amount = amount.substr(0, colon);
    }

    AcidComponent acid;
    acid.pks = pkaArgument(option, text.substr(0, at));
    acid.concentration = numberArgument(option, amount);
    if (colon != std::string_view::npos) {
        acid.charge = chargeArgument(option, text, chargeText);
    }
    return acid;
}

} // namespace corvane::cli
