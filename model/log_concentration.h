// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The logarithmic concentration diagram of a solution: log10 of the concentration of every
// species of every acid, of [H+] and of [OH-], against pH. Lines of a species and of H+ or
// OH- cross where the proton condition of a solution holds, so the diagram is read for the
// pH of a solution; the solution's own pH (from its charge balance) comes with it, and so do
// the system points (pH = pKa, log C) where each acid's asymptotes meet.
//
// The concentrations are C alpha_K from the fractions every other result uses
// (SpeciesFractions, by its scaled evaluation where the plain sum overflows). A
// concentration below the smallest normal double has lost its digits or underflowed to zero:
// it is left out (no value), never given as -inf or as the logarithm of a rounded remnant.
// log10 [H+] and log10 [OH-] are taken from the pH itself, so they never underflow.
//
// With ideal activities the pH axis is -log10 [H+]. With Davies activities it is
// -log10 a(H+), and the lines are drawn with the mixed constants at the ionic strength of the
// solution itself (charge_balance.h), so its pH is still where its lines cross.

#include "model/charge_balance.h"
#include "model/solution.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace corvane {

struct DiagramSpecies {
    std::size_t acid = 0; // index into Solution::acids
    std::size_t protons = 0;
    int charge = 0;
};

struct SystemPoint {
    std::size_t acid = 0;        // index into Solution::acids
    std::size_t pKa = 0;         // 1 for pKa1 (entry order), ...
    double pH = 0;               // the pKa (the mixed one with Davies activities)
    double logConcentration = 0; // log10 C of the acid, mol/L
};

struct LogConcentrationRow {
    double pH = 0;
    double logHydrogen = 0;                     // log10 [H+], mol/L
    double logHydroxide = 0;                    // log10 [OH-], mol/L
    std::vector<std::optional<double>> species; // log10 mol/L, in the order of species()
};

class LogConcentrationDiagram {
public:
    // Solves the solution (equilibrate), so it fails as equilibrate does.
    explicit LogConcentrationDiagram(const Solution& solution);

    // The solution at its own pH.
    const Equilibrium& equilibrium() const { return equilibrium_; }
    // Every species of every acid: acid by acid, and 0 ... n protons within each.
    const std::vector<DiagramSpecies>& species() const { return species_; }
    // Every pKa of every acid, acid by acid in entry order, whatever its value.
    const std::vector<SystemPoint>& systemPoints() const { return systemPoints_; }

    // Fails with Value for a pH that is not a finite number, with Range where log [H+] or
    // log [OH-] at it lies beyond the double range.
    LogConcentrationRow at(double pH);
    // One row per pH; fails with EmptyGrid for none, and as `at` does.
    std::vector<LogConcentrationRow> over(std::span<const double> pHs);

private:
    Equilibrium equilibrium_;
    double logGammaOne_ = 0;
    double pKw_ = 14;
    ChargeBalance balance_; // at the solution's ionic strength
    std::vector<DiagramSpecies> species_;
    std::vector<SystemPoint> systemPoints_;
};

} // namespace corvane
