// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pH at which a charge balance holds: Halley's method on log(positive / negative side),
// which runs nearly straight in the pH, with the exact slope and curvature from the same
// evaluation (Newton's step where the curvature is large against the slope), kept
// inside a bracket of the sign change and falling back to halving it wherever a step would
// leave it; the bracket is first found by walking from a guess. Each step moves the
// balance's references to the species present where it lands (chooseReferencesAt), which
// changes how the balance is split and never its value.

#include "model/charge_balance.h"

namespace corvane {

struct PhRoot {
    double pH = 0;
    double low = 0;  // the balance is >= 0 here
    double high = 0; // and <= 0 here; high - low is a few ulps
};

// Starts at `guess` and, while no sign change is bracketed, moves by at most `firstStep` pH
// units, then twice that, and so on. Fails with Range when no pH within the range of a
// double's powers of ten balances the charges, or when the balance is not a number
// somewhere on the way.
PhRoot solvePh(ChargeBalance& balance, double guess, double firstStep);

// True once [low, high] is at most four machine epsilons of the larger of |pH| and one pH
// unit wide: a few ulps, and near pH 0 a few ulps of one pH unit (there a relative
// tolerance would ask for ever more digits of a pH that carries no more information).
bool narrowEnough(double low, double high);

} // namespace corvane
