// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a sample means, for the window and the calculator alike: a list of substances and the
// strong acid and strong base added beside them.
//
// A component is a substance: an acid's fully protonated form (charge z, n protons) that has
// given `baseEquivalents` protons per formula unit to strong base, together with the sodium or
// chloride ions that make the substance neutral. So ammonium with 0 equivalents is NH4Cl and
// with 1 it is ammonia (NH3, no counter-ion); phosphoric acid with 2 is Na2HPO4; glycine
// (H2Gly+) with 1 is the zwitterion; EDTA (H6Y2+) with 4 is Na2H2Y. The substance's
// concentration counts formula units; a unit may hold several acid molecules (borax,
// Na2B4O7, is 4 boric acid with 2 equivalents of base).
//
// The model's acids carry their counter-ions as spectators (solution.h): sampleSolution gives
// each acid the Na+ or Cl- per molecule its substance holds, so the ionic strength counts them
// and the balance keeps them apart from the added strong acid and base.

#include "data/acid_library.h"
#include "model/solution.h"

#include <cstddef>
#include <string>
#include <vector>

namespace corvane {

struct SampleComponent {
    std::string name;           // the library name it came from, or empty for typed values
    AcidComponent acid;         // pKa values and charge of the fully protonated form; concentration
                                // of the substance, mol/L of formula units
    double baseEquivalents = 0; // protons per formula unit given to strong base, 0 ... n x units
    double acidUnits = 1;       // acid molecules per formula unit
    // The ionic strength at which the pKa values hold, mol/L (0: thermodynamic values).
    double constantsIonicStrength = 0;

    // The most equivalents the substance can hold: every proton of every acid molecule.
    double maxEquivalents() const;
};

struct Sample {
    std::vector<SampleComponent> components;
    double strongAcid = 0; // HCl added beside the components, mol/L
    double strongBase = 0; // NaOH added beside the components, mol/L
    double pKw = 14.0;
    ActivityModel activity = ActivityModel::Ideal;
};

// The model's solution of `sample`: one acid per component at units x C with the component's
// counter-ions as its spectators ((equivalents - z x units) / units per acid molecule, Na+
// when positive, Cl- when negative), and the added strong acid and base. No checks beyond the
// arithmetic: equilibrate checks the solution, and the readers of typed input check what they read.
// Returns: the solution, its acids in the order of the components.
Solution sampleSolution(const Sample& sample);

// The component a library entry makes at `concentration` mol/L of formula units: its name,
// the acid's pKa values, charge and ionic strength, the entry's units and equivalents.
SampleComponent libraryComponent(const LibraryEntry& entry, double concentration);

// What to tell a user who chose Davies activities for constants that are not thermodynamic:
// Davies' equation takes every pKa as a value at zero ionic strength, so constants measured
// at I = 0.1 mol/L are corrected a second time.
// Returns: one sentence naming each such component, or empty when the activities are ideal
// or every constant is thermodynamic.
std::string daviesNotice(const Sample& sample);

// How results name a component: its library name ("acetic"; "acetic 2" when the sample holds
// it twice, K counted from 1), or "acid K" when its values were typed.
std::string componentName(const Sample& sample, std::size_t index);

} // namespace corvane
