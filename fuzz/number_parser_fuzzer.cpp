// SPDX-License-Identifier: GPL-3.0-or-later
// Any text through the number parser. A refusal must be a Conversion failure; an accepted
// text must agree with the C library's correctly rounded reading of the same decimal, and
// its value must read back bit for bit from the shortest text the results use.

#include "model/failure.h"
#include "form/number_parsing.h"
#include "model/number_text.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

[[noreturn]] void fault(const char* what, std::string_view text, double value, double other) {
    std::fprintf(stderr, "%s: text \"%.*s\" read as %a, expected %a\n", what,
                 static_cast<int>(text.size()), text.data(), value, other);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    double value = 0.0;
    try {
        value = corvane::parseNumber(text);
    } catch (const corvane::Failure& failure) {
        if (failure.kind() != corvane::FailureKind::Conversion) {
            std::fprintf(stderr, "refused with kind %s\n",
                         std::string(corvane::kindName(failure.kind())).c_str());
            std::abort();
        }
        return 0;
    }
    if (std::isnan(value)) {
        return 0;
    }

    // An accepted text holds no NUL byte (only spaces, a sign, digits, a point, an exponent or
    // a word), so strtod sees all of it. The fuzzer runs in the "C" locale.
    const std::string terminated(text);
    const double reference = std::strtod(terminated.c_str(), nullptr);
    if (!sameBits(value, reference)) {
        fault("differs from strtod", text, value, reference);
    }

    const std::string shortest = corvane::shortestText(value);
    const double back = corvane::parseNumber(shortest);
    if (!sameBits(value, back)) {
        fault("shortest text does not read back", shortest, back, value);
    }
    return 0;
}
