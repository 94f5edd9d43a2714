// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exact derivatives of the pH of a titration, by implicit differentiation of the charge
// balance F(pH, theta) = 0 (balance_partials.h):
//
//   dpH/dtheta = -(dF/dtheta) / (dF/dpH),
//
// every partial derivative in closed form, for any quantity theta of the titration
// (solution_parameter.h). Concentrations enter through the flask's composition
// (flask.h): dF/dV = sum_c (dF/dc)(dc/dV), and likewise for V0, C_T and the sample's
// concentrations. dF/dpH is minus the buffer capacity of the flask, never zero, so the
// derivatives exist wherever the pH does: they are properties of the solution at V, the
// same whatever grid they are printed on.
//
// The second derivative, with p' = dpH/dV and every concentration linear-fractional in V
// (so d2F/dV2 = -2 (dF/dV) / (V0 + V)):
//
//   d2pH/dV2 = -(d2F/dV2 + 2 (d2F/dpH dV) p' + (d2F/dpH2) p'^2) / (dF/dpH).
//
// Under Davies activities the ionic strength I moves with every quantity too. The first
// derivatives account for it: pH and I solve F = 0 and I = I(pH, L(I), theta) together,
// with L = log10 gamma1 by Davies' equation, and the 2 x 2 system of their differentials
// is solved exactly. The second derivative does not: d2pH/dV2 under Davies is that of the
// curve with the activity coefficients held at the point's ionic strength (the change of I
// across a jump moves the curvature far less than the pH's own terms do).

#include "model/balance_partials.h"
#include "model/charge_balance.h"
#include "model/flask.h"
#include "model/solution_parameter.h"
#include "model/titration.h"

#include <span>
#include <vector>

namespace corvane {

struct PhSlope {
    double volume = 0;
    double pH = 0;
    double slope = 0;         // dpH/dV, per mL
    double curvature = 0;     // d2pH/dV2, per mL^2
    double ionicStrength = 0; // mol/L under Davies activities; 0 (not computed) when ideal
};

struct PhGradient {
    double pH = 0;
    std::vector<double> derivatives; // dpH/dtheta for each parameter asked, in that order
};

// Solves the flask along one titration, each pH looked for first near the last one found:
// volumes asked in order (a curve, a root finder's steps) cost a few evaluations each.
class TitrationDerivatives {
public:
    // Checks the setup (checkTitration).
    explicit TitrationDerivatives(const TitrationSetup& setup);

    // Fail with Value for a volume that is negative or not a number, with Range as mixtureAt
    // does (volumes that overflow, an acid diluted to nothing), and as the pH does.
    PhSlope slopeAt(double volume);
    // Fails with Index for a parameter naming an acid or pKa the sample does not have, and
    // with Value for the titrant concentration of a titrant solution.
    PhGradient gradientAt(double volume, std::span<const SolutionParameter> parameters);

private:
    void solve(double volume);

    TitrationSetup setup_;
    FlaskMixer mixer_;
    Solution flask_;           // at the last volume solved
    SolvedState state_;        // of flask_
    Concentrations byVolume_;  // dc/dV of flask_
    BalancePartials partials_; // at the last slope, its storage reused along the curve
    ChargeBalance balance_;    // of the ideal model, along the titration
    double guess_;
    double firstStep_ = 3;
    bool predictable_ = false;  // the last solve was a slope's: the next pH is predicted
    double slope_ = 0;          // dpH/dV there
    double curvature_ = 0;      // d2pH/dV2 there
    double volume_ = 0;         // and its volume
    bool daviesSolved_ = false; // state_ holds a Davies equilibrium to start the next from
};

// One-off forms of the above.
PhSlope phSlope(const TitrationSetup& setup, double volume);
PhGradient phGradient(const TitrationSetup& setup, double volume,
                      std::span<const SolutionParameter> parameters);

} // namespace corvane
