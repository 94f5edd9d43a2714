// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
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
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);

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

void appendUnsigned(std::string& out, std::uint64_t value) {
    std::array<char, 20> digits;
    const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), end);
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

std::string significantText(double value, int digits) {
    if (!std::isfinite(value)) {
        return shortestText(value);
    }
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return error == std::errc() ? std::string(buffer, end) : shortestText(value);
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

namespace {

// Below this magnitude the spacing of doubles is far finer than 0.01, so the shortest text of
// a whole number of hundredths m / 100 is that decimal itself, trailing zero dropped.
constexpr double hundredthsExactBelow = 1e13;

void appendHundredths(std::string& out, double hundredths) {
    if (std::signbit(hundredths)) {
        out += '-';
    }
    const auto m = static_cast<std::uint64_t>(std::fabs(hundredths));
    appendUnsigned(out, m / 100);
    const auto cents = static_cast<unsigned>(m % 100);
    out += '.';
    out += static_cast<char>('0' + cents / 10);
    if (cents % 10 != 0) {
        out += static_cast<char>('0' + cents % 10);
    }
}

} // namespace

void appendPhText(std::string& out, double ph) {
    const double hundredths = std::nearbyint(ph * 100.0);
    if (std::fabs(hundredths) < hundredthsExactBelow * 100.0) {
        appendHundredths(out, hundredths);
    } else {
        appendShortestText(out, hundredths / 100.0);
    }
}

std::string phText(double ph) {
    std::string out;
    appendPhText(out, ph);
    return out;
}

namespace {

// 10^k for |k| <= 308, each within an ulp of the true power.
constexpr int largestPowerOfTen = 308;
const std::array<double, 2 * largestPowerOfTen + 1>& powersOfTen() {
    static const auto table = [] {
        std::array<double, 2 * largestPowerOfTen + 1> powers{};
        for (int k = -largestPowerOfTen; k <= largestPowerOfTen; ++k) {
            powers[static_cast<std::size_t>(k + largestPowerOfTen)] = std::pow(10.0, k);
        }
        return powers;
    }();
    return table;
}

// Writes "E-05" / "E+123" at `at` and returns the end.
char* writeExponent(char* at, int exponent) {
    *at++ = 'E';
    *at++ = exponent < 0 ? '-' : '+';
    const auto magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    if (magnitude >= 100) {
        *at++ = static_cast<char>('0' + magnitude / 100);
    }
    *at++ = static_cast<char>('0' + magnitude / 10 % 10);
    *at++ = static_cast<char>('0' + magnitude % 10);
    return at;
}

// Four significant digits of |fraction| scaled into [1000, 10000), with the decimal exponent
// of the first digit. The scaled value is within a few units in the last place of the true
// one (one rounding in the power, one in the product); whenever that uncertainty could
// change the rounding (a near tie, or a value at a decade's edge), or the power would leave
// the double range, it gives up and the caller prints the exact way.
bool fourSignificantDigits(double magnitude, unsigned& digits, int& exponent) {
    if (!(magnitude >= 1e-300 && magnitude < 1e300)) {
        return false;
    }
    // magnitude lies in [2^(e2-1), 2^e2), so its decimal exponent is floor((e2-1) log10 2)
    // or one more; 78913 / 2^18 is log10 2 closely enough for every double's exponent.
    const int e2 = static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1022;
    exponent = ((e2 - 1) * 78913) >> 18;
    const auto scaledBy = [magnitude](int e) {
        return magnitude * powersOfTen()[static_cast<std::size_t>(3 - e + largestPowerOfTen)];
    };
    double scaled = scaledBy(exponent);
    if (scaled >= 10000.0) {
        ++exponent;
        scaled = scaledBy(exponent);
    }
    if (!(scaled >= 1000.001 && scaled < 9999.499)) {
        return false;
    }
    const double whole = std::floor(scaled);
    const double rest = scaled - whole;
    if (std::fabs(rest - 0.5) < 1e-6) {
        return false;
    }
    digits = static_cast<unsigned>(whole) + (rest > 0.5 ? 1u : 0u);
    return true;
}

void appendExactFractionText(std::string& out, double fraction) {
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

} // namespace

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
    unsigned digits = 0;
    int exponent = 0;
    if (!fourSignificantDigits(std::fabs(fraction), digits, exponent)) {
        appendExactFractionText(out, fraction);
        return;
    }
    std::array<char, 16> text;
    char* at = text.data();
    if (fraction < 0) {
        *at++ = '-';
    }
    *at++ = static_cast<char>('0' + digits / 1000);
    *at++ = '.';
    *at++ = static_cast<char>('0' + digits / 100 % 10);
    *at++ = static_cast<char>('0' + digits / 10 % 10);
    *at++ = static_cast<char>('0' + digits % 10);
    at = writeExponent(at, exponent);
    out.append(text.data(), at);
}

std::string fractionText(double fraction) {
    std::string out;
    appendFractionText(out, fraction);
    return out;
}

} // namespace corvane
