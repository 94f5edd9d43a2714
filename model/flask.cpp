// SPDX-License-Identifier: GPL-3.0-or-later
#include "flask.h"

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

Concentrations sampleConcentrations(const TitrationSetup& setup) {
    Concentrations sample = concentrationsOf(setup.sample);
    if (setup.titrant == Titrant::Solution) {
        sample.acids.resize(sample.acids.size() + setup.titrantSolution.acids.size(), 0.0);
    }
    return sample;
}

Concentrations titrantConcentrations(const TitrationSetup& setup) {
    Concentrations titrant;
    titrant.acids.assign(setup.sample.acids.size(), 0.0);
    switch (setup.titrant) {
    case Titrant::StrongBase:
        titrant.strongBase = setup.titrantConcentration;
        break;
    case Titrant::StrongAcid:
        titrant.strongAcid = setup.titrantConcentration;
        break;
    case Titrant::Solution: {
        const Concentrations own = concentrationsOf(setup.titrantSolution);
        titrant.acids.insert(titrant.acids.end(), own.acids.begin(), own.acids.end());
        titrant.strongBase = own.strongBase;
        titrant.strongAcid = own.strongAcid;
        break;
    }
    }
    return titrant;
}

Solution flaskAt(const TitrationSetup& setup, double volume) {
    const double total = setup.sampleVolume + volume;
    const double dilution = setup.sampleVolume / total;
    const Concentrations titrant = titrantConcentrations(setup);
    // s V0 / (V0 + V) + t V / (V0 + V): the titrant's share is 0 for what it does not hold,
    // so the sample's share keeps its bits there.
    const auto mix = [&](double sample, double added) {
        return sample * dilution + added * volume / total;
    };
    Solution mixture = setup.sample;
    if (setup.titrant == Titrant::Solution) {
        // The titrant's acids follow the sample's, absent (0 mol/L) before the first drop.
        for (AcidComponent acid : setup.titrantSolution.acids) {
            acid.concentration = 0;
            mixture.acids.push_back(std::move(acid));
        }
    }
    for (std::size_t i = 0; i < mixture.acids.size(); ++i) {
        mixture.acids[i].concentration = mix(mixture.acids[i].concentration, titrant.acids[i]);
    }
    mixture.strongBase = mix(mixture.strongBase, titrant.strongBase);
    mixture.strongAcid = mix(mixture.strongAcid, titrant.strongAcid);
    return mixture;
}

FlaskRates flaskRatesAt(const TitrationSetup& setup, double volume) {
    const Solution flask = flaskAt(setup, volume);
    FlaskRates rates;
    rates.totalVolume = setup.sampleVolume + volume;
    rates.byVolume = towards(titrantConcentrations(setup), flask, rates.totalVolume);
    rates.bySampleVolume = towards(sampleConcentrations(setup), flask, rates.totalVolume);
    rates.sampleShare = setup.sampleVolume / rates.totalVolume;
    rates.titrantShare = volume / rates.totalVolume;
    return rates;
}

} // namespace corvane
