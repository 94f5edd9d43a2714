// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/acids_command.h"

#include "data/acid_library.h"
#include "cli/checked_output.h"
#include "cli/format_option.h"
#include "model/number_text.h"
#include "cli/output_format.h"
#include "cli/text_table.h"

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

std::string signedCharge(int charge) {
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

std::string textReport(const std::vector<const LibraryAcid*>& acids) {
    if (acids.empty()) {
        return "no acid in the library matches\n";
    }
    TextTable table({"name", "formula", "pKa", "charge", "source"});
    for (const LibraryAcid* acid : acids) {
        table.addRow({acid->name, acid->formula, pkaList(*acid, ", "), signedCharge(acid->charge),
                      acid->source});
    }
    return table.text();
}

std::string csvReport(const std::vector<const LibraryAcid*>& acids) {
    std::string text = "name,formula,pKa,charge,source\n";
    for (const LibraryAcid* acid : acids) {
        text += csvField(acid->name) + ',' + csvField(acid->formula) + ',' + pkaList(*acid, ";") +
                ',' + std::to_string(acid->charge) + ',' + csvField(acid->source) + '\n';
    }
    return text;
}

std::string jsonReport(const std::vector<const LibraryAcid*>& acids) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const LibraryAcid* acid : acids) {
        list.push_back({{"name", acid->name},
                        {"formula", acid->formula},
                        {"pKa", acid->pks},
                        {"charge", acid->charge},
                        {"source", acid->source}});
    }
    return list.dump(2) + '\n';
}

} // namespace

CLI::App* addAcidsCommand(CLI::App& calculator, AcidsArguments& arguments) {
    CLI::App* command = calculator.add_subcommand(
        "acids", "The acid library: name, formula, pKa values at 25 °C, charge and source");
    command->footer("\nA name from this list may stand for the pKa values wherever an acid is "
                    "given: --pka citric, --acid acetic@0.1.\n"
                    "Example: corvane-calc acids --search amm");
    command
        ->add_option("--search", arguments.search,
                     "only entries whose name or formula contains TEXT (any letter case, "
                     "accents ignored)")
        ->type_name("TEXT");
    addFormatOption(*command, arguments.format);
    return command;
}

void runAcids(const AcidsArguments& arguments, std::ostream& out) {
    const std::vector<const LibraryAcid*> acids = searchAcids(arguments.search);
    std::string report;
    switch (formatNamed(arguments.format)) {
    case OutputFormat::Text:
        report = textReport(acids);
        break;
    case OutputFormat::Csv:
        report = csvReport(acids);
        break;
    case OutputFormat::Json:
        report = jsonReport(acids);
        break;
    }
    CheckedOutput output(out);
    output.write(report);
    output.flush();
}

} // namespace corvane::cli
