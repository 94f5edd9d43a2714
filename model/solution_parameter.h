// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A quantity of a titration that the pH depends on, named so that a caller (a fit, a
// sensitivity table) can ask for dpH/d(quantity) without knowing how the flask is mixed.
// Concentrations are those of the sample before any titrant; pKa and pKw values are the
// ones the setup holds (thermodynamic under Davies activities).

#include <cstddef>

namespace corvane {

enum class ParameterKind {
    TitrantVolume,        // V, mL
    Pka,                  // pKa `pka` (0 is pKa1) of acid `acid`
    AcidConcentration,    // C of acid `acid`, mol/L
    StrongBase,           // the sample's C_B, mol/L
    StrongAcid,           // the sample's C_S, mol/L
    TitrantConcentration, // C_T of a strong base or acid titrant, mol/L
    SampleVolume,         // V0, mL
    PKw,
};

struct SolutionParameter {
    ParameterKind kind = ParameterKind::TitrantVolume;
    std::size_t acid = 0; // for Pka and AcidConcentration: index into Solution::acids
    std::size_t pka = 0;  // for Pka: index into AcidComponent::pks

    static SolutionParameter titrantVolume() { return {ParameterKind::TitrantVolume}; }
    static SolutionParameter pKa(std::size_t acid, std::size_t pka) {
        return {ParameterKind::Pka, acid, pka};
    }
    static SolutionParameter acidConcentration(std::size_t acid) {
        return {ParameterKind::AcidConcentration, acid};
    }
    static SolutionParameter strongBase() { return {ParameterKind::StrongBase}; }
    static SolutionParameter strongAcid() { return {ParameterKind::StrongAcid}; }
    static SolutionParameter titrantConcentration() {
        return {ParameterKind::TitrantConcentration};
    }
    static SolutionParameter sampleVolume() { return {ParameterKind::SampleVolume}; }
    static SolutionParameter pKw() { return {ParameterKind::PKw}; }

    friend bool operator==(const SolutionParameter&, const SolutionParameter&) = default;
};

} // namespace corvane
