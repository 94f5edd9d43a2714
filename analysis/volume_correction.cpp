// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/volume_correction.h"

#include "model/failure.h"

#include <algorithm>
#include <cmath>

namespace corvane::analysis {

namespace {

// The pH the curve's bend may add over a step, as a fraction of sigma pH, for the step to
// count as straight: the point's share of chi2 then moves by about its square, 1e-6.
constexpr double straightEnough = 1e-3;

struct Term {
    double delta = 0;
    PhSlope curve;
    double value = 0; // the point's share of chi2
};

Term termAt(TitrationDerivatives& curve, double offset, double volume, double measured,
            double delta, const FitOptions& options) {
    Term term;
    term.delta = delta;
    term.curve = curve.slopeAt(volume + delta);
    const double pHError = (measured - term.curve.pH - offset) / options.sigmaPh;
    const double volumeError = delta / options.sigmaVolume;
    term.value = pHError * pHError + volumeError * volumeError;
    return term;
}

} // namespace

VolumeCorrection volumeCorrection(TitrationDerivatives& curve, double offset, double volume,
                                  double measured, const FitOptions& options) {
    Term best;
    best.curve = curve.slopeAt(volume);
    const double startError = measured - best.curve.pH - offset;
    if (options.sigmaVolume == 0) {
        return {0.0, best.curve};
    }
    best.value = std::pow(startError / options.sigmaPh, 2);
    const double reach = options.sigmaVolume * std::fabs(startError) / options.sigmaPh;
    const double lowest = std::max(-reach, -volume);
    const double highest = reach;
    const double sPh2 = options.sigmaPh * options.sigmaPh;
    const double sV2 = options.sigmaVolume * options.sigmaVolume;
    const double tolerance = options.correctionTolerance * (1.0 + volume);

    for (int step = 0; step < options.maxCorrectionSteps && reach > 0; ++step) {
        const double error = measured - best.curve.pH - offset;
        const double slope = best.curve.slope;
        // Half the first and second derivatives of the term in delta.
        const double gradient = -error * slope / sPh2 + best.delta / sV2;
        const double gaussNewton = slope * slope / sPh2 + 1.0 / sV2;
        const double newton = gaussNewton - error * best.curve.curvature / sPh2;
        double move = -gradient / (newton > 0 && std::isfinite(newton) ? newton : gaussNewton);
        if (!std::isfinite(move)) {
            break;
        }
        // Where the curve is straight over the step (away from a jump, nearly every point),
        // the first step is the minimum to far below the errors: no evaluation to confirm it.
        const double bend = 0.5 * best.curve.curvature * move * move;
        if (step == 0 && std::fabs(bend) <= straightEnough * options.sigmaPh &&
            best.delta + move >= lowest && best.delta + move <= highest) {
            best.delta += move;
            break;
        }
        bool improved = false;
        for (int halving = 0; halving < 60; ++halving) {
            const double trial = std::clamp(best.delta + move, lowest, highest);
            if (trial == best.delta) {
                break;
            }
            Term candidate;
            try {
                candidate = termAt(curve, offset, volume, measured, trial, options);
            } catch (const Failure&) {
                move /= 2;
                continue;
            }
            if (candidate.value < best.value) {
                move = trial - best.delta;
                best = candidate;
                improved = true;
                break;
            }
            move /= 2;
        }
        if (!improved || std::fabs(move) <= tolerance) {
            break;
        }
    }
    return {best.delta, best.curve};
}

} // namespace corvane::analysis
