// SPDX-License-Identifier: GPL-3.0-or-later
#include "flask.h"

#include "failure.h"
#include "number_text.h"

#include <cmath>
#include <string>

namespace corvane {

namespace {

Concentrations concentrationsOf(const Solution& solution) {
    Concentrations result;
    result.acids.reserve(solution.acids.size());
    for (const AcidComponent& acid : solution.acids) {
        result.acids.push_back(acid.concentration);
    }
    result.strongBase = solution.strongBase;
    result.strongAcid = solution.strongAcid;
    return result;
}

// (t - c) / (V0 + V) or (s - c) / (V0 + V) for every concentration.
Concentrations towards(const Concentrations& target, const Solution& flask, double total) {
    Concentrations result;
    result.acids.reserve(flask.acids.size());
    for (std::size_t i = 0; i < flask.acids.size(); ++i) {
        result.acids.push_back((target.acids[i] - flask.acids[i].concentration) / total);
    }
    result.strongBase = (target.strongBase - flask.strongBase) / total;
    result.strongAcid = (target.strongAcid - flask.strongAcid) / total;
    return result;
}

} // namespace

void checkMixable(const TitrationSetup& setup, double volume) {
    if (!std::isfinite(setup.sampleVolume + volume)) {
        throw Failure(FailureKind::Range, "the sample and titrant volumes together, " +
                                              shortestText(setup.sampleVolume) + " + " +
                                              shortestText(volume) +
                                              " mL, are beyond the range of a double");
    }
}

void checkDiluted(const Solution& flask, double volume) {
    for (std::size_t i = 0; i < flask.acids.size(); ++i) {
        if (!(flask.acids[i].concentration > 0)) {
            throw Failure(FailureKind::Range,
                          "after " + shortestText(volume) + " mL of titrant acid " +
                              std::to_string(i + 1) +
                              " is diluted below the smallest concentration a double holds");
        }
    }
}

Concentrations sampleConcentrations(const TitrationSetup& setup) {
    return concentrationsOf(setup.sample);
}

Concentrations titrantConcentrations(const TitrationSetup& setup) {
    Concentrations titrant;
    titrant.acids.assign(setup.sample.acids.size(), 0.0);
    (setup.titrant == Titrant::StrongBase ? titrant.strongBase : titrant.strongAcid) =
        setup.titrantConcentration;
    return titrant;
}

void mixFlask(const TitrationSetup& setup, double volume, Solution& flask) {
    const double total = setup.sampleVolume + volume;
    const double dilution = setup.sampleVolume / total;
    // s V0 / (V0 + V) + t V / (V0 + V): the titrant's share is 0 for what it does not hold,
    // so the sample's share keeps its bits there.
    const auto mix = [&](double sample, double added) {
        return sample * dilution + added * volume / total;
    };
    const Concentrations titrant = titrantConcentrations(setup);
    for (std::size_t i = 0; i < flask.acids.size(); ++i) {
        flask.acids[i].concentration = mix(setup.sample.acids[i].concentration, titrant.acids[i]);
    }
    flask.strongBase = mix(setup.sample.strongBase, titrant.strongBase);
    flask.strongAcid = mix(setup.sample.strongAcid, titrant.strongAcid);
}

Solution flaskAt(const TitrationSetup& setup, double volume) {
    Solution mixture = setup.sample;
    mixFlask(setup, volume, mixture);
    return mixture;
}

FlaskRates flaskRatesAt(const TitrationSetup& setup, double volume) {
    return flaskRatesAt(setup, volume, flaskAt(setup, volume));
}

FlaskRates flaskRatesAt(const TitrationSetup& setup, double volume, const Solution& flask) {
    FlaskRates rates;
    rates.totalVolume = setup.sampleVolume + volume;
    rates.byVolume = towards(titrantConcentrations(setup), flask, rates.totalVolume);
    rates.bySampleVolume = towards(sampleConcentrations(setup), flask, rates.totalVolume);
    rates.sampleShare = setup.sampleVolume / rates.totalVolume;
    rates.titrantShare = volume / rates.totalVolume;
    return rates;
}

} // namespace corvane
