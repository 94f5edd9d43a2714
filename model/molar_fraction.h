// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The speciation model of one request: pKa values in entry order (pKa1 first, neither
// sorted nor validated) and a pH range, turned into one result row per grid point.

#include "model/dato_ph.h"

#include <cstddef>
#include <span>
#include <vector>

namespace corvane {

class Molar_fraction {
public:
    Molar_fraction(std::vector<double> pks, double ini, double fin, double step);

    // Cumulative protonation constant of k protons, 10^(pKa_n + ... + pKa_(n-k+1)).
    // Fails with Index ("k mayor que pk_a") for k > n and with Range when it overflows.
    double fBeta(std::size_t k) const;

    // Fraction of the fully deprotonated species, and of the species with K protons.
    // FK fails with Index ("k mayor que pk_a") for K > n.
    double F0(double V_pH) const;
    double FK(double V_pH, std::size_t K) const;
    // FK element by element over a sequence of pH values.
    std::vector<double> FK(std::span<const double> V_pH, std::size_t K) const;

    // Swaps the ends when ini > fin (the object keeps them swapped), lays the pH grid and
    // fills one row per point with f0 ... fn. Call at most once. On failure the rows built
    // so far stay in place, the last possibly incomplete.
    const std::vector<Dato_pH>& getvalues();

    double ini() const { return ini_; }
    double fin() const { return fin_; }
    double step() const { return step_; }

private:
    std::vector<double> pks_;
    double ini_;
    double fin_;
    double step_;
    std::vector<Dato_pH> Datos;
};

} // namespace corvane
