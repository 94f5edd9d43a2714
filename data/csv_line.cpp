// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/csv_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace corvane {

// Reads the shared CSV form: readCsvLines cuts a text into lines and hands each entry line to a
// callback, which can use splitFields, readCsvNumber and readNameList to take it apart. quoted()
// wraps text for their messages and escapes nothing. The functions keep no state between calls;
// failures tied to a line go through the LineError made for that line and leave as exceptions.
std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.append(1, '"').append(text).append(1, '"');
    return out;
}

// Each pass reads one field and stops on the comma after it or at the end of the line. An empty
// line yields one empty field, and "a,b," yields three, the last one empty.
std::vector<std::string> splitFields(std::string_view line, const LineError& error) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        std::string field;
        // Only a quote at the very start of a field opens quoting; one further on in an unquoted
        // field is an error.
        if (at < line.size() && line[at] == '"') {
            ++at;
            while (true) {
                if (at >= line.size()) {
                    error.fail(FailureKind::Value, "a quoted field has no closing quote");
                }
                if (line[at] == '"') {
                    // A doubled quote stands for one and the field goes on; a single one closes
                    // it. So "a ""b"", c" in quotes gives the text a "b", c.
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

void readCsvLines(std::string_view text, std::string_view fileName, std::string_view header,
                  const std::function<void(std::string_view line, const LineError& error)>& entry) {
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A newline at the end of the file leaves nothing over, so it does not count as an empty
        // line; a second one does.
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
        entry(line, error);
    }
    // The loop never ran, so there is no line to name. A file with only the header is accepted and
    // calls entry for nothing.
    if (lineNumber == 0) {
        throw Failure(FailureKind::Value, std::string(fileName) + " is empty");
    }
}

double readCsvNumber(std::string_view text, std::string_view what, const LineError& error) {
    double value = 0.0;
    const char* const end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, value);
    // from_chars skips no spaces and takes "inf" and "nan" as numbers, hence the tests for
    // leftover text and for a finite value.
    if (text.empty() || status != std::errc() || stop != end || !std::isfinite(value)) {
        error.fail(FailureKind::Conversion,
                   std::string(what) + " " + quoted(text) + " is not a number");
    }
    return value;
}

std::vector<std::string> readNameList(std::string_view text, const LineError& error) {
    std::vector<std::string> names;
    if (text.empty()) {
        return names;
    }
    std::size_t at = 0;
    while (true) {
        const std::size_t end = std::min(text.find(';', at), text.size());
        // Catches "a;;b" and also "a;", where the last name starts at the end of the text.
        if (end == at) {
            error.fail(FailureKind::Value,
                       "the other names " + quoted(text) + " hold an empty one");
        }
        names.emplace_back(text.substr(at, end - at));
        if (end == text.size()) {
            return names;
        }
        at = end + 1;
    }
}

} // namespace corvane
