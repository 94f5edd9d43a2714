// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/charge_balance.h"

#include "model/failure.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace corvane {

// The step that binds the K-th proton turns charge z_K - 1 into z_K, so its pKa shifts by
// L ((z_K - 1)^2 - z_K^2) = L (1 - 2 z_K).
std::vector<double> mixedPks(const AcidComponent& acid, double logGammaOne) {
    std::vector<double> pks = acid.pks;
    if (logGammaOne == 0.0) {
        return pks;
    }
    const std::size_t n = pks.size();
    for (std::size_t i = 0; i < n; ++i) {
        // pks[i] is pKa_(i+1): it takes the fully protonated form's (i+1)-th proton off,
        // the species with n - i protons.
        const int charge = acid.speciesCharge(n - i);
        pks[i] += logGammaOne * (1 - 2 * charge);
    }
    return pks;
}

ChargeBalance::ChargeBalance(const Solution& solution, double logGammaOne)
    : strongBase_(solution.strongBase), strongAcid_(solution.strongAcid), pKw_(solution.pKw),
      logGammaOne_(logGammaOne) {
    components_.reserve(solution.acids.size());
    std::size_t species = 0;
    for (std::size_t i = 0; i < solution.acids.size(); ++i) {
        const AcidComponent& acid = solution.acids[i];
        components_.push_back({SpeciesFractions(mixedPks(acid, logGammaOne)), acid.speciesCharge(0),
                               acid.concentration, 0});
        try {
            components_.back().fractions.checkConstants();
        } catch (const Failure& failure) {
            throw Failure(failure.kind(),
                          "acid " + std::to_string(i + 1) + ": " + failure.message());
        }
        species = std::max(species, acid.pks.size() + 1);
    }
    scratch_.resize(species);
    gammaOneInverse_ = std::pow(10.0, -logGammaOne);
    mixedKw_ = std::pow(10.0, -pKw_ - 2 * logGammaOne);
    chooseReferences();
}

void ChargeBalance::chooseReferences() {
    // Start from every acid fully deprotonated, then give each acid, in turn, the whole
    // number of protons that best cancels the excess left so far.
    double excess = strongBase_ - strongAcid_;
    for (const Component& component : components_) {
        excess += component.concentration * component.lowestCharge;
    }
    for (Component& component : components_) {
        const double protons = std::round(-excess / component.concentration);
        const double most = static_cast<double>(component.fractions.speciesCount() - 1);
        // Written so that a NaN excess (concentrations near the double's limit) takes 0.
        component.reference = static_cast<int>(protons > most ? most : protons > 0 ? protons : 0);
        excess += component.concentration * component.reference;
    }
    referenceExcess_ = excess;
}

void ChargeBalance::setConcentrations(const Solution& solution) {
    strongBase_ = solution.strongBase;
    strongAcid_ = solution.strongAcid;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        components_[i].concentration = solution.acids[i].concentration;
    }
    chooseReferences();
}

double ChargeBalance::hydrogen(double pH) const {
    return std::pow(10.0, -pH - logGammaOne_);
}

double ChargeBalance::hydroxide(double pH) const {
    return std::pow(10.0, pH - pKw_ - logGammaOne_);
}

std::span<const double> ChargeBalance::fractionsOf(const Component& component, double pH,
                                                   double h) {
    const std::span<double> out(scratch_.data(), component.fractions.speciesCount());
    component.fractions.evaluateScaled(pH, h, out);
    return out;
}

BalanceSides ChargeBalance::sides(double pH) {
    // One power of ten serves every acid, and [H+] and [OH-] follow from it: the mixed
    // constants put gamma1 into [H+] = h / gamma1 and [OH-] = Kw / (gamma1^2 [H+]).
    const double h = std::pow(10.0, -pH);
    const double hydrogenIons = h * gammaOneInverse_;
    BalanceSides sides{hydrogenIons + std::max(referenceExcess_, 0.0),
                       mixedKw_ / hydrogenIons + std::max(-referenceExcess_, 0.0)};
    for (const Component& component : components_) {
        const std::span<const double> alpha = fractionsOf(component, pH, h);
        double above = 0.0;
        double below = 0.0;
        for (std::size_t k = 0; k < alpha.size(); ++k) {
            const int protons = static_cast<int>(k) - component.reference;
            if (protons > 0) {
                above += protons * alpha[k];
            } else if (protons < 0) {
                below -= protons * alpha[k];
            }
        }
        sides.positive += component.concentration * above;
        sides.negative += component.concentration * below;
    }
    return sides;
}

double ChargeBalance::ionicStrength(double pH, std::span<const ComponentSpeciation> species) const {
    double sum = hydrogen(pH) + hydroxide(pH) + strongBase_ + strongAcid_;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        const std::vector<double>& concentrations = species[i].concentrations;
        for (std::size_t k = 0; k < concentrations.size(); ++k) {
            const int charge = components_[i].lowestCharge + static_cast<int>(k);
            sum += charge * charge * concentrations[k];
        }
    }
    return sum / 2;
}

std::span<const double> ChargeBalance::fractions(std::size_t component, double pH) {
    return fractionsOf(components_[component], pH, std::pow(10.0, -pH));
}

std::vector<ComponentSpeciation> ChargeBalance::speciation(double pH) {
    std::vector<ComponentSpeciation> result;
    result.reserve(components_.size());
    for (const Component& component : components_) {
        const std::span<const double> alpha = fractionsOf(component, pH, std::pow(10.0, -pH));
        ComponentSpeciation& species = result.emplace_back();
        species.fractions.assign(alpha.begin(), alpha.end());
        species.concentrations.reserve(alpha.size());
        for (double fraction : alpha) {
            species.concentrations.push_back(component.concentration * fraction);
        }
    }
    return result;
}

} // namespace corvane
