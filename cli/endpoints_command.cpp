// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/endpoints_command.h"

#include "analysis/derivative_end_points.h"
#include "analysis/fit_report.h"
#include "analysis/gran.h"
#include "cli/argument_values.h"
#include "cli/checked_output.h"
#include "cli/format_option.h"
#include "cli/output_format.h"
#include "model/failure.h"
#include "model/number_text.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <optional>

namespace corvane::cli {

namespace {

struct EndPointsFound {
    analysis::MeasuredData data;
    std::optional<analysis::DerivativeEndPoints> derivatives;
    std::string derivativesMissing;
    analysis::GranResult gran;
};

std::string granText(const analysis::GranBranch& branch) {
    if (!branch.line) {
        return "none: " + branch.missing;
    }
    const analysis::GranLine& line = *branch.line;
    return significantText(line.endPoint, 7) + " +- " + significantText(line.endPointError, 3) +
           " mL  (" + std::to_string(line.points) + " points from " +
           significantText(line.range.from, 6) + " to " + significantText(line.range.to, 6) +
           " mL)";
}

std::string textReport(const EndpointsArguments& arguments, const EndPointsFound& found) {
    std::string text = "file               " + arguments.file + ": " +
                       std::to_string(found.data.points.size()) + " points (" +
                       found.data.volumeColumn + ", " + found.data.pHColumn + ")\n";
    if (found.derivatives) {
        text += "first derivative   " + significantText(found.derivatives->firstDerivative, 7) +
                " mL  (steepest slope " + significantText(found.derivatives->peakSlope, 4) +
                " per mL)\n";
        text += "second derivative  " + significantText(found.derivatives->secondDerivative, 7) +
                " mL\n";
    } else {
        text += "derivatives        none: " + found.derivativesMissing + "\n";
    }
    text += "Gran before        " + granText(found.gran.before) + "\n";
    text += "Gran after         " + granText(found.gran.after) + "\n";
    return text;
}

void addCsvRow(std::string& text, const char* method, const analysis::GranBranch& branch) {
    text += method;
    if (branch.line) {
        const analysis::GranLine& line = *branch.line;
        text += ',' + shortestText(line.endPoint) + ',' + shortestText(line.endPointError) + ',' +
                std::to_string(line.points) + ',' + shortestText(line.range.from) + ',' +
                shortestText(line.range.to) + ",\n";
    } else {
        text += ",,,,,,\"" + branch.missing + "\"\n";
    }
}

std::string csvReport(const EndPointsFound& found) {
    std::string text = "method,volume,standard_error,points,from,to,missing\n";
    if (found.derivatives) {
        text += "first_derivative," + shortestText(found.derivatives->firstDerivative) + ",,,,,\n";
        text +=
            "second_derivative," + shortestText(found.derivatives->secondDerivative) + ",,,,,\n";
    } else {
        text += "first_derivative,,,,,,\"" + found.derivativesMissing + "\"\n";
        text += "second_derivative,,,,,,\"" + found.derivativesMissing + "\"\n";
    }
    addCsvRow(text, "gran_before", found.gran.before);
    addCsvRow(text, "gran_after", found.gran.after);
    return text;
}

nlohmann::ordered_json granJson(const analysis::GranBranch& branch) {
    if (!branch.line) {
        return {{"missing", branch.missing}};
    }
    const analysis::GranLine& line = *branch.line;
    return {{"volume", line.endPoint},     {"standardError", line.endPointError},
            {"points", line.points},       {"from", line.range.from},
            {"to", line.range.to},         {"slope", line.slope},
            {"intercept", line.intercept}, {"residualSd", line.residualSd}};
}

std::string jsonReport(const EndpointsArguments& arguments, const EndPointsFound& found) {
    nlohmann::ordered_json document = {{"file", arguments.file},
                                       {"points", found.data.points.size()}};
    if (found.derivatives) {
        document["firstDerivative"] = found.derivatives->firstDerivative;
        document["peakSlope"] = found.derivatives->peakSlope;
        document["secondDerivative"] = found.derivatives->secondDerivative;
    } else {
        document["derivativesMissing"] = found.derivativesMissing;
    }
    document["granBefore"] = granJson(found.gran.before);
    document["granAfter"] = granJson(found.gran.after);
    return document.dump(2) + '\n';
}

} // namespace

CLI::App* addEndpointsCommand(CLI::App& calculator, EndpointsArguments& arguments) {
    CLI::App* command = calculator.add_subcommand(
        "endpoints", "End points of a measured titration: derivatives and Gran's method");
    command->footer(
        "\nFILE holds the volume of titrant (mL) and the pH, one point per line (comma, "
        "semicolon, tab or spaces between them; a decimal comma where the separator is not a "
        "comma; an optional header; # comments)."
        "\nThe Gran ranges are automatic (" +
        shortestText(analysis::autoBeforeFrom) + " to " + shortestText(analysis::autoBeforeTo) +
        " and from " + shortestText(analysis::autoAfterFrom) +
        " times the first-derivative end point) unless given."
        "\nExample: corvane-calc endpoints titration.csv --titrant base@0.1 --volume 25");
    command->add_option("FILE", arguments.file, "the measured titration")->required();
    addColumnOptions(*command, arguments.columns);
    command
        ->add_option("--titrant", arguments.titrant,
                     "base@CONCENTRATION (NaOH) or acid@CONCENTRATION (HCl), mol/L")
        ->type_name("KIND@C")
        ->required();
    command->add_option("--volume", arguments.sampleVolume, "volume of the sample, mL")
        ->type_name("V0")
        ->required();
    command->add_option("--pkw", arguments.pKw, "pKw of water (14 at 25 degrees C)")
        ->type_name("PKW")
        ->capture_default_str();
    command
        ->add_option("--gran-sample", arguments.granSample,
                     "weak: Gran's function before the end point is V 10^-pH (a weak acid; "
                     "V 10^(pH-pKw) for a weak base), strong: (V0 + V) 10^-pH")
        ->check(CLI::IsMember({"weak", "strong"}))
        ->capture_default_str();
    command->add_option_function<std::string>(
        "--gran-before", [&arguments](const std::string& text) { arguments.granBefore = text; },
        "volumes of the Gran line before the end point, FROM:TO in mL");
    command->add_option_function<std::string>(
        "--gran-after", [&arguments](const std::string& text) { arguments.granAfter = text; },
        "volumes of the Gran line after the end point, FROM:TO in mL");
    addFormatOption(*command, arguments.format);
    return command;
}

void runEndpoints(const EndpointsArguments& arguments, std::ostream& out) {
    analysis::GranOptions options;
    TitrationSetup titrant;
    titrantArgument("--titrant", arguments.titrant, titrant);
    options.titrant = titrant.titrant;
    options.sampleVolume = numberArgument("--volume", arguments.sampleVolume);
    options.pKw = numberArgument("--pkw", arguments.pKw);
    options.sample = arguments.granSample == "strong" ? analysis::GranSample::Strong
                                                      : analysis::GranSample::Weak;
    if (arguments.granBefore) {
        const VolumeSpan span = volumeSpanArgument("--gran-before", *arguments.granBefore);
        options.before = analysis::VolumeRange{span.from, span.to};
    }
    if (arguments.granAfter) {
        const VolumeSpan span = volumeSpanArgument("--gran-after", *arguments.granAfter);
        options.after = analysis::VolumeRange{span.from, span.to};
    }

    EndPointsFound found;
    found.data = analysis::readMeasuredFile(arguments.file, columnChoice(arguments.columns));
    try {
        found.derivatives = analysis::derivativeEndPoints(found.data.points);
    } catch (const Failure& failure) {
        if (!options.before || !options.after) {
            throw; // the automatic Gran ranges start from it
        }
        found.derivativesMissing = failure.message();
    }
    found.gran = analysis::granEndPoints(found.data.points, options);

    std::string report;
    switch (formatNamed(arguments.format)) {
    case OutputFormat::Text:
        report = textReport(arguments, found);
        break;
    case OutputFormat::Csv:
        report = csvReport(found);
        break;
    case OutputFormat::Json:
        report = jsonReport(arguments, found);
        break;
    }
    CheckedOutput output(out);
    output.write(report);
    output.flush();
}

} // namespace corvane::cli
