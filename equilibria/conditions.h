// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a system is solved at: the total of each component, or a free concentration held
// fixed (a fixed pH is a fixed free H+), and how activities are treated.

#include <optional>
#include <vector>

namespace corvane::equilibria {

enum class ActivityModel {
    // The constants hold as given (at the system's stated medium); concentrations only.
    Ideal,
    // Davies' equation with the ionic strength computed from the species: each constant is
    // carried from the system's stated ionic strength to the computed one.
    Davies,
};

struct Conditions {
    // mol/L of each component over all species and solids, in component order. For H+ this
    // is the proton excess (hydroxide counts negative) and may be below zero. Ignored
    // for a component held fixed.
    std::vector<double> totals;
    // log10 of a free concentration held fixed, per component; with Davies, log10 of the
    // activity (so a fixed pH is fixedLogFree[H+] = -pH in both cases).
    std::vector<std::optional<double>> fixedLogFree;
    ActivityModel activity = ActivityModel::Ideal;
};

// Conditions of `componentCount` components with every total zero and nothing fixed.
Conditions emptyConditions(std::size_t componentCount);

} // namespace corvane::equilibria
