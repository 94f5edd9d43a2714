// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/flask.h"

#include "model/failure.h"
#include "model/number_text.h"
#include "model/titrant.h"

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

// (t - c) / (V0 + V) or (s - c) / (V0 + V) for every concentration, into `out`.
void towards(const Concentrations& target, const Solution& flask, double total,
             Concentrations& out) {
    out.acids.resize(flask.acids.size());
    for (std::size_t i = 0; i < flask.acids.size(); ++i) {
        out.acids[i] = (target.acids[i] - flask.acids[i].concentration) / total;
    }
    out.strongBase = (target.strongBase - flask.strongBase) / total;
    out.strongAcid = (target.strongAcid - flask.strongAcid) / total;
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

void checkDiluted(const TitrationSetup& setup, const Solution& flask, double volume) {
    for (std::size_t i = 0; i < setup.sample.acids.size(); ++i) {
        if (!(flask.acids[i].concentration > 0)) {
            throw Failure(FailureKind::Range,
                          "after " + shortestText(volume) + " mL of titrant acid " +
                              std::to_string(i + 1) +
                              " is diluted below the smallest concentration a double holds");
        }
    }
}

Concentrations sampleConcentrations(const TitrationSetup& setup) {
    Concentrations sample = concentrationsOf(setup.sample);
    if (setup.titrant == Titrant::Solution) {
        sample.acids.resize(sample.acids.size() + setup.titrantSolution.acids.size(), 0.0);
    }
    return sample;
}

Concentrations titrantConcentrations(const TitrationSetup& setup) {
    // The sample's acids come first in the flask; the titrant holds none of them.
    Concentrations titrant = concentrationsOf(titrantAsSolution(setup));
    titrant.acids.insert(titrant.acids.begin(), setup.sample.acids.size(), 0.0);
    return titrant;
}

FlaskMixer::FlaskMixer(const TitrationSetup& setup)
    : sample_(sampleConcentrations(setup)), titrant_(titrantConcentrations(setup)),
      sampleVolume_(setup.sampleVolume) {}

void FlaskMixer::mixInto(double volume, Solution& flask) const {
    const double total = sampleVolume_ + volume;
    const double dilution = sampleVolume_ / total;
    // s V0 / (V0 + V) + t V / (V0 + V): the titrant's share is 0 for what it does not hold,
    // so the sample's share keeps its bits there.
    const auto mix = [&](double sample, double added) {
        return sample * dilution + added * volume / total;
    };
    for (std::size_t i = 0; i < flask.acids.size(); ++i) {
        flask.acids[i].concentration = mix(sample_.acids[i], titrant_.acids[i]);
    }
    flask.strongBase = mix(sample_.strongBase, titrant_.strongBase);
    flask.strongAcid = mix(sample_.strongAcid, titrant_.strongAcid);
}

void FlaskMixer::byVolume(double volume, const Solution& flask, Concentrations& rates) const {
    towards(titrant_, flask, sampleVolume_ + volume, rates);
}

FlaskRates FlaskMixer::rates(double volume, const Solution& flask) const {
    FlaskRates rates;
    rates.totalVolume = sampleVolume_ + volume;
    towards(titrant_, flask, rates.totalVolume, rates.byVolume);
    towards(sample_, flask, rates.totalVolume, rates.bySampleVolume);
    rates.sampleShare = sampleVolume_ / rates.totalVolume;
    rates.titrantShare = volume / rates.totalVolume;
    return rates;
}

void mixFlask(const TitrationSetup& setup, double volume, Solution& flask) {
    FlaskMixer(setup).mixInto(volume, flask);
}

Solution flaskComponents(const TitrationSetup& setup) {
    Solution mixture = setup.sample;
    if (setup.titrant == Titrant::Solution) {
        for (AcidComponent acid : setup.titrantSolution.acids) {
            acid.concentration = 0;
            mixture.acids.push_back(std::move(acid));
        }
    }
    return mixture;
}

Solution flaskAt(const TitrationSetup& setup, double volume) {
    Solution mixture = flaskComponents(setup);
    mixFlask(setup, volume, mixture);
    return mixture;
}

FlaskRates flaskRatesAt(const TitrationSetup& setup, double volume) {
    return FlaskMixer(setup).rates(volume, flaskAt(setup, volume));
}

} // namespace corvane
