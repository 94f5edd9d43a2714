// SPDX-License-Identifier: GPL-3.0-or-later
#include "acid_table_reader.h"

#include "failure.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace corvane {
namespace {

constexpr std::string_view header = "name,formula,pkas,charge,source";
constexpr std::size_t fieldCount = 5;
constexpr std::size_t maxPks = 6;
constexpr int maxCharge = 6;

class LineError {
public:
    LineError(std::string_view fileName, std::size_t lineNumber)
        : where_(std::string(fileName) + " line " + std::to_string(lineNumber) + ": ") {}

    [[noreturn]] void fail(FailureKind kind, const std::string& what) const {
        throw Failure(kind, where_ + what);
    }

private:
    std::string where_;
};

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.append(1, '"').append(text).append(1, '"');
    return out;
}

// Splits one line into its fields, undoing the quoting.
std::vector<std::string> splitFields(std::string_view line, const LineError& error) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        std::string field;
        if (at < line.size() && line[at] == '"') {
            ++at;
            while (true) {
                if (at >= line.size()) {
                    error.fail(FailureKind::Value, "a quoted field has no closing quote");
                }
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += line[at++];
            }
            if (at < line.size() && line[at] != ',') {
                error.fail(FailureKind::Value, "text follows the closing quote of a field");
            }
        } else {
            const std::size_t end = std::min(line.find(',', at), line.size());
            field.assign(line.substr(at, end - at));
            if (field.find('"') != std::string::npos) {
                error.fail(FailureKind::Value,
                           "a quote inside the unquoted field " + quoted(field));
            }
            at = end;
        }
        fields.push_back(std::move(field));
        if (at >= line.size()) {
            return fields;
        }
        ++at; // the comma
    }
}

std::string checkedName(const std::string& name, const LineError& error) {
    if (name.empty()) {
        error.fail(FailureKind::Value, "the name is empty");
    }
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!allowed) {
            error.fail(FailureKind::Value,
                       "the name " + quoted(name) +
                           " may hold only lower-case letters, digits and hyphens");
        }
    }
    return name;
}

double readPk(std::string_view text, const LineError& error) {
    double value = 0.0;
    const char* const end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, value);
    if (text.empty() || status != std::errc() || stop != end || !std::isfinite(value)) {
        error.fail(FailureKind::Conversion, "the pKa value " + quoted(text) + " is not a number");
    }
    return value;
}

std::vector<double> readPks(std::string_view text, const LineError& error) {
    std::vector<double> pks;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = std::min(text.find(';', at), text.size());
        pks.push_back(readPk(text.substr(at, end - at), error));
        if (end == text.size()) {
            break;
        }
        at = end + 1;
    }
    if (pks.size() > maxPks) {
        error.fail(FailureKind::Value,
                   "the pKa values " + quoted(text) + " are more than " + std::to_string(maxPks));
    }
    for (std::size_t i = 1; i < pks.size(); ++i) {
        if (!(pks[i - 1] < pks[i])) {
            error.fail(FailureKind::Value,
                       "the pKa values " + quoted(text) + " are not in strictly ascending order");
        }
    }
    return pks;
}

int readCharge(std::string_view text, const LineError& error) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    int value = 0;
    const char* const end = digits.data() + digits.size();
    const auto [stop, status] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || (digits.size() < text.size() && digits.front() == '-') ||
        status != std::errc() || stop != end) {
        error.fail(FailureKind::Conversion, "the charge " + quoted(text) + " is not an integer");
    }
    if (value < -maxCharge || value > maxCharge) {
        error.fail(FailureKind::Range, "the charge " + quoted(text) + " is outside -" +
                                           std::to_string(maxCharge) + " to +" +
                                           std::to_string(maxCharge));
    }
    return value;
}

LibraryAcid readEntry(std::string_view line, const LineError& error) {
    std::vector<std::string> fields = splitFields(line, error);
    if (fields.size() != fieldCount) {
        error.fail(FailureKind::Value, "expected " + std::to_string(fieldCount) + " fields (" +
                                           std::string(header) + "), found " +
                                           std::to_string(fields.size()));
    }
    LibraryAcid acid;
    acid.name = checkedName(fields[0], error);
    acid.formula = std::move(fields[1]);
    if (acid.formula.empty()) {
        error.fail(FailureKind::Value, "the formula of " + quoted(acid.name) + " is empty");
    }
    acid.pks = readPks(fields[2], error);
    acid.charge = readCharge(fields[3], error);
    acid.source = std::move(fields[4]);
    if (acid.source.empty()) {
        error.fail(FailureKind::Value, "the source of " + quoted(acid.name) + " is empty");
    }
    return acid;
}

} // namespace

std::vector<LibraryAcid> readAcidTable(std::string_view text, std::string_view fileName) {
    std::vector<LibraryAcid> acids;
    std::set<std::string, std::less<>> names;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const LineError error(fileName, lineNumber);
        if (lineNumber == 1) {
            if (line != header) {
                error.fail(FailureKind::Value,
                           "the header is " + quoted(line) + ", expected " + quoted(header));
            }
            continue;
        }
        if (line.empty()) {
            error.fail(FailureKind::Value, "the line is empty");
        }
        LibraryAcid acid = readEntry(line, error);
        if (!names.insert(acid.name).second) {
            error.fail(FailureKind::Value, "the name " + quoted(acid.name) + " is used twice");
        }
        acids.push_back(std::move(acid));
    }
    if (lineNumber == 0) {
        throw Failure(FailureKind::Value, std::string(fileName) + " is empty");
    }
    return acids;
}

} // namespace corvane
