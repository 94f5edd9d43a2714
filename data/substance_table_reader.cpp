// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/substance_table_reader.h"

#include "data/csv_line.h"

#include <cmath>
#include <set>

namespace corvane {
namespace {

// Turns the text of the substance table into LibrarySubstance values, each tied by pointer to the
// acid it is made of. readSubstanceTable collects the acids' names, then has readCsvLines call
// readSubstance for each entry line and checks that the new name is free. The acids must therefore
// be read first, and must stay where they are while the substances are in use. The first broken
// rule throws, so no partial table is returned.
constexpr std::string_view substanceHeader =
    "name,formula,acid,acid_units,base_equivalents,other_names,source";
constexpr std::size_t substanceFieldCount = 7;
// The message in readSubstance spells this limit out as 10, so the two have to change together.
constexpr double maxAcidUnits = 10;

bool isLibraryName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
            return false;
        }
    }
    return true;
}

LibrarySubstance readSubstance(std::string_view line, const LineError& error,
                               std::span<const LibraryAcid> acids) {
    std::vector<std::string> fields = splitFields(line, error);
    if (fields.size() != substanceFieldCount) {
        error.fail(FailureKind::Value, "expected " + std::to_string(substanceFieldCount) +
                                           " fields (" + std::string(substanceHeader) +
                                           "), found " + std::to_string(fields.size()));
    }
    LibrarySubstance substance;
    substance.name = std::move(fields[0]);
    if (!isLibraryName(substance.name)) {
        error.fail(FailureKind::Value, "the name " + quoted(substance.name) +
                                           " is not lower-case letters, digits and hyphens");
    }
    substance.formula = std::move(fields[1]);
    if (substance.formula.empty()) {
        error.fail(FailureKind::Value, "the formula of " + quoted(substance.name) + " is empty");
    }
    for (const LibraryAcid& acid : acids) {
        if (acid.name == fields[2]) {
            // Points at the caller's element, not at a copy: moving or reallocating the acids
            // afterwards would leave this pointer dangling.
            substance.acid = &acid;
        }
    }
    if (substance.acid == nullptr) {
        error.fail(FailureKind::Value, "the acid " + quoted(fields[2]) + " is not in the library");
    }
    substance.acidUnits = readCsvNumber(fields[3], "the acid units", error);
    // Comparing with floor tests for a whole number: "2" and "2.0" pass, "2.5" does not.
    if (substance.acidUnits != std::floor(substance.acidUnits) || substance.acidUnits < 1 ||
        substance.acidUnits > maxAcidUnits) {
        error.fail(FailureKind::Range,
                   "the acid units " + quoted(fields[3]) + " are not a whole number from 1 to 10");
    }
    substance.baseEquivalents = readCsvNumber(fields[4], "the base equivalents", error);
    // Each pKa stands for one proton the acid can give: 3 pKa values and 2 acid units allow up to
    // 6 equivalents. Both factors are whole, so the cast to int in the message loses nothing. The
    // equivalents themselves may be fractional.
    const double protons = static_cast<double>(substance.acid->pks.size()) * substance.acidUnits;
    if (substance.baseEquivalents < 0 || substance.baseEquivalents > protons) {
        error.fail(FailureKind::Range,
                   "the base equivalents " + quoted(fields[4]) + " are outside 0 to the " +
                       std::to_string(static_cast<int>(protons)) + " protons of the acid");
    }
    substance.otherNames = readNameList(fields[5], error);
    substance.source = std::move(fields[6]);
    if (substance.source.empty()) {
        error.fail(FailureKind::Value, "the source of " + quoted(substance.name) + " is empty");
    }
    return substance;
}

} // namespace

std::vector<LibrarySubstance> readSubstanceTable(std::string_view text, std::string_view fileName,
                                                 std::span<const LibraryAcid> acids) {
    std::vector<LibrarySubstance> substances;
    std::set<std::string, std::less<>> names;
    // Acids and substances share one set of names, so that a name finds a single entry; starting
    // the set with the acids makes a clash with them fail like a repeated substance.
    for (const LibraryAcid& acid : acids) {
        names.insert(acid.name);
    }
    readCsvLines(
        text, fileName, substanceHeader, [&](std::string_view line, const LineError& error) {
            LibrarySubstance substance = readSubstance(line, error, acids);
            if (!names.insert(substance.name).second) {
                error.fail(FailureKind::Value, "the name " + quoted(substance.name) +
                                                   " is used twice (by an acid or a substance)");
            }
            substances.push_back(std::move(substance));
        });
    return substances;
}

} // namespace corvane
