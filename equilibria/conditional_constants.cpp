// SPDX-License-Identifier: GPL-3.0-or-later
#include "equilibria/conditional_constants.h"

#include "model/failure.h"

#include <cmath>
#include <numbers>

namespace corvane::equilibria {

namespace {

// log10 of sum over {the free X} and every species made of one X and H+ only of
// beta / beta_base * [H]^h, where beta_base is that of `base` (the species whose side
// reactions are summed); `h` is the index of H+.
double logAlpha(const System& system, std::size_t h, const std::vector<int>& base,
                double baseLogBeta, double logH) {
    const std::size_t n = system.components.size();
    // log-sum-exp, so extreme pH values neither overflow nor lose the dominant term.
    std::vector<double> terms;
    auto sameBesidesH = [&](const std::vector<int>& coefficients) {
        for (std::size_t i = 0; i < n; ++i) {
            if (i != h && coefficients[i] != base[i]) {
                return false;
            }
        }
        return true;
    };
    for (const Species& species : system.species) {
        if (sameBesidesH(species.coefficients) && species.coefficients[h] != base[h]) {
            terms.push_back(species.logBeta - baseLogBeta +
                            (species.coefficients[h] - base[h]) * logH);
        }
    }
    terms.push_back(0.0); // the base species itself
    double largest = terms.front();
    for (const double t : terms) {
        largest = std::max(largest, t);
    }
    double sum = 0;
    for (const double t : terms) {
        sum += std::pow(10.0, t - largest);
    }
    return largest + std::log10(sum);
}

} // namespace

ConditionalConstant conditionalConstant(const System& system, std::size_t metal, std::size_t ligand,
                                        std::size_t complex, double pH) {
    const std::optional<std::size_t> h = hydrogenComponent(system);
    if (!h) {
        throw Failure(FailureKind::Value, "conditional constants need the component H+");
    }
    const std::size_t n = system.components.size();
    if (metal >= n || ligand >= n || metal == ligand || metal == *h || ligand == *h ||
        complex >= system.species.size()) {
        throw Failure(FailureKind::Value,
                      "the metal, the ligand or the complex is not in the system");
    }
    const Species& ml = system.species[complex];
    for (std::size_t i = 0; i < n; ++i) {
        const int expected = (i == metal || i == ligand) ? 1 : 0;
        if (ml.coefficients[i] != expected) {
            throw Failure(FailureKind::Value, "\"" + ml.name + "\" is not the 1:1 complex of " +
                                                  system.components[metal].name + " and " +
                                                  system.components[ligand].name);
        }
    }
    const double logH = -pH;
    std::vector<int> free(n, 0);
    ConditionalConstant result;
    result.pH = pH;
    free[metal] = 1;
    result.logAlphaMetal = logAlpha(system, *h, free, 0.0, logH);
    free[metal] = 0;
    free[ligand] = 1;
    result.logAlphaLigand = logAlpha(system, *h, free, 0.0, logH);
    result.logAlphaComplex = logAlpha(system, *h, ml.coefficients, ml.logBeta, logH);
    result.logK = ml.logBeta;
    result.logKPrime =
        result.logK + result.logAlphaComplex - result.logAlphaMetal - result.logAlphaLigand;
    return result;
}

} // namespace corvane::equilibria
