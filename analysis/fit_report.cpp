// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit_report.h"

#include "model/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace corvane::analysis {

namespace {

// Columns left-aligned, two spaces apart, no trailing blanks.
std::string aligned(const std::vector<std::vector<std::string>>& rows, const std::string& indent) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line = indent;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) {
                line += std::string(widths[c] - row[c].size() + 2, ' ');
            }
        }
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + '\n';
    }
    return text;
}

std::string titrationLabel(const FitProblem& problem, std::size_t t) {
    const std::string& label = problem.titrations[t].label;
    return std::to_string(t + 1) + (label.empty() ? "" : " (" + label + ")");
}

} // namespace

std::string significantText(double value, int digits) {
    if (!std::isfinite(value)) {
        return shortestText(value);
    }
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return error == std::errc() ? std::string(buffer, end) : shortestText(value);
}

std::string valueText(double value, double standardError) {
    if (!std::isfinite(value) || !std::isfinite(standardError) || !(standardError > 0)) {
        return significantText(value, 10);
    }
    // Two significant digits of the error: digits beyond them say nothing.
    const int decimals =
        std::clamp(1 - static_cast<int>(std::floor(std::log10(standardError))), 0, 15);
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return error == std::errc() ? std::string(buffer, end) : significantText(value, 10);
}

std::string fitReportText(const FitProblem& problem, const FitResult& result, bool withResiduals) {
    std::size_t excluded = 0;
    for (const FittedPoint& point : result.table) {
        excluded += point.excluded ? 1 : 0;
    }
    std::string text;
    text += "titrations  ";
    for (std::size_t t = 0; t < problem.titrations.size(); ++t) {
        text += (t == 0 ? "" : ", ") + titrationLabel(problem, t);
    }
    text += "\npoints      " + std::to_string(result.points) + " used, " +
            std::to_string(excluded) + " excluded\n";
    text += "parameters  " + std::to_string(result.parameters.size()) + " free, " +
            std::to_string(result.dof) + " degrees of freedom\n";
    text += "optimiser   " + std::to_string(result.iterations) + " iterations, " +
            std::to_string(result.evaluations) + " evaluations of the model, " +
            std::to_string(result.reweightings) + " weighting pass(es)\n";
    text += "stopped     " + result.stopReason + "\n";
    text += "weights     sigma pH " + shortestText(problem.sigmaPh) + ", sigma V " +
            shortestText(problem.sigmaVolume) + " mL\n\n";

    std::vector<std::vector<std::string>> rows = {
        {"parameter", "start", "value", "std. error", "95 % interval"}};
    for (const FittedParameter& parameter : result.parameters) {
        const double error = parameter.standardError;
        rows.push_back(
            {parameter.name, significantText(parameter.start, 6), valueText(parameter.value, error),
             significantText(error, 2),
             valueText(parameter.lower95, error) + " to " + valueText(parameter.upper95, error)});
    }
    text += aligned(rows, "");
    text += "\nresidual SD  " + significantText(result.residualSd, 4) + " pH\n";
    text += "chi2         " + significantText(result.chiSquare, 5) + "\n";
    text += "chi2/dof     " + significantText(result.reducedChiSquare, 4) +
            " (standard errors scaled by it; t(0.975, " + std::to_string(result.dof) +
            ") = " + significantText(result.tQuantile, 5) + ")\n";

    text += "\ncorrelation\n";
    std::vector<std::vector<std::string>> matrix = {{""}};
    for (const FittedParameter& parameter : result.parameters) {
        matrix.front().push_back(parameter.name);
    }
    for (std::size_t j = 0; j < result.parameters.size(); ++j) {
        std::vector<std::string> row = {result.parameters[j].name};
        for (std::size_t k = 0; k < result.parameters.size(); ++k) {
            row.push_back(significantText(result.correlation[j][k], 3));
        }
        matrix.push_back(row);
    }
    text += aligned(matrix, "  ");

    text += "\nequivalence points of the fitted model\n";
    std::vector<std::vector<std::string>> points = {
        {"titration", "V (mL)", "std. error", "pH", "protons"}};
    for (const FittedEquivalence& point : result.equivalences) {
        points.push_back({std::to_string(point.titration + 1),
                          valueText(point.volume, point.standardError),
                          significantText(point.standardError, 2), significantText(point.pH, 5),
                          std::to_string(point.protons)});
    }
    text += aligned(points, "  ");

    if (withResiduals) {
        text += "\npoints\n";
        std::vector<std::vector<std::string>> table = {
            {"titration", "point", "V (mL)", "pH", "model pH", "residual", "sigma", ""}};
        for (const FittedPoint& point : result.table) {
            table.push_back({std::to_string(point.titration + 1), std::to_string(point.index + 1),
                             shortestText(point.volume), shortestText(point.measured),
                             significantText(point.model, 6), significantText(point.residual, 3),
                             significantText(point.sigma, 3), point.excluded ? "excluded" : ""});
        }
        text += aligned(table, "  ");
    }
    return text;
}

std::string fitPointsCsv(const FitResult& result) {
    std::string text = "titration,point,volume,pH,model_pH,residual,sigma,excluded\n";
    for (const FittedPoint& point : result.table) {
        text += std::to_string(point.titration + 1) + ',' + std::to_string(point.index + 1) + ',' +
                shortestText(point.volume) + ',' + shortestText(point.measured) + ',' +
                shortestText(point.model) + ',' + shortestText(point.residual) + ',' +
                shortestText(point.sigma) + ',' + (point.excluded ? "1" : "0") + '\n';
    }
    return text;
}

} // namespace corvane::analysis
