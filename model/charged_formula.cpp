// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/charged_formula.h"

#include <cstdlib>

namespace corvane {

// Appends protons, A and charge in that order, leaving out a count or size of 1 and a charge of 0.
std::string speciesName(std::size_t protons, int charge) {
    std::string name;
    if (protons > 0) {
        name += 'H';
    }
    if (protons > 1) {
        name += std::to_string(protons);
    }
    name += 'A';
    // The size comes without its sign, which follows it: -2 gives "2-".
    if (std::abs(charge) > 1) {
        name += std::to_string(std::abs(charge));
    }
    if (charge != 0) {
        name += charge > 0 ? '+' : '-';
    }
    return name;
}

} // namespace corvane
