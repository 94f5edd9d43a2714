// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measured points made from the textbook closed form of a titration of one acid, written out
// here apart from the model: choose the pH, compute the volume. With h = 10^-pH, w = Kw/h
// and the fractions alpha_K = beta_K h^K / sum_m beta_m h^m (beta_m the product of the m
// weakest acid constants' reciprocals), the charge balance of the flask times (V0 + V) is
//   V0 (h - w + C_B - C_S + C sum_K (z - n + K) alpha_K) + V (h - w +- C_T) = 0,
// so V = -V0 (h - w + C_B - C_S + C sum_K (z - n + K) alpha_K) / (h - w +- C_T).

#include "analysis/measured_data.h"

#include <cmath>
#include <vector>

namespace corvane::testing {

struct ClosedFormTitration {
    std::vector<double> pks; // pKa1 first
    int charge = 0;
    double concentration = 0; // mol/L
    double sampleVolume = 0;  // mL
    double titrant = 0;       // mol/L, positive for a base, negative for an acid
    double pKw = 14;

    double volumeAt(double pH) const {
        const double h = std::pow(10.0, -pH);
        const double w = std::pow(10.0, -pKw) / h;
        const std::size_t n = pks.size();
        // Terms beta_K h^K for K = 0 ... n, K the protons held.
        std::vector<double> terms(n + 1);
        double sum = 0;
        for (std::size_t k = 0; k <= n; ++k) {
            double logTerm = -static_cast<double>(k) * pH;
            for (std::size_t j = 0; j < k; ++j) {
                logTerm += pks[n - 1 - j]; // the weakest acid step binds the first proton
            }
            terms[k] = std::pow(10.0, logTerm);
            sum += terms[k];
        }
        double charge = 0;
        for (std::size_t k = 0; k <= n; ++k) {
            charge +=
                (this->charge - static_cast<double>(n) + static_cast<double>(k)) * terms[k] / sum;
        }
        const double sample = h - w + concentration * charge;
        return -sampleVolume * sample / (h - w + titrant);
    }

    // The pH at volume V, by bisection on volumeAt (monotonic in the pH along a titration):
    // the closed form read the other way round, to the last bit the doubles allow.
    double pHAt(double volume) const {
        double low = -1;
        double high = 15;
        const bool rising = titrant > 0;
        for (int i = 0; i < 200 && high - low > 0; ++i) {
            const double middle = (low + high) / 2;
            if (middle == low || middle == high) {
                break;
            }
            if ((volumeAt(middle) < volume) == rising) {
                low = middle;
            } else {
                high = middle;
            }
        }
        return (low + high) / 2;
    }

    // Points at pH first, first + step, ... up to last (a negative step for an acid titrant,
    // whose pH falls), those with a volume of 0 or more.
    std::vector<analysis::MeasuredPoint> points(double first, double last, double step) const {
        std::vector<analysis::MeasuredPoint> result;
        for (int i = 0;; ++i) {
            const double pH = first + i * step;
            if (step > 0 ? pH > last + 1e-12 : pH < last - 1e-12) {
                break;
            }
            const double v = volumeAt(pH);
            if (v >= 0) {
                result.push_back({v, pH, result.size() + 1});
            }
        }
        return result;
    }
};

} // namespace corvane::testing
