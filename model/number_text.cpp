#include "number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace corvane {

namespace {

// Room for the longest shortest-round-trip or three-digit scientific form of a double.
using NumberBuffer = std::array<char, 64>;

std::string_view scientific(NumberBuffer& buffer, double value) {
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::scientific);
    return ec == std::errc{} ? std::string_view(buffer.data(), end - buffer.data())
                             : std::string_view{};
}

// Lays out the digits of a scientific form ("-4.76e+00") positionally ("-4.76").
void appendPositional(std::string& out, std::string_view sci) {
    const auto ePos = sci.find('e');
    std::string_view mantissa = sci.substr(0, ePos);
    int exponent = 0;
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0),
                    sci.data() + sci.size(), exponent);

    if (!mantissa.empty() && mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    digits.reserve(mantissa.size());
    for (char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }

    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return;
    }
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
        out += digits;
        out.append(integerDigits - digits.size(), '0');
        out += ".0";
    } else {
        out.append(digits, 0, integerDigits);
        out += '.';
        out.append(digits, integerDigits);
    }
}

} // namespace

void appendShortestText(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    NumberBuffer buffer;
    const std::string_view sci = scientific(buffer, value);
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16)) {
        appendPositional(out, sci);
    } else {
        out += sci;
    }
}

std::string shortestText(double value) {
    std::string out;
    appendShortestText(out, value);
    return out;
}

double roundedPh(double ph) {
    // nearbyint follows the current rounding mode, which is round-to-nearest-even.
    return std::nearbyint(ph * 100.0) / 100.0;
}

void appendPhText(std::string& out, double ph) { appendShortestText(out, roundedPh(ph)); }

std::string phText(double ph) {
    std::string out;
    appendPhText(out, ph);
    return out;
}

void appendFractionText(std::string& out, double fraction) {
    if (std::isnan(fraction)) {
        // 0 x inf yields a NaN with its sign bit set on x86; the sign of a NaN means nothing.
        out += "NAN";
        return;
    }
    if (std::isinf(fraction)) {
        out += fraction < 0 ? "-INF" : "INF";
        return;
    }
    NumberBuffer buffer;
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), fraction,
                                   std::chars_format::scientific, 3);
    if (ec != std::errc{}) {
        throw std::logic_error("fraction text does not fit its buffer");
    }
    for (char* c = buffer.data(); c != end; ++c) {
        out += (*c == 'e') ? 'E' : *c;
    }
}

std::string fractionText(double fraction) {
    std::string out;
    appendFractionText(out, fraction);
    return out;
}

} // namespace corvane
