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
#include <optional>
#include <string>
#include <vector>

namespace corvane::analysis {

// A titration measured as cell potentials, E = E0 - slope pH: the fit works on the pH values
// (E0 - E) / slope, and an offset of the titration is E0 moved by -slope offset.
struct PotentialScale {
    double slope = 59.16;                // mV per pH unit, Nernstian at 25 degrees C
    double standardPotential = 0;        // E0, mV, that the readings were converted with
    bool standardPotentialGiven = false; // else estimated from the first point and fitted
};

struct FitTitration {
    TitrationSetup setup;                    // the starting values of every free quantity
    std::vector<MeasuredPoint> points;       // volumes in mL, never decreasing
    std::vector<bool> excluded;              // per point; empty when none are
    double phOffset = 0;                     // starting value
    std::string label;                       // the file it came from, for reports
    std::string columns;                     // the columns and units read from it (columnsText)
    std::optional<PotentialScale> potential; // when the readings were potentials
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

// Bounds that keep any request finite in time: points per titration and titrations.
inline constexpr std::size_t maxFitPoints = 100'000;
inline constexpr std::size_t maxFitTitrations = 16;

// How a fit weighs the points and when it stops. Both the pH and the volume of a point are
// measured with an error: the fit estimates, beside the parameters, each point's volume
// correction delta (orthogonal distance regression, titration_fit.h).
struct FitOptions {
    double sigmaPh = 0.01;     // a pH meter read to two decimals; above 0
    double sigmaVolume = 0.01; // mL, a burette read to 0.02 mL; 0 takes the volumes as exact
    int maxEvaluations = 400;  // of the model by the optimiser, each solving every delta
    // The optimiser stops when a step changes no parameter by more than this fraction of
    // its standard error (a change far below the error says nothing about the data) ...
    double stepPerError = 1e-6;
    // ... or, as MINPACK's tests, the parameters or chi2 change relatively by less than these.
    double parameterTolerance = 1e-12;
    double chiSquareTolerance = 1e-12;
    // Each point's volume correction: Newton steps on its own term, and their relative
    // tolerance in mL.
    int maxCorrectionSteps = 40;
    double correctionTolerance = 1e-13;
};

inline constexpr double defaultSigmaPh = FitOptions{}.sigmaPh;
inline constexpr double defaultSigmaVolume = FitOptions{}.sigmaVolume;
inline constexpr int defaultMaxEvaluations = FitOptions{}.maxEvaluations;

struct FitProblem {
    std::vector<FitTitration> titrations;
    std::vector<FreeParameter> free;
    FitOptions options;
};

// Fails with FailureKind::Value for a problem that cannot be fitted as asked: no titrations,
// titrations with different acids, a free parameter naming
// what the sample does not hold or listed twice, an excluded list of the wrong length, a
// sigma pH that is not above 0, a sigma V that is negative or not finite, options out of range;
// with FailureKind::Length beyond the bounds above; with FailureKind::Fit when fewer points are
// left than parameters plus one (a fit needs a degree of freedom for its errors).
void checkFitProblem(const FitProblem& problem);

// The points a fit uses: those not excluded, over every titration.
std::size_t usedPoints(const FitProblem& problem);

} // namespace corvane::analysis
