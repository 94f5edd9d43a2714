// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pH at which a charge balance holds, by TOMS 748 (Boost.Math) inside a bracket found by
// walking from a guess until the sign of the balance changes.

#include "model/charge_balance.h"

namespace corvane {

struct PhRoot {
    double pH = 0;
    double low = 0;  // the balance is >= 0 here
    double high = 0; // and <= 0 here; high - low is a few ulps
};

// Walks from `guess` towards the root by `firstStep` pH units, then twice that, and so on.
// Fails with Range when no pH within the range of a double's powers of ten balances the
// charges, or when the balance is not a number somewhere on the way.
PhRoot solvePh(ChargeBalance& balance, double guess, double firstStep);

// True once [low, high] is at most four machine epsilons of the larger of |pH| and one pH
// unit wide: a few ulps, and near pH 0 a few ulps of one pH unit (there a relative
// tolerance would ask for ever more digits of a pH that carries no more information).
bool narrowEnough(double low, double high);

} // namespace corvane
