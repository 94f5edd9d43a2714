// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/molar_fraction.h"

#include "model/failure.h"
#include "model/fractions_at_ph.h"
#include "model/ph_grid.h"

#include <utility>

namespace corvane {

namespace {

void checkSpeciesIndex(std::size_t K, std::size_t n) {
    if (K > n) {
        throw Failure(FailureKind::Index, "k mayor que pk_a");
    }
}

} // namespace

Molar_fraction::Molar_fraction(std::vector<double> pks, double ini, double fin, double step)
    : pks_(std::move(pks)), ini_(ini), fin_(fin), step_(step) {}

double Molar_fraction::fBeta(std::size_t k) const {
    const std::size_t n = pks_.size();
    checkSpeciesIndex(k, n);
    double sum = 0.0;
    for (std::size_t i = 0; i < k; ++i) {
        sum = sum + pks_[n - 1 - i];
    }
    return cumulativeConstant(sum, k);
}

double Molar_fraction::F0(double V_pH) const {
    return SpeciesFractions(pks_).evaluate(V_pH)[0];
}

double Molar_fraction::FK(double V_pH, std::size_t K) const {
    // F0 is evaluated before the index is looked at, so an overflowing constant is
    // reported ahead of a bad index.
    const std::vector<double> fractions = SpeciesFractions(pks_).evaluate(V_pH);
    checkSpeciesIndex(K, pks_.size());
    return fractions[K];
}

std::vector<double> Molar_fraction::FK(std::span<const double> V_pH, std::size_t K) const {
    const SpeciesFractions species(pks_);
    // As for a single pH, an overflowing constant is reported ahead of a bad index.
    species.checkConstants();
    checkSpeciesIndex(K, pks_.size());
    std::vector<double> fractions(species.speciesCount());
    std::vector<double> curve;
    curve.reserve(V_pH.size());
    for (double pH : V_pH) {
        species.evaluate(pH, fractions);
        curve.push_back(fractions[K]);
    }
    return curve;
}

const std::vector<Dato_pH>& Molar_fraction::getvalues() {
    if (ini_ > fin_) {
        std::swap(ini_, fin_);
    }
    const std::vector<double> grid = phGrid(ini_, fin_, step_);
    const SpeciesFractions species(pks_);
    std::vector<double> fractions(species.speciesCount());
    Datos.reserve(grid.size());
    for (double point : grid) {
        Dato_pH& row = Datos.emplace_back(point);
        species.evaluate(point, fractions);
        row.reserve(fractions.size());
        for (double fraction : fractions) {
            row.setData(fraction);
        }
    }
    return Datos;
}

} // namespace corvane
