// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a fit of measured titrations is asked: one or more titrations, each a setup of the
// solution chemistry (titration.h) with its measured points, and the quantities left free.
//
// The model of each point is   pH_measured = pH(V; setup) + offset,   the offset a constant
// of the titration (an electrode's calibration). In a fit of several titrations (a global
// analysis) the acids and their pKa values are shared: every titration holds the same acids
// with the same numbers of pKa values and charges, and the first titration's pKa values are
// the starting ones of all. Concentrations, the sample's strong base and acid, the titrant
// and the offset belong to each titration.

#include "analysis/measured_data.h"
#include "model/titration.h"

#include <cstddef>
#include <string>
#include <vector>

namespace corvane::analysis {

struct FitTitration {
    TitrationSetup setup;              // the starting values of every free quantity
    std::vector<MeasuredPoint> points; // volumes in mL, never decreasing
    std::vector<bool> excluded;        // per point; empty when none are
    double phOffset = 0;               // starting value
    std::string label;                 // the file it came from, for reports
};

enum class FitQuantity {
    Pka,                  // pKa `pka` of acid `acid`, shared by every titration
    AcidConcentration,    // C of acid `acid` in titration `titration`, mol/L
    StrongBase,           // the sample's C_B, mol/L
    StrongAcid,           // the sample's C_S, mol/L
    TitrantConcentration, // C_T, mol/L
    PhOffset,             // pH units
};

struct FreeParameter {
    FitQuantity quantity = FitQuantity::Pka;
    std::size_t acid = 0;      // Pka, AcidConcentration: index into Solution::acids
    std::size_t pka = 0;       // Pka: 0 is pKa1
    std::size_t titration = 0; // every quantity but Pka

    friend bool operator==(const FreeParameter&, const FreeParameter&) = default;
};

// Measurement errors of one point: sigma^2 = sigmaPh^2 + (dpH/dV)^2 sigmaVolume^2, the slope
// from the model at the current parameters. sigmaVolume = 0 weighs every point alike.
inline constexpr double defaultSigmaPh = 0.01;     // a pH meter read to two decimals
inline constexpr double defaultSigmaVolume = 0.01; // mL, a burette read to 0.02 mL

// Bounds that keep any request finite in time: points per titration, titrations, and
// evaluations of the model the optimiser may ask for.
inline constexpr std::size_t maxFitPoints = 100'000;
inline constexpr std::size_t maxFitTitrations = 16;
inline constexpr int defaultMaxEvaluations = 400;

struct FitProblem {
    std::vector<FitTitration> titrations;
    std::vector<FreeParameter> free;
    double sigmaPh = defaultSigmaPh;
    double sigmaVolume = defaultSigmaVolume;
    int maxEvaluations = defaultMaxEvaluations;
};

// Fails with FailureKind::Value for a problem that cannot be fitted as asked: no titrations,
// titrations with different acids, a free parameter naming
// what the sample does not hold or listed twice, an excluded list of the wrong length, a
// sigma that is negative or not finite or both zero; with FailureKind::Length beyond the
// bounds above; with FailureKind::Fit when fewer points are left than parameters plus one
// (a fit needs a degree of freedom for its errors).
void checkFitProblem(const FitProblem& problem);

// The points a fit uses: those not excluded, over every titration.
std::size_t usedPoints(const FitProblem& problem);

} // namespace corvane::analysis
