// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fractions of every species of a polyprotic acid at one pH, with the cumulative
// protonation constants computed once for all points.
//
// The arithmetic is that of the textbook expressions, operation for operation:
//   beta_k = 10^(pKa_n + pKa_(n-1) + ... ), summed from the last pKa entered backwards,
//   h      = 10^(-pH),
//   f0     = 1 / (1 + beta_1 * h^1 + ... + beta_n * h^n), terms added in increasing k,
//   fK     = (f0 * beta_K) * h^K,
// with every power taken by pow() on doubles, so each result carries the same bits as a
// per-species evaluation that recomputes every constant.

#include "model/failure.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace corvane {

class SpeciesFractions {
public:
    explicit SpeciesFractions(std::span<const double> pks);

    // n + 1 for n pKa values.
    std::size_t speciesCount() const { return betas_.size(); }

    // Fails with Range when a cumulative constant lies beyond the double range; every
    // evaluation needs them all, so it fails the same way.
    void checkConstants() const;

    // Writes f0 ... fn at `pH` into `out` (size speciesCount()).
    void evaluate(double pH, std::span<double> out) const;
    std::vector<double> evaluate(double pH) const;

    // The same fractions, also where the sum of the terms leaves the double range (a pH far
    // below the pKa values, where evaluate gives zeros or NaN): there every term is scaled by
    // the largest before summing. Bit for bit evaluate wherever evaluate's sum is finite.
    void evaluateScaled(double pH, std::span<double> out) const;
    // The same, for a caller that evaluates several acids at one pH and has computed
    // h = std::pow(10.0, -pH) once for all of them.
    void evaluateScaled(double pH, double h, std::span<double> out) const;

private:
    // Writes h^k into out[1..n] and returns 1 + sum beta_k h^k.
    double powersAndDenominator(double h, std::span<double> out) const;
    // Turns those powers into f0 ... fn.
    void fractionsFromPowers(double denominator, std::span<double> out) const;

    std::vector<double> betas_;       // betas_[k] is the constant of k protons; betas_[0] = 1
    std::vector<double> exponents_;   // log10 of betas_[k], the pKa sum it is the power of
    std::optional<Failure> overflow_; // raised by the first evaluation, as a literal one would
};

// 10^S for the constant of k protons: a finite S whose power leaves the double range fails
// with Range; infinite and NaN sums give infinite and NaN constants.
double cumulativeConstant(double exponentSum, std::size_t k);

} // namespace corvane
