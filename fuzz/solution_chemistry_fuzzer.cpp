// SPDX-License-Identifier: GPL-3.0-or-later
// Any solution, and any titration of it, through the equilibrium solver. Whatever the
// numbers (NaN, infinities, zero or absurd concentrations and pKa values), each call must
// return a finite, consistent answer or fail with a Failure; it must never hang (the run's
// per-input timeout catches that) nor trip a sanitizer.

#include "model/failure.h"
#include "model/log_concentration.h"
#include "fuzz_values.h"
#include "model/number_text.h"
#include "model/solution.h"
#include "model/titration.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using corvane::fuzzing::magnitudeOrAny;
using corvane::fuzzing::plausibleOrAny;

// Each curve point is a full solve; a few dozen show every shape a curve takes.
constexpr std::size_t largestCurveTried = 40;

// The input under test, for the report of a fault.
std::string described;

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "solution chemistry: %s\n%s", what.c_str(), described.c_str());
    std::abort();
}

void expect(bool holds, const char* what) {
    if (!holds) {
        fault(what);
    }
}

std::string describe(const corvane::Solution& solution) {
    std::string text;
    for (const corvane::AcidComponent& acid : solution.acids) {
        text += "acid pKa";
        for (double pk : acid.pks) {
            text += ' ' + corvane::shortestText(pk);
        }
        text += " charge " + std::to_string(acid.charge) + " C " +
                corvane::shortestText(acid.concentration) + '\n';
    }
    text += "strong base " + corvane::shortestText(solution.strongBase) + ", strong acid " +
            corvane::shortestText(solution.strongAcid) + ", pKw " +
            corvane::shortestText(solution.pKw) +
            (solution.activity == corvane::ActivityModel::Davies ? ", Davies\n" : ", ideal\n");
    return text;
}

corvane::Solution solutionFrom(FuzzedDataProvider& input) {
    corvane::Solution solution;
    const int acids = input.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < acids; ++i) {
        corvane::AcidComponent acid;
        const int protons = input.ConsumeIntegralInRange(0, 6);
        for (int k = 0; k < protons; ++k) {
            acid.pks.push_back(plausibleOrAny(input, -3.0, 18.0));
        }
        // One past the allowed charges on each side, to reach the refusal.
        acid.charge = input.ConsumeIntegralInRange(-corvane::maxCharge - 1, corvane::maxCharge + 1);
        acid.concentration = magnitudeOrAny(input, -9.0, 1.0);
        solution.acids.push_back(std::move(acid));
    }
    solution.strongBase = input.ConsumeBool() ? magnitudeOrAny(input, -9.0, 1.0) : 0.0;
    solution.strongAcid = input.ConsumeBool() ? magnitudeOrAny(input, -9.0, 1.0) : 0.0;
    solution.pKw = input.ConsumeBool() ? plausibleOrAny(input, 11.0, 16.0) : 14.0;
    solution.activity =
        input.ConsumeBool() ? corvane::ActivityModel::Davies : corvane::ActivityModel::Ideal;
    return solution;
}

// The fraction of a species that holds nearly all of the acid may round a few ulps past one.
bool isFraction(double value) {
    return value >= 0.0 && value <= 1.0 + 1e-12;
}

void checkEquilibrium(const corvane::Solution& solution, const corvane::Equilibrium& e) {
    expect(std::isfinite(e.pH), "pH not finite");
    expect(std::isfinite(e.hydrogen) && e.hydrogen >= 0.0, "[H+] not a finite concentration");
    expect(std::isfinite(e.hydroxide) && e.hydroxide >= 0.0, "[OH-] not a finite concentration");
    expect(std::isfinite(e.ionicStrength) && e.ionicStrength >= 0.0,
           "ionic strength not finite and non-negative");
    expect(std::isfinite(e.bracketLow) && std::isfinite(e.bracketHigh) &&
               e.bracketLow <= e.bracketHigh,
           "the root bracket is not a finite interval");
    expect(e.components.size() == solution.acids.size(), "one speciation per acid");
    for (std::size_t i = 0; i < e.components.size(); ++i) {
        const corvane::ComponentSpeciation& c = e.components[i];
        const std::size_t species = solution.acids[i].protonCount() + 1;
        expect(c.fractions.size() == species && c.concentrations.size() == species,
               "one fraction and concentration per species");
        double sum = 0.0;
        for (std::size_t k = 0; k < species; ++k) {
            if (!isFraction(c.fractions[k])) {
                fault("fraction " + corvane::shortestText(c.fractions[k]) + " outside [0, 1]");
            }
            expect(std::isfinite(c.concentrations[k]) && c.concentrations[k] >= 0.0,
                   "a species concentration not finite and non-negative");
            sum += c.fractions[k];
        }
        if (!(std::fabs(sum - 1.0) <= 1e-9)) {
            fault("fractions of an acid add up to " + corvane::shortestText(sum));
        }
    }
    if (solution.activity == corvane::ActivityModel::Ideal) {
        expect(e.bracketLow <= e.pH && e.pH <= e.bracketHigh, "the pH lies outside its bracket");
    }
}

void fuzzTitration(FuzzedDataProvider& input, const corvane::Solution& sample) {
    corvane::TitrationSetup setup;
    setup.sample = sample;
    setup.sampleVolume = magnitudeOrAny(input, -1.0, 3.0);
    const corvane::Titrant titrants[] = {corvane::Titrant::StrongBase,
                                         corvane::Titrant::StrongAcid, corvane::Titrant::Solution};
    setup.titrant = input.PickValueInArray(titrants);
    setup.titrantConcentration = magnitudeOrAny(input, -4.0, 1.0);
    if (setup.titrant == corvane::Titrant::Solution) {
        setup.titrantSolution = solutionFrom(input);
        setup.titrantSolution.pKw = sample.pKw;
        setup.titrantSolution.activity = sample.activity;
        described += "titrant solution:\n" + describe(setup.titrantSolution);
    }

    std::vector<double> volumes;
    try {
        const double finalVolume = magnitudeOrAny(input, -1.0, 3.0);
        if (input.ConsumeBool()) {
            const auto points = input.ConsumeIntegralInRange<std::size_t>(0, largestCurveTried);
            described += "volume grid to " + corvane::shortestText(finalVolume) + " mL in " +
                         std::to_string(points) + " points\n";
            volumes = corvane::volumeGrid(finalVolume, points);
        } else {
            // Any step: a tiny one must be refused, not fill the memory.
            const double step = magnitudeOrAny(input, -3.0, 3.0);
            described += "volume steps to " + corvane::shortestText(finalVolume) + " mL by " +
                         corvane::shortestText(step) + " mL\n";
            volumes = corvane::volumeSteps(finalVolume, step);
        }
    } catch (const corvane::Failure&) {
        return;
    }
    for (std::size_t k = 0; k < volumes.size(); ++k) {
        expect(std::isfinite(volumes[k]) && volumes[k] >= 0.0, "a volume not finite");
        // Subnormal final volumes round neighbours together; the curve refuses those.
        if (k > 0 && volumes[k] < volumes[k - 1]) {
            fault("volume " + std::to_string(k) + ", " + corvane::shortestText(volumes[k]) +
                  " mL, below the one before");
        }
    }
    if (volumes.size() > largestCurveTried) {
        return;
    }

    std::vector<corvane::TitrationPoint> curve;
    try {
        curve = corvane::titrationCurve(setup, volumes);
    } catch (const corvane::Failure&) {
        return;
    }
    described += "titrated: V0 " + corvane::shortestText(setup.sampleVolume) + " mL, " +
                 (setup.titrant == corvane::Titrant::Solution     ? "the titrant solution"
                  : setup.titrant == corvane::Titrant::StrongAcid ? "strong acid "
                                                                  : "strong base ") +
                 (setup.titrant == corvane::Titrant::Solution
                      ? std::string()
                      : corvane::shortestText(setup.titrantConcentration) + " mol/L") +
                 ", at";
    for (double volume : volumes) {
        described += ' ' + corvane::shortestText(volume);
    }
    described += " mL\n";
    expect(curve.size() == volumes.size(), "one curve point per volume");
    for (std::size_t k = 0; k < curve.size(); ++k) {
        expect(curve[k].volume == volumes[k], "a curve point at another volume");
        if (!std::isfinite(curve[k].pH) || !std::isfinite(curve[k].slope)) {
            fault("curve point at " + corvane::shortestText(curve[k].volume) + " mL: pH " +
                  corvane::shortestText(curve[k].pH) + ", slope " +
                  corvane::shortestText(curve[k].slope));
        }
    }

    try {
        const corvane::Equivalences found = corvane::equivalencePoints(setup, curve);
        for (const auto* points : {&found.equivalence, &found.halfEquivalence}) {
            for (const corvane::EquivalencePoint& p : *points) {
                expect(std::isfinite(p.volume) && std::isfinite(p.pH),
                       "an equivalence point not finite");
                expect(!curve.empty() && p.volume >= curve.front().volume &&
                           p.volume <= curve.back().volume,
                       "an equivalence point outside the curve's volumes");
            }
        }
    } catch (const corvane::Failure&) {
    }

    try {
        const double volume = corvane::titrantVolumeAt(setup, plausibleOrAny(input, 0.0, 14.0));
        expect(std::isfinite(volume) && volume >= 0.0,
               "the volume for a pH is not finite and non-negative");
    } catch (const corvane::Failure&) {
    }
}

// Every log concentration is finite or left out, whatever the solution and pH.
void fuzzLogConcentrations(FuzzedDataProvider& input, const corvane::Solution& solution) {
    try {
        corvane::LogConcentrationDiagram diagram(solution);
        const corvane::LogConcentrationRow row =
            diagram.at(plausibleOrAny(input, -2.0, 16.0));
        expect(row.species.size() == diagram.species().size(), "one value per species");
        expect(std::isfinite(row.logHydrogen) && std::isfinite(row.logHydroxide),
               "log [H+] or log [OH-] not finite");
        for (const std::optional<double>& value : row.species) {
            if (value && !std::isfinite(*value)) {
                fault("log concentration " + corvane::shortestText(*value) + " at pH " +
                      corvane::shortestText(row.pH));
            }
        }
    } catch (const corvane::Failure&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const corvane::Solution solution = solutionFrom(input);
    described = describe(solution);
    try {
        checkEquilibrium(solution, corvane::equilibrate(solution));
    } catch (const corvane::Failure&) {
    }
    if (input.ConsumeBool()) {
        try {
            (void)corvane::chargeBalance(solution, plausibleOrAny(input, -2.0, 16.0));
        } catch (const corvane::Failure&) {
        }
    }
    if (input.ConsumeBool()) {
        fuzzLogConcentrations(input, solution);
    }
    fuzzTitration(input, solution);
    return 0;
}
