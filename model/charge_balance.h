// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The charge balance of a solution as the root finder and the titration evaluate it, many
// times over: the constants of every acid are prepared once, and only the pH (and, along a
// titration, the concentrations or the activity coefficients) change between evaluations.
//
// With Davies activities the constants are the mixed ones at a fixed ionic strength: the
// pH is -log10 a(H+), every other quantity a concentration, so
//   [H+]  = 10^-pH / gamma1,   [OH-] = 10^(pH - pKw) / gamma1,
//   pKa'  = pKa + log gamma(z_K - 1) - log gamma(z_K)  for the step that takes the K-th proton,
// and the same evaluation gives the fractions of concentrations.
//
// The balance itself is evaluated from the stepwise constants: each acid's species are
// scaled by its most abundant one and built outwards from it, one product per species, so an
// evaluation takes one power of ten for every acid together. Species fractions handed out
// (speciation, fractions) are those of the distribution table (SpeciesFractions).

#include "model/fractions_at_ph.h"
#include "model/solution.h"

#include <optional>
#include <vector>

namespace corvane {

// The charge balance split into its two sides, mol/L of charge: both are positive, and the
// pH is where they are equal. The split is the proton condition: each acid has a reference
// species of r protons, chosen so the reference species and the strong ions nearly cancel,
// and with z_K = (z - n + r) + (K - r),
//   balance = [H+] - [OH-] + E + sum_i C_i sum_K (K - r_i) alpha_iK,
//   E = C_B - C_S + sum_i C_i (q_i + z_i - n_i + r_i),
// q_i the acid's spectators (its counter-ions per molecule), so that a salt's reference at
// its formula form leaves nothing of the salt in E.
// Species above their reference count on the positive side, those below on the negative
// one. Large terms that cancel (Na+ against acetate in sodium acetate) are thereby not
// summed, so [H+] and [OH-] are not rounded away against them, and the balance runs
// smoothly enough in the pH for the root finder to need few steps. The references are
// first chosen from the concentrations alone, and near the root (chooseReferencesAt) as the
// most abundant species there; E is summed exactly and rounded once.
struct BalanceSides {
    double positive = 0; // [H+] + (E if > 0) + species above their reference
    double negative = 0; // [OH-] + (-E if > 0) + species below their reference

    double difference() const { return positive - negative; }
};

// The sides and how they move with the pH, per pH unit.
struct BalanceSlopes {
    BalanceSides sides;
    double positiveByPh = 0;   // falls as the pH rises
    double negativeByPh = 0;   // rises as the pH rises
    double positiveByPhPh = 0; // their second derivatives
    double negativeByPhPh = 0;
};

// The pKa values of `acid` as mixed constants (pH as -log10 a(H+), every other quantity a
// concentration) when singly charged ions have log10 gamma = `logGammaOne`; the values
// themselves when it is 0.
std::vector<double> mixedPks(const AcidComponent& acid, double logGammaOne);

class ChargeBalance {
public:
    // `logGammaOne` is log10 of the activity coefficient of a singly charged ion; 0 is ideal.
    // The solution must have passed checkSolution. Fails with Range, naming the acid, when a
    // (mixed) cumulative constant lies beyond the double range.
    explicit ChargeBalance(const Solution& solution, double logGammaOne = 0.0);

    // Takes the concentrations of `solution`, which holds the same acids in the same order
    // (the flask along a titration); the constants and the references stay.
    void setConcentrations(const Solution& solution);
    // Takes other activity coefficients (the next pass of Davies' equation); fails as the
    // constructor does.
    void setLogGammaOne(double logGammaOne);

    // Takes as each acid's reference species its most abundant one at `pH`: near the root
    // the two sides then hold only the minor species, small against how fast their
    // difference moves with the pH, and the root is as well conditioned as a split makes it.
    // The balance itself does not change, only its split.
    void chooseReferencesAt(double pH);

    BalanceSides sides(double pH);
    // The sides with their derivatives by the pH, from the same evaluation.
    BalanceSlopes slopes(double pH);
    // The same after chooseReferencesAt(pH), in one pass: a root finder's step to a new pH.
    BalanceSlopes slopesAtReferences(double pH);
    double hydrogen(double pH) const;
    double hydroxide(double pH) const;
    // [OH-] from [H+] = hydrogen(pH) by the ion product, to a few ulps of hydroxide(pH)
    // without a second power.
    double hydroxideWith(double hydrogenIons) const { return mixedKw_ / hydrogenIons; }
    // Fractions and concentrations of every species of every acid, as the balance
    // evaluates them (to a few ulps of SpeciesFractions', and also where its sum overflows).
    std::vector<ComponentSpeciation> speciation(double pH);
    // The fractions alpha_0 ... alpha_n of acid `component` at `pH` by SpeciesFractions, from
    // the constants this balance holds (mixed ones under activities); valid until the next
    // evaluation.
    std::span<const double> fractions(std::size_t component, double pH);
    // The same fractions as the balance evaluates them (to a few ulps of the above, and
    // cheaper): for a caller that only takes moments of them.
    std::span<const double> balanceFractions(std::size_t component, double pH);
    // The same with 10^-pH already at hand (tenToMinusPh), for a caller that takes every
    // acid's fractions at one pH.
    std::span<const double> balanceFractions(std::size_t component, double pH, double tenToMinusPh);
    // Half the sum of c z^2 over every ion, with `species` the speciation at `pH`.
    double ionicStrength(double pH, std::span<const ComponentSpeciation> species) const;
    // The same with [H+] and [OH-] at that pH already at hand.
    double ionicStrength(double hydrogenIons, double hydroxideIons,
                         std::span<const ComponentSpeciation> species) const;
    // The same from the balance's own fractions, with no speciation built.
    double ionicStrength(double pH);

private:
    // An acid's constants lie in constants_ from `offset` on, each list after the other:
    // the given pKa values (n), the mixed ones (n), the exponents S_k = log10 beta_k
    // (k = 0 ... n), the stepwise constants beta_k / beta_(k-1) = 10^pKa'_(n-k+1)
    // (k = 1 ... n) and their inverses (n): one allocation for every acid together.
    struct Component {
        std::size_t protons = 0; // n
        std::size_t offset = 0;
        int charge = 0;        // of the fully protonated form
        int lowestCharge = 0;  // of the species with no proton: z - n
        double spectators = 0; // counter-ions per molecule (AcidComponent::spectators)
        double concentration = 0;
        int reference = 0;                     // protons of the reference species
        bool moderate = true;                  // every |pKa'| small enough for the product form
        std::optional<SpeciesFractions> table; // built when its fractions are asked for
    };
    // Per acid, from its species' terms (any common scale): the sums the sides and their
    // slopes take.
    struct Moments {
        double above = 0;     // sum_(K > r) (K - r) alpha_K
        double below = 0;     // sum_(K < r) (r - K) alpha_K
        double aboveByPh = 0; // their derivatives by the pH
        double belowByPh = 0;
        double aboveByPhPh = 0; // and second derivatives
        double belowByPhPh = 0;
    };
    // Sums over the species' terms (any common scale) from which the moments' derivatives
    // follow: sum K t_K, sum K^2 t_K, and the weighted sums of above and below times K, K^2.
    struct WeightedSums {
        double mean = 0;
        double meanSquare = 0;
        double aboveTimesK = 0;
        double aboveTimesK2 = 0;
        double belowTimesK = 0;
        double belowTimesK2 = 0;
    };
    // Fills the derivatives of `m` (whose above and below are already divided by the total)
    // from `sums`, with `inverse` = 1 / the terms' total.
    static void addSlopes(Moments& m, const WeightedSums& sums, double inverse);
    std::span<const double> givenPks(const Component& c) const;
    std::span<const double> pks(const Component& c) const;
    std::span<const double> exponents(const Component& c) const;
    std::span<const double> steps(const Component& c) const;
    std::span<const double> stepsBelow(const Component& c) const;
    void prepareConstants(std::size_t index);
    void chooseReferences();
    void sumReferenceExcess();
    // Every monovalent strong ion, mol/L: C_B, C_S and the acids' counter-ions.
    double strongIons() const;
    // Writes the terms beta_k h^k of `component`, scaled by the largest, into `out` and
    // returns their sum, and the index of the largest in `mostAbundant` when given.
    double stepTerms(const Component& component, double pH, double h, std::span<double> out,
                     int* mostAbundant = nullptr) const;
    Moments moments(const Component& component, std::span<const double> terms, double total,
                    bool withSlopes) const;
    // The species with the largest term at `pH`, and in `walkable` whether stepTerms builds
    // the others outwards from it there.
    int mostAbundant(const Component& component, double pH, bool& walkable) const;
    // moments() of the terms stepTerms builds, where they are walkable and the component's
    // reference is the most abundant species, in the same pass that builds them.
    Moments walkedMoments(const Component& component, double h, bool withSlopes) const;
    BalanceSlopes evaluate(double pH, bool withSlopes, bool adoptReferences);

    std::vector<Component> components_;
    double strongBase_ = 0;
    double strongAcid_ = 0;
    double pKw_ = 14;
    double logGammaOne_ = 0;
    double referenceExcess_ = 0; // E
    bool excessStale_ = true;    // E is summed once per change, when the balance is next evaluated
    double gammaOneInverse_ = 1; // 1 / gamma1
    double mixedKw_ = 1e-14;     // Kw / gamma1^2, [H+][OH-] in concentrations
    std::vector<double> constants_; // every acid's (see Component), then scratch space
    std::size_t scratchOffset_ = 0; // for one acid's fractions at a time
};

} // namespace corvane
