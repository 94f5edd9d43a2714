// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/titrant.h"

namespace corvane {

Solution titrantAsSolution(const TitrationSetup& setup) {
    if (setup.titrant == Titrant::Solution) {
        return setup.titrantSolution;
    }
    Solution titrant;
    titrant.pKw = setup.sample.pKw;
    titrant.activity = setup.sample.activity;
    if (setup.titrant == Titrant::StrongBase) {
        titrant.strongBase = setup.titrantConcentration;
    } else {
        titrant.strongAcid = setup.titrantConcentration;
    }
    return titrant;
}

} // namespace corvane
