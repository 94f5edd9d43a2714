// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fractions_at_ph.h"

#include "model/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace corvane {

namespace {

Failure overflow(double exponentSum, std::size_t k) {
    return Failure(FailureKind::Range, "the cumulative constant of " + std::to_string(k) +
                                           " protons, 10^" + shortestText(exponentSum) +
                                           ", is beyond the range of a double");
}

bool overflows(double exponentSum, double constant) {
    return std::isfinite(exponentSum) && std::isinf(constant);
}

} // namespace

double cumulativeConstant(double exponentSum, std::size_t k) {
    const double constant = std::pow(10.0, exponentSum);
    if (overflows(exponentSum, constant)) {
        throw overflow(exponentSum, k);
    }
    return constant;
}

SpeciesFractions::SpeciesFractions(std::span<const double> pks) {
    const std::size_t n = pks.size();
    betas_.reserve(n + 1);
    betas_.push_back(1.0);
    exponents_.reserve(n + 1);
    exponents_.push_back(0.0);
    // The sum of k terms is the sum of k-1 terms plus one more, so a running sum walks the
    // same additions in the same order as summing each constant from scratch.
    double sum = 0.0;
    for (std::size_t k = 1; k <= n; ++k) {
        sum = sum + pks[n - k];
        const double constant = std::pow(10.0, sum);
        if (!overflow_ && overflows(sum, constant)) {
            overflow_ = overflow(sum, k);
        }
        betas_.push_back(constant);
        exponents_.push_back(sum);
    }
}

void SpeciesFractions::checkConstants() const {
    if (overflow_) {
        throw *overflow_;
    }
}

double SpeciesFractions::powersAndDenominator(double h, std::span<double> out) const {
    const std::size_t n = betas_.size() - 1;
    double denominator = 1.0;
    for (std::size_t k = 1; k <= n; ++k) {
        out[k] = std::pow(h, static_cast<double>(k));
        denominator = denominator + betas_[k] * out[k];
    }
    return denominator;
}

void SpeciesFractions::fractionsFromPowers(double denominator, std::span<double> out) const {
    const double f0 = 1.0 / denominator;
    out[0] = f0;
    for (std::size_t k = 1; k < betas_.size(); ++k) {
        out[k] = (f0 * betas_[k]) * out[k];
    }
}

void SpeciesFractions::evaluate(double pH, std::span<double> out) const {
    checkConstants();
    // out[k] holds h^k until the denominator is known.
    fractionsFromPowers(powersAndDenominator(std::pow(10.0, -pH), out), out);
}

void SpeciesFractions::evaluateScaled(double pH, std::span<double> out) const {
    evaluateScaled(pH, std::pow(10.0, -pH), out);
}

void SpeciesFractions::evaluateScaled(double pH, double h, std::span<double> out) const {
    checkConstants();
    const double denominator = powersAndDenominator(h, out);
    if (std::isfinite(denominator)) {
        fractionsFromPowers(denominator, out);
        return;
    }
    // Term k is 10^(S_k - k pH); dividing every term by the largest keeps them all within
    // [0, 1], and the largest exactly 1, whatever the pH.
    double largest = -std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < betas_.size(); ++k) {
        out[k] = exponents_[k] - static_cast<double>(k) * pH;
        largest = std::max(largest, out[k]);
    }
    double sum = 0.0;
    for (std::size_t k = 0; k < betas_.size(); ++k) {
        out[k] = std::pow(10.0, out[k] - largest);
        sum += out[k];
    }
    for (std::size_t k = 0; k < betas_.size(); ++k) {
        out[k] /= sum;
    }
}

std::vector<double> SpeciesFractions::evaluate(double pH) const {
    std::vector<double> out(speciesCount());
    evaluate(pH, out);
    return out;
}

} // namespace corvane
