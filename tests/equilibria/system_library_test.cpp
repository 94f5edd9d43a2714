// SPDX-License-Identifier: GPL-3.0-or-later
// Every library system: read, sourced, sane, and solvable at its own conditions.
#include "equilibria/equilibrium_solver.h"
#include "equilibria/system_library.h"
#include "model/failure.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace corvane::equilibria {
namespace {

TEST(SystemLibrary, HoldsTheFirstSystems) {
    for (const char* name : {"copper-glycine", "zinc-edta", "aluminium-hydroxide",
                             "silver-chloride", "calcium-edta"}) {
        EXPECT_NO_THROW(libraryModel(name)) << name;
    }
    EXPECT_THROW(libraryModel("unobtainium-edta"), Failure);
}

TEST(SystemLibrary, EveryEntryIsSourcedAndSane) {
    for (const LibraryEntry& entry : libraryEntries()) {
        SCOPED_TRACE(std::string(entry.name));
        const ModelFile model = libraryModel(entry.name);
        const System& system = model.system;
        EXPECT_EQ(system.name, entry.name);
        EXPECT_FALSE(system.title.empty());
        EXPECT_EQ(system.temperature, 25.0);
        EXPECT_GE(system.ionicStrength, 0.0);
        EXPECT_LE(system.ionicStrength, 3.0);
        const std::optional<std::size_t> h = hydrogenComponent(system);
        for (const Component& component : system.components) {
            EXPECT_EQ(chargeFromName(component.name).value_or(0), component.charge)
                << component.name;
        }
        for (const Species& species : system.species) {
            SCOPED_TRACE(species.name);
            EXPECT_FALSE(sourceOf(system, species).empty());
            // The name's charge is the formula's: a coefficient typed wrong shows here.
            EXPECT_EQ(chargeFromName(species.name).value_or(0),
                      formulaCharge(system, species.coefficients));
            bool holdsReactant = false;
            for (std::size_t i = 0; i < species.coefficients.size(); ++i) {
                EXPECT_LE(std::abs(species.coefficients[i]), 13);
                if (i != h && species.coefficients[i] != 0) {
                    EXPECT_GT(species.coefficients[i], 0);
                    holdsReactant = true;
                }
            }
            // Only hydroxide is made of H+ alone.
            if (!holdsReactant) {
                EXPECT_EQ(species.name, "OH-");
                EXPECT_GE(species.logBeta, -14.5);
                EXPECT_LE(species.logBeta, -13.5);
            }
            EXPECT_LT(std::abs(species.logBeta), 100.0);
        }
        for (const Solid& solid : system.solids) {
            SCOPED_TRACE(solid.name);
            EXPECT_FALSE(solid.source.empty() && system.source.empty());
            EXPECT_EQ(formulaCharge(system, solid.coefficients), 0);
            EXPECT_LT(std::abs(solid.logKs), 100.0);
        }
        const Equilibrium at = solveEquilibrium(system, model.conditions);
        EXPECT_LE(at.summary.residual, 1e-13);
    }
}

} // namespace
} // namespace corvane::equilibria
