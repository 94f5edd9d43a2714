// SPDX-License-Identifier: GPL-3.0-or-later
#include "titration_request.h"

#include "compute_request.h"
#include "number_parsing.h"
#include "number_text.h"

#include <cmath>
#include <exception>
#include <stdexcept>

namespace corvane {

namespace {

[[noreturn]] void refuse(TitrationInput input, std::string_view reason) {
    throw InputFailure(input, std::string(inputLabel(input)) + ": " + std::string(reason));
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A finite number; the parser's failure travels as the cause.
double readNumber(const TitrationForm& form, TitrationInput input) {
    const std::string text = form.text(input);
    double value = 0;
    try {
        value = parseNumber(text);
    } catch (const Failure&) {
        std::throw_with_nested(InputFailure(input, std::string(inputLabel(input)) + ": " +
                                                       quoted(text) + " is not a number"));
    }
    if (!std::isfinite(value)) {
        refuse(input, quoted(text) + " is not a finite number");
    }
    return value;
}

double readPositive(const TitrationForm& form, TitrationInput input) {
    const double value = readNumber(form, input);
    if (!(value > 0)) {
        refuse(input, "must be greater than zero, not " + shortestText(value));
    }
    return value;
}

std::string wholeText(double value) {
    return std::to_string(static_cast<long long>(value));
}

double readWholeNumber(const TitrationForm& form, TitrationInput input, double low, double high) {
    const double value = readNumber(form, input);
    if (value != std::floor(value) || value < low || value > high) {
        refuse(input, "must be a whole number from " + wholeText(low) + " to " + wholeText(high) +
                          ", not " + shortestText(value));
    }
    return value;
}

std::vector<double> readMainFormPkas(const Form& mainForm) {
    if (getNumpks(mainForm) == 0) {
        throw InputFailure(std::nullopt, "main window: choose the number of pKa values first");
    }
    try {
        return getALLPKs(mainForm);
    } catch (const Failure&) {
        std::throw_with_nested(InputFailure(std::nullopt, "main window pKa values: Not a float"));
    }
}

} // namespace

std::string_view inputLabel(TitrationInput input) {
    switch (input) {
    case TitrationInput::Charge:
        return "Charge of the fully protonated form";
    case TitrationInput::Concentration:
        return "Acid concentration (mol/L)";
    case TitrationInput::BaseEquivalents:
        return "Strong base in the sample (equivalents)";
    case TitrationInput::SampleVolume:
        return "Sample volume (mL)";
    case TitrationInput::TitrantConcentration:
        return "Titrant concentration (mol/L)";
    case TitrationInput::FinalVolume:
        return "Final volume (mL)";
    case TitrationInput::Points:
        return "Number of points";
    case TitrationInput::PKw:
        return "pKw";
    }
    throw std::logic_error("unknown titration input");
}

std::string_view defaultText(TitrationInput input) {
    switch (input) {
    case TitrationInput::Charge:
        return "0";
    case TitrationInput::Concentration:
        return "0.1";
    case TitrationInput::BaseEquivalents:
        return "0";
    case TitrationInput::SampleVolume:
        return "25";
    case TitrationInput::TitrantConcentration:
        return "0.1";
    case TitrationInput::FinalVolume:
        return "";
    case TitrationInput::Points:
        return "501";
    case TitrationInput::PKw:
        return "14.00";
    }
    throw std::logic_error("unknown titration input");
}

double lastEquivalenceVolume(const TitrationSetup& setup, std::size_t protons,
                             double baseEquivalents) {
    const double concentration =
        setup.sample.acids.empty() ? 0.0 : setup.sample.acids.front().concentration;
    const double steps = setup.titrant == Titrant::StrongBase
                             ? static_cast<double>(protons) - baseEquivalents
                             : baseEquivalents;
    return steps * concentration * setup.sampleVolume / setup.titrantConcentration;
}

TitrationRequest readTitrationRequest(const TitrationForm& form, const Form& mainForm) {
    TitrationRequest request;
    request.pks = readMainFormPkas(mainForm);
    const auto protons = static_cast<double>(request.pks.size());

    AcidComponent acid;
    acid.pks = request.pks;
    acid.charge =
        static_cast<int>(readWholeNumber(form, TitrationInput::Charge, -maxCharge, maxCharge));
    acid.concentration = readPositive(form, TitrationInput::Concentration);

    request.baseEquivalents = readNumber(form, TitrationInput::BaseEquivalents);
    if (request.baseEquivalents < 0 || request.baseEquivalents > protons) {
        refuse(TitrationInput::BaseEquivalents, "must lie from 0 to " + wholeText(protons) +
                                                    " (the number of pKa values), not " +
                                                    shortestText(request.baseEquivalents));
    }

    TitrationSetup& setup = request.setup;
    setup.sampleVolume = readPositive(form, TitrationInput::SampleVolume);
    setup.titrant = form.titrant();
    setup.titrantConcentration = readPositive(form, TitrationInput::TitrantConcentration);

    if (form.text(TitrationInput::FinalVolume).find_first_not_of(" \t") == std::string::npos) {
        setup.sample.acids.push_back(acid);
        const double last =
            lastEquivalenceVolume(setup, request.pks.size(), request.baseEquivalents);
        setup.sample.acids.clear();
        if (!(last > 0)) {
            refuse(TitrationInput::FinalVolume,
                   "this titrant reaches no equivalence point; enter a final volume");
        }
        request.finalVolume = 1.5 * last;
        request.finalVolumeDefaulted = true;
    } else {
        request.finalVolume = readPositive(form, TitrationInput::FinalVolume);
    }

    request.points = static_cast<std::size_t>(
        readWholeNumber(form, TitrationInput::Points, 2, static_cast<double>(maxPoints)));

    setup.sample.pKw = readNumber(form, TitrationInput::PKw);
    setup.sample.activity = form.activity();
    // The fully protonated form comes with the ions that balance its charge (NH4+ as NH4Cl,
    // H2Gly+ as its hydrochloride), so that 0 equivalents is the acid itself whatever its
    // charge; the balance counts an acid of charge z without them as z equivalents of base.
    const double netBase = (request.baseEquivalents - acid.charge) * acid.concentration;
    setup.sample.strongBase = netBase > 0 ? netBase : 0.0;
    setup.sample.strongAcid = netBase < 0 ? -netBase : 0.0;
    setup.sample.acids.push_back(std::move(acid));
    return request;
}

} // namespace corvane
