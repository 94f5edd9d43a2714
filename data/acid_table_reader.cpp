// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/acid_table_reader.h"

#include "data/csv_line.h"
#include "model/failure.h"
#include "model/limits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace corvane {
namespace {

// Turns the text of the acid table into a vector of LibraryAcid, or throws at the first line that
// breaks a rule. readAcidTable lets readCsvLines check the header and walk the lines; for each,
// readAcid splits the fields and passes them in column order to one helper per kind of value. The
// helpers share no state: each gets the line's LineError, whose fail() throws, so code after a
// failed check does not run. The one thing carried between lines is the set of names already used.
constexpr std::string_view acidHeader =
    "name,formula,pkas,charge,ionic_strength,other_names,source";
// Must equal the number of columns in acidHeader, and readAcid indexes its fields up to this
// count.
constexpr std::size_t acidFieldCount = 7;
// Beyond a few mol/L no table of acidity constants is measured.
constexpr int maxIonicStrength = 5;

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
    return readCsvNumber(text, "the pKa value", error);
}

// Cuts the text at each ';' and needs at least one value: an empty text, or an empty piece as
// after the last ';' of "2.1;", reaches readPk as "" and fails there.
std::vector<double> readPks(std::string_view text, const LineError& error) {
    std::vector<double> pks;
    std::size_t at = 0;
    while (true) {
        // find gives npos when no ';' is left; min turns that into the end of the text, which also
        // ends the loop.
        const std::size_t end = std::min(text.find(';', at), text.size());
        pks.push_back(readPk(text.substr(at, end - at), error));
        if (end == text.size()) {
            break;
        }
        at = end + 1;
    }
    if (pks.size() > maxPkas) {
        error.fail(FailureKind::Value,
                   "the pKa values " + quoted(text) + " are more than " + std::to_string(maxPkas));
    }
    for (std::size_t i = 1; i < pks.size(); ++i) {
        // Equal neighbours fail too: "4.7;4.7" is refused, "4.7;4.8" passes.
        if (!(pks[i - 1] < pks[i])) {
            error.fail(FailureKind::Value,
                       "the pKa values " + quoted(text) + " are not in strictly ascending order");
        }
    }
    return pks;
}

int readCharge(std::string_view text, const LineError& error) {
    std::string_view digits = text;
    // std::from_chars accepts a minus sign but no plus, so a leading '+' is dropped first.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    int value = 0;
    const char* const end = digits.data() + digits.size();
    const auto [stop, status] = std::from_chars(digits.data(), end, value);
    // The second test refuses "+-1", which would read as -1 once its '+' is gone; the last refuses
    // text left after the digits, as in "1.5".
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

// The ionic strength at which the constants hold, mol/L: 0 for thermodynamic values.
double readIonicStrength(std::string_view text, const LineError& error) {
    const double value = readCsvNumber(text, "the ionic strength", error);
    if (value < 0 || value > maxIonicStrength) {
        error.fail(FailureKind::Range, "the ionic strength " + quoted(text) + " is outside 0 to " +
                                           std::to_string(maxIonicStrength));
    }
    // "-0" parses to negative zero, which passes the range check; adding 0.0 makes it plain zero.
    return value + 0.0;
}

LibraryAcid readAcid(std::string_view line, const LineError& error) {
    std::vector<std::string> fields = splitFields(line, error);
    // Checked before any field is indexed, since splitFields returns as many as the line holds.
    if (fields.size() != acidFieldCount) {
        error.fail(FailureKind::Value, "expected " + std::to_string(acidFieldCount) + " fields (" +
                                           std::string(acidHeader) + "), found " +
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
    acid.ionicStrength = readIonicStrength(fields[4], error);
    acid.otherNames = readNameList(fields[5], error);
    acid.source = std::move(fields[6]);
    if (acid.source.empty()) {
        error.fail(FailureKind::Value, "the source of " + quoted(acid.name) + " is empty");
    }
    return acid;
}

} // namespace

std::vector<LibraryAcid> readAcidTable(std::string_view text, std::string_view fileName) {
    std::vector<LibraryAcid> acids;
    std::set<std::string, std::less<>> names;
    readCsvLines(text, fileName, acidHeader, [&](std::string_view line, const LineError& error) {
        LibraryAcid acid = readAcid(line, error);
        // insert copies the name, so the acid can still be moved into the vector afterwards.
        if (!names.insert(acid.name).second) {
            error.fail(FailureKind::Value, "the name " + quoted(acid.name) + " is used twice");
        }
        acids.push_back(std::move(acid));
    });
    return acids;
}

} // namespace corvane
