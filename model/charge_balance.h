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

#include "fractions_at_ph.h"
#include "solution.h"

#include <vector>

namespace corvane {

// The charge balance split into its two sides, mol/L of charge: both are positive, and the
// pH is where they are equal.
struct BalanceSides {
    double positive = 0; // [H+] + C_B + the positively charged acid species
    double negative = 0; // [OH-] + C_S + the negatively charged acid species

    double difference() const { return positive - negative; }
};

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
    double ionicStrength(double pH);
    // Fractions and concentrations of every species of every acid.
    std::vector<ComponentSpeciation> speciation(double pH);

private:
    struct Component {
        SpeciesFractions fractions;
        int lowestCharge; // of the species with no proton: z - n
        double concentration;
    };
    std::span<const double> fractionsOf(const Component& component, double pH);

    std::vector<Component> components_;
    double strongBase_ = 0;
    double strongAcid_ = 0;
    double pKw_ = 14;
    double logGammaOne_ = 0;
    std::vector<double> scratch_; // one acid's fractions at a time
};

} // namespace corvane
