// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit_parameter_names.h"

#include "model/failure.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace corvane::analysis {

namespace {

std::string loweredWithoutSpaces(std::string_view text) {
    std::string result;
    for (char c : text) {
        if (c != ' ') {
            result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return result;
}

// A whole number of at most three digits, from 1.
std::optional<std::size_t> ordinal(std::string_view text) {
    std::size_t value = 0;
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) {
        return std::nullopt;
    }
    return value;
}

[[noreturn]] void unknown(std::string_view name, const std::string& why) {
    throw Failure(FailureKind::Value, "the free parameter \"" + std::string(name) + "\" " + why);
}

const char* quantityWord(FitQuantity quantity) {
    switch (quantity) {
    case FitQuantity::StrongBase:
        return "base";
    case FitQuantity::StrongAcid:
        return "acid";
    case FitQuantity::TitrantConcentration:
        return "titrant";
    case FitQuantity::PhOffset:
        return "offset";
    default:
        return "C";
    }
}

} // namespace

std::string parameterName(const FitProblem& problem, const FreeParameter& parameter) {
    const bool severalAcids =
        !problem.titrations.empty() && problem.titrations.front().setup.sample.acids.size() > 1;
    const std::string acidPrefix =
        severalAcids ? "acid" + std::to_string(parameter.acid + 1) + ":" : "";
    if (parameter.quantity == FitQuantity::Pka) {
        return acidPrefix + "pKa" + std::to_string(parameter.pka + 1);
    }
    std::string name = parameter.quantity == FitQuantity::AcidConcentration
                           ? acidPrefix + "C"
                           : std::string(quantityWord(parameter.quantity));
    if (problem.titrations.size() > 1) {
        name += '#';
        name += std::to_string(parameter.titration + 1);
    }
    return name;
}

std::vector<FreeParameter> freeParametersNamed(std::string_view list, const FitProblem& problem) {
    const std::size_t titrations = problem.titrations.size();
    const std::size_t acids =
        titrations == 0 ? 0 : problem.titrations.front().setup.sample.acids.size();
    std::vector<FreeParameter> result;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view written = list.substr(0, comma);
        std::string name = loweredWithoutSpaces(written);

        // Which titrations: "#N" or all of them.
        std::size_t firstTitration = 0;
        std::size_t lastTitration = titrations == 0 ? 0 : titrations - 1;
        const std::size_t hash = name.find('#');
        if (hash != std::string::npos) {
            const auto number = ordinal(std::string_view(name).substr(hash + 1));
            if (!number || *number > titrations) {
                unknown(written, "names a titration the fit does not have (" +
                                     std::to_string(titrations) + " given)");
            }
            firstTitration = lastTitration = *number - 1;
            name.erase(hash);
        }
        // Which acid: "acidI:" or the first.
        std::size_t acid = 0;
        const std::size_t colon = name.find(':');
        if (colon != std::string::npos) {
            const std::string_view prefix = std::string_view(name).substr(0, colon);
            const auto number =
                prefix.starts_with("acid") ? ordinal(prefix.substr(4)) : std::nullopt;
            if (!number || *number > acids) {
                unknown(written, "names an acid the sample does not hold (" +
                                     std::to_string(acids) + " given)");
            }
            acid = *number - 1;
            name.erase(0, colon + 1);
        }

        FreeParameter parameter;
        parameter.acid = acid;
        if (name.starts_with("pka")) {
            const auto number = ordinal(std::string_view(name).substr(3));
            if (!number || acids == 0 ||
                *number > problem.titrations.front().setup.sample.acids[acid].protonCount()) {
                unknown(written, "names a pKa the acid does not have");
            }
            if (hash != std::string::npos) {
                unknown(written, "is shared by every titration; it takes no #N");
            }
            parameter.quantity = FitQuantity::Pka;
            parameter.pka = *number - 1;
            result.push_back(parameter);
        } else {
            if (name == "c") {
                if (acids == 0) {
                    unknown(written, "names the concentration of an acid the sample does not hold");
                }
                parameter.quantity = FitQuantity::AcidConcentration;
            } else if (colon != std::string::npos) {
                unknown(written, "is not a quantity of an acid (pKaJ or C)");
            } else if (name == "base") {
                parameter.quantity = FitQuantity::StrongBase;
            } else if (name == "acid") {
                parameter.quantity = FitQuantity::StrongAcid;
            } else if (name == "titrant") {
                parameter.quantity = FitQuantity::TitrantConcentration;
            } else if (name == "offset") {
                parameter.quantity = FitQuantity::PhOffset;
            } else {
                unknown(written, "is not one of pKaJ, C, base, acid, titrant, offset (with "
                                 "acidI: before pKaJ or C for acid I)");
            }
            for (std::size_t t = firstTitration; t <= lastTitration && titrations > 0; ++t) {
                parameter.titration = t;
                result.push_back(parameter);
            }
        }
        if (comma == std::string_view::npos) {
            return result;
        }
        list.remove_prefix(comma + 1);
    }
}

} // namespace corvane::analysis
