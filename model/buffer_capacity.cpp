// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/buffer_capacity.h"

#include "model/failure.h"
#include "model/fractions_at_ph.h"
#include "model/number_text.h"

#include <cmath>
#include <numbers>
#include <string>

namespace corvane {

namespace {

void checkPh(double pH) {
    if (!std::isfinite(pH)) {
        throw Failure(FailureKind::Value,
                      "the pH must be a finite number, not " + shortestText(pH));
    }
}

struct ProtonMoments {
    double mean = 0;
    double variance = 0;
};

// Fractions come in `scratch` from `fractions` at `pH`.
ProtonMoments protonMoments(const SpeciesFractions& fractions, double pH,
                            std::vector<double>& scratch) {
    scratch.resize(fractions.speciesCount());
    fractions.evaluateScaled(pH, scratch);
    ProtonMoments moments;
    for (std::size_t k = 0; k < scratch.size(); ++k) {
        moments.mean += static_cast<double>(k) * scratch[k];
    }
    for (std::size_t k = 0; k < scratch.size(); ++k) {
        const double deviation = static_cast<double>(k) - moments.mean;
        moments.variance += deviation * deviation * scratch[k];
    }
    return moments;
}

class BufferEvaluator {
public:
    explicit BufferEvaluator(const Solution& solution) : solution_(solution) {
        checkSolution(solution);
        fractions_.reserve(solution.acids.size());
        for (const AcidComponent& acid : solution.acids) {
            fractions_.emplace_back(acid.pks);
        }
    }

    BufferPoint at(double pH) {
        checkPh(pH);
        BufferPoint point;
        point.pH = pH;
        double sum = std::pow(10.0, -pH) + std::pow(10.0, pH - solution_.pKw);
        point.meanProtons.reserve(fractions_.size());
        for (std::size_t i = 0; i < fractions_.size(); ++i) {
            const ProtonMoments moments = protonMoments(fractions_[i], pH, scratch_);
            point.meanProtons.push_back(moments.mean);
            sum += solution_.acids[i].concentration * moments.variance;
        }
        point.capacity = std::numbers::ln10 * sum;
        return point;
    }

private:
    const Solution& solution_;
    std::vector<SpeciesFractions> fractions_;
    std::vector<double> scratch_;
};

} // namespace

double bufferCapacity(const Solution& solution, double pH) {
    return BufferEvaluator(solution).at(pH).capacity;
}

double meanBoundProtons(const AcidComponent& acid, double pH) {
    for (std::size_t j = 0; j < acid.pks.size(); ++j) {
        if (!std::isfinite(acid.pks[j])) {
            throw Failure(FailureKind::Value, "pKa" + std::to_string(j + 1) +
                                                  " must be a finite number, not " +
                                                  shortestText(acid.pks[j]));
        }
    }
    checkPh(pH);
    std::vector<double> scratch;
    return protonMoments(SpeciesFractions(acid.pks), pH, scratch).mean;
}

std::vector<BufferPoint> bufferCurve(const Solution& solution, std::span<const double> pHs) {
    BufferEvaluator evaluator(solution);
    if (pHs.empty()) {
        throw Failure(FailureKind::EmptyGrid, "no pH values to compute the buffer capacity at");
    }
    std::vector<BufferPoint> curve;
    curve.reserve(pHs.size());
    for (double pH : pHs) {
        curve.push_back(evaluator.at(pH));
    }
    return curve;
}

} // namespace corvane
