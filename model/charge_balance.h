// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The charge balance of a solution as the root finder and the titration evaluate it, many
// times over: the species fractions of every acid are prepared once, and only the pH (and,
// along a titration, the concentrations) change between evaluations.
//
// With Davies activities the constants are the mixed ones at a fixed ionic strength: the
// pH is -log10 a(H+), every other quantity a concentration, so
//   [H+]  = 10^-pH / gamma1,   [OH-] = 10^(pH - pKw) / gamma1,
//   pKa'  = pKa + log gamma(z_K - 1) - log gamma(z_K)  for the step that takes the K-th proton,
// and the same SpeciesFractions evaluation gives the fractions of concentrations.

#include "model/fractions_at_ph.h"
#include "model/solution.h"

#include <vector>

namespace corvane {

// The charge balance split into its two sides, mol/L of charge: both are positive, and the
// pH is where they are equal. The split is the proton condition: each acid has a reference
// species of r protons, chosen so the reference species and the strong ions nearly cancel,
// and with z_K = (z - n + r) + (K - r),
//   balance = [H+] - [OH-] + E + sum_i C_i sum_K (K - r_i) alpha_iK,
//   E = C_B - C_S + sum_i C_i (z_i - n_i + r_i).
// Species above their reference count on the positive side, those below on the negative
// one. Large terms that cancel (Na+ against acetate in sodium acetate) are thereby not
// summed, so [H+] and [OH-] are not rounded away against them, and the balance runs
// smoothly enough in the pH for the root finder to need few steps.
struct BalanceSides {
    double positive = 0; // [H+] + (E if > 0) + species above their reference
    double negative = 0; // [OH-] + (-E if > 0) + species below their reference

    double difference() const { return positive - negative; }
};

// The pKa values of `acid` as mixed constants (pH as -log10 a(H+), every other quantity a
// concentration) when singly charged ions have log10 gamma = `logGammaOne`; the values
// themselves when it is 0.
std::vector<double> mixedPks(const AcidComponent& acid, double logGammaOne);

class ChargeBalance {
public:
    // `logGammaOne` is log10 of the activity coefficient of a singly charged ion; 0 is ideal.
    // The solution must have passed checkSolution.
    explicit ChargeBalance(const Solution& solution, double logGammaOne = 0.0);

    // Takes the concentrations of `solution`, which holds the same acids in the same order
    // (the flask along a titration); the constants stay.
    void setConcentrations(const Solution& solution);

    BalanceSides sides(double pH);
    double hydrogen(double pH) const;
    double hydroxide(double pH) const;
    // Fractions and concentrations of every species of every acid.
    std::vector<ComponentSpeciation> speciation(double pH);
    // The fractions alpha_0 ... alpha_n of acid `component` at `pH`, from the constants this
    // balance holds (mixed ones under activities); valid until the next evaluation.
    std::span<const double> fractions(std::size_t component, double pH);
    // Half the sum of c z^2 over every ion, with `species` the speciation at `pH`.
    double ionicStrength(double pH, std::span<const ComponentSpeciation> species) const;

private:
    struct Component {
        SpeciesFractions fractions;
        int lowestCharge; // of the species with no proton: z - n
        double concentration;
        int reference; // protons of the reference species
    };
    void chooseReferences();
    std::span<const double> fractionsOf(const Component& component, double pH, double h);

    std::vector<Component> components_;
    double strongBase_ = 0;
    double strongAcid_ = 0;
    double pKw_ = 14;
    double logGammaOne_ = 0;
    double referenceExcess_ = 0;  // E
    double gammaOneInverse_ = 1;  // 1 / gamma1
    double mixedKw_ = 1e-14;      // Kw / gamma1^2, [H+][OH-] in concentrations
    std::vector<double> scratch_; // one acid's fractions at a time
};

} // namespace corvane
