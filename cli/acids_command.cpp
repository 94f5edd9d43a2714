// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/acids_command.h"

#include "cli/checked_output.h"
#include "cli/format_option.h"
#include "cli/output_format.h"
#include "cli/text_table.h"
#include "data/acid_library.h"
#include "model/number_text.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <vector>

namespace corvane::cli {

namespace {

std::string pkaList(const LibraryAcid& acid, const char* separator) {
    std::string text;
    for (double pKa : acid.pks) {
        if (!text.empty()) {
            text += separator;
        }
        text += shortestText(pKa);
    }
    return text;
}

std::string libraryChargeText(int charge) {
    return (charge > 0 ? "+" : "") + std::to_string(charge);
}

// Sources hold commas and names of journals in quotes; RFC 4180 quoting keeps them whole.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

std::string nameList(const std::vector<std::string>& names, const char* separator) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : separator) + name;
    }
    return text;
}

// The acid a substance is made of, with its molecules per unit when more than one ("4 x
// boric" for borax); empty for an acid alone.
std::string madeOf(const LibraryEntry& entry) {
    if (entry.substance() == nullptr) {
        return "";
    }
    return (entry.acidUnits() == 1 ? "" : shortestText(entry.acidUnits()) + " x ") +
           entry.acid().name;
}

std::string acidsTextReport(const std::vector<LibraryEntry>& entries) {
    if (entries.empty()) {
        return "no acid or substance in the library matches\n";
    }
    TextTable table({"name", "formula", "pKa", "charge", "of acid", "base eq.", "also", "source"});
    for (const LibraryEntry& entry : entries) {
        table.addRow({entry.name(), entry.formula(), pkaList(entry.acid(), ", "),
                      libraryChargeText(entry.acid().charge), madeOf(entry),
                      shortestText(entry.baseEquivalents()), nameList(entry.otherNames(), ", "),
                      entry.source()});
    }
    return table.text();
}

// The columns of old come first, unchanged; what substances add follows the source.
std::string acidsCsvReport(const std::vector<LibraryEntry>& entries) {
    std::string text =
        "name,formula,pKa,charge,source,acid,acid_units,base_equivalents,other_names\n";
    for (const LibraryEntry& entry : entries) {
        text += csvField(entry.name()) + ',' + csvField(entry.formula()) + ',' +
                pkaList(entry.acid(), ";") + ',' + std::to_string(entry.acid().charge) + ',' +
                csvField(entry.source()) + ',' + csvField(entry.acid().name) + ',' +
                shortestText(entry.acidUnits()) + ',' + shortestText(entry.baseEquivalents()) +
                ',' + csvField(nameList(entry.otherNames(), ";")) + '\n';
    }
    return text;
}

std::string acidsJsonReport(const std::vector<LibraryEntry>& entries) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const LibraryEntry& entry : entries) {
        list.push_back({{"name", entry.name()},
                        {"formula", entry.formula()},
                        {"pKa", entry.acid().pks},
                        {"charge", entry.acid().charge},
                        {"source", entry.source()},
                        {"acid", entry.acid().name},
                        {"acid_units", entry.acidUnits()},
                        {"base_equivalents", entry.baseEquivalents()},
                        {"other_names", entry.otherNames()}});
    }
    return list.dump(2) + '\n';
}

} // namespace

CLI::App* addAcidsCommand(CLI::App& calculator, AcidsArguments& arguments) {
    CLI::App* command = calculator.add_subcommand(
        "acids", "The acid library, acids and the substances made of them: name, formula, pKa "
                 "values at 25 °C, charge, equivalents of base, other names and source");
    command->footer(
        "\nA name from this list may stand for an acid wherever one is given: --pka citric, "
        "--acid acetic@0.1, --acid disodium-hydrogen-phosphate@0.1.\n"
        "Example: corvane-calc acids --search phosphate");
    command
        ->add_option("--search", arguments.search,
                     "only entries whose name, formula or other name holds TEXT, and the acids "
                     "of those substances; the one named exactly TEXT first (letter case, "
                     "accents and spaces against hyphens ignored)")
        ->type_name("TEXT");
    addFormatOption(*command, arguments.format);
    return command;
}

void runAcids(const AcidsArguments& arguments, std::ostream& out) {
    const std::vector<LibraryEntry> acids = searchLibrary(arguments.search);
    std::string report;
    switch (formatNamed(arguments.format)) {
    case OutputFormat::Text:
        report = acidsTextReport(acids);
        break;
    case OutputFormat::Csv:
        report = acidsCsvReport(acids);
        break;
    case OutputFormat::Json:
        report = acidsJsonReport(acids);
        break;
    }
    CheckedOutput output(out);
    output.write(report);
    output.flush();
}

} // namespace corvane::cli
