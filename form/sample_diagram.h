// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The logarithmic concentration diagram of a titration's sample as its window draws it:
// every species of every acid, named, over the pH axis of the window's charts, with water's
// lines, the sample's own pH and the system points. No toolkit here.

#include "model/log_concentration.h"

#include <span>
#include <string>
#include <vector>

namespace corvane {

struct DiagramLine {
    std::string label;
    // Only the points that have a value: a concentration that underflows leaves a gap.
    std::vector<double> pHs;
    std::vector<double> values; // log10 mol/L
};

struct SampleDiagram {
    std::vector<DiagramLine> species; // acid by acid, 0 ... n protons within each
    DiagramLine hydrogen;             // log [H+]
    DiagramLine hydroxide;            // log [OH-]
    std::vector<SystemPoint> systemPoints;
    double pH = 0;          // the sample's own, from its charge balance
    double logHydrogen = 0; // log [H+] there, where the lines of its proton condition cross
    double highestLogConcentration = 0; // log10 of the largest acid concentration (0 for none)
};

// Over the charts' pH axis (ph_grid.h). A species is "H2A-" when the sample holds one acid and
// "<acid name> H2A-" otherwise, with `acidNames` in the order of sample.acids. Fails as
// equilibrate does.
SampleDiagram sampleDiagram(const Solution& sample, std::span<const std::string> acidNames);

} // namespace corvane
