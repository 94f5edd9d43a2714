// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/number_parsing.h"

#include "model/failure.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace corvane {

namespace {

// A fixed list of characters keeps the result independent of the process locale, which
// std::isspace would consult.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns a view into the caller's buffer, so nothing is copied and the result lives only as long
// as that text. A text of white space alone comes back empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Only `a` is lowered, so `b` must already be in lower case, as the words in parseNumber are. The
// cast to unsigned char is needed because std::tolower is undefined for negative char values other
// than EOF.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == y;
           });
}

Failure notANumber(std::string_view text) {
    return Failure(FailureKind::Conversion,
                   "could not convert text to a number: \"" + std::string(text) + "\"");
}

// A decimal literal split into its parts, after the syntax has been checked.
struct DecimalLiteral {
    std::string_view integerDigits;
    std::string_view fractionDigits;
    long long exponent = 0; // saturated far beyond any double's decimal exponent
};

// Walks the text once from left to right: digits, point, digits, exponent. The views in the result
// point into `body`, and nullopt means the text does not have this form.
std::optional<DecimalLiteral> splitDecimal(std::string_view body) {
    DecimalLiteral literal;
    std::size_t pos = 0;
    auto digitsFrom = [&](std::size_t start) {
        std::size_t end = start;
        while (end < body.size() && isDigit(body[end])) {
            ++end;
        }
        return end;
    };
    std::size_t end = digitsFrom(pos);
    literal.integerDigits = body.substr(pos, end - pos);
    pos = end;
    if (pos < body.size() && body[pos] == '.') {
        end = digitsFrom(pos + 1);
        literal.fractionDigits = body.substr(pos + 1, end - pos - 1);
        pos = end;
    }
    // One side of the point may be empty but not both: "5." and ".5" pass, "." and "e5" do not.
    if (literal.integerDigits.empty() && literal.fractionDigits.empty()) {
        return std::nullopt;
    }
    if (pos < body.size() && (body[pos] == 'e' || body[pos] == 'E')) {
        ++pos;
        bool negative = false;
        if (pos < body.size() && (body[pos] == '+' || body[pos] == '-')) {
            negative = body[pos] == '-';
            ++pos;
        }
        end = digitsFrom(pos);
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (end == pos) {
            return std::nullopt;
        }
        constexpr long long saturation = 1'000'000'000;
        for (; pos < end; ++pos) {
            // Clamping at every digit keeps the sum from overflowing: the exponent is at most
            // 1,000,000,000 before each step, so the product plus a digit stays below
            // 10,000,000,010.
            literal.exponent = std::min(saturation, literal.exponent * 10 + (body[pos] - '0'));
        }
        if (negative) {
            literal.exponent = -literal.exponent;
        }
    }
    // Whatever is left over, such as the comma in "4,76" or the x in "0x1F", makes the whole text
    // invalid.
    if (pos != body.size()) {
        return std::nullopt;
    }
    return literal;
}

// Decimal exponent of the leading non-zero digit; only called on literals that are out of
// range, which are never zero.
long long leadingDigitExponent(const DecimalLiteral& literal) {
    // "12.5e3" has its first non-zero digit at index 0 of two integer digits, which gives 3 + 2 -
    // 0 - 1 = 4, matching 1.25e4.
    const auto firstInteger = literal.integerDigits.find_first_not_of('0');
    if (firstInteger != std::string_view::npos) {
        return literal.exponent +
               static_cast<long long>(literal.integerDigits.size() - firstInteger - 1);
    }
    const auto firstFraction = literal.fractionDigits.find_first_not_of('0');
    // For "0.00123e-400" the first non-zero fraction digit is at index 2, which gives -400 - 2 - 1
    // = -403.
    return literal.exponent - static_cast<long long>(firstFraction) - 1;
}

} // namespace

double parseNumber(std::string_view text) {
    std::string_view body = trimmed(text);
    bool negative = false;
    // The sign is taken off here because std::from_chars accepts no leading plus. A second sign
    // stays in the body and is refused by splitDecimal.
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    const auto withSign = [negative](double magnitude) {
        return negative ? -magnitude : magnitude;
    };

    if (equalsIgnoringCase(body, "inf") || equalsIgnoringCase(body, "infinity")) {
        return withSign(std::numeric_limits<double>::infinity());
    }
    if (equalsIgnoringCase(body, "nan")) {
        return withSign(std::numeric_limits<double>::quiet_NaN());
    }

    // The syntax is settled before the conversion because std::from_chars would stop quietly at
    // the first character it cannot use.
    const std::optional<DecimalLiteral> literal = splitDecimal(body);
    if (!literal) {
        throw notANumber(text);
    }
    double magnitude = 0.0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), magnitude,
                                           std::chars_format::general);
    // std::from_chars reports overflow and underflow with the same code and leaves `magnitude`
    // unchanged, so the leading digit decides: "1e400" becomes infinity, "1e-400" zero.
    if (ec == std::errc::result_out_of_range) {
        magnitude =
            leadingDigitExponent(*literal) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc{} || end != body.data() + body.size()) {
        throw notANumber(text);
    }
    return withSign(magnitude);
}

} // namespace corvane
