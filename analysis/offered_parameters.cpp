// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/offered_parameters.h"

namespace corvane::analysis {

std::vector<FreeParameter> offeredParameters(const TitrationSetup& setup) {
    std::vector<FreeParameter> offered;
    for (std::size_t i = 0; i < setup.sample.acids.size(); ++i) {
        for (std::size_t j = 0; j < setup.sample.acids[i].pks.size(); ++j) {
            offered.push_back({FitQuantity::Pka, i, j, 0});
        }
        offered.push_back({FitQuantity::AcidConcentration, i, 0, 0});
    }
    for (FitQuantity quantity : {FitQuantity::StrongBase, FitQuantity::StrongAcid,
                                 FitQuantity::TitrantConcentration, FitQuantity::PhOffset}) {
        offered.push_back({quantity, 0, 0, 0});
    }
    return offered;
}

} // namespace corvane::analysis
