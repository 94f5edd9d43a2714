#include "charge_balance.h"

#include "failure.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace corvane {

namespace {

// pKa values of `acid` as mixed constants when singly charged ions have log10 gamma = L:
// the step that binds the K-th proton turns charge z_K - 1 into z_K, so its pKa shifts by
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

} // namespace

ChargeBalance::ChargeBalance(const Solution& solution, double logGammaOne)
    : strongBase_(solution.strongBase), strongAcid_(solution.strongAcid), pKw_(solution.pKw),
      logGammaOne_(logGammaOne) {
    components_.reserve(solution.acids.size());
    std::size_t species = 0;
    for (std::size_t i = 0; i < solution.acids.size(); ++i) {
        const AcidComponent& acid = solution.acids[i];
        components_.push_back({SpeciesFractions(mixedPks(acid, logGammaOne)), acid.speciesCharge(0),
                               acid.concentration});
        try {
            components_.back().fractions.checkConstants();
        } catch (const Failure& failure) {
            throw Failure(failure.kind(),
                          "acid " + std::to_string(i + 1) + ": " + failure.message());
        }
        species = std::max(species, acid.pks.size() + 1);
    }
    scratch_.resize(species);
}

void ChargeBalance::setConcentrations(const Solution& solution) {
    strongBase_ = solution.strongBase;
    strongAcid_ = solution.strongAcid;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        components_[i].concentration = solution.acids[i].concentration;
    }
}

double ChargeBalance::hydrogen(double pH) const {
    return std::pow(10.0, -pH - logGammaOne_);
}

double ChargeBalance::hydroxide(double pH) const {
    return std::pow(10.0, pH - pKw_ - logGammaOne_);
}

std::span<const double> ChargeBalance::fractionsOf(const Component& component, double pH) {
    const std::span<double> out(scratch_.data(), component.fractions.speciesCount());
    component.fractions.evaluateScaled(pH, out);
    return out;
}

BalanceSides ChargeBalance::sides(double pH) {
    BalanceSides sides{hydrogen(pH) + strongBase_, hydroxide(pH) + strongAcid_};
    for (const Component& component : components_) {
        const std::span<const double> alpha = fractionsOf(component, pH);
        double positive = 0.0;
        double negative = 0.0;
        for (std::size_t k = 0; k < alpha.size(); ++k) {
            const int charge = component.lowestCharge + static_cast<int>(k);
            if (charge > 0) {
                positive += charge * alpha[k];
            } else if (charge < 0) {
                negative -= charge * alpha[k];
            }
        }
        sides.positive += component.concentration * positive;
        sides.negative += component.concentration * negative;
    }
    return sides;
}

double ChargeBalance::ionicStrength(double pH) {
    double sum = hydrogen(pH) + hydroxide(pH) + strongBase_ + strongAcid_;
    for (const Component& component : components_) {
        const std::span<const double> alpha = fractionsOf(component, pH);
        double squares = 0.0;
        for (std::size_t k = 0; k < alpha.size(); ++k) {
            const int charge = component.lowestCharge + static_cast<int>(k);
            squares += charge * charge * alpha[k];
        }
        sum += component.concentration * squares;
    }
    return sum / 2;
}

std::vector<ComponentSpeciation> ChargeBalance::speciation(double pH) {
    std::vector<ComponentSpeciation> result;
    result.reserve(components_.size());
    for (const Component& component : components_) {
        const std::span<const double> alpha = fractionsOf(component, pH);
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
