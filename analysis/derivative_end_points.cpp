// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/derivative_end_points.h"

#include "model/failure.h"
#include "model/number_text.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace corvane::analysis {

namespace {

struct Sample {
    double x = 0;
    double y = 0;
};

std::vector<Sample> mergedEqualVolumes(std::span<const MeasuredPoint> points) {
    std::vector<Sample> merged;
    std::size_t count = 0;
    for (const MeasuredPoint& point : points) {
        if (!merged.empty() && merged.back().x == point.volume) {
            ++count;
            merged.back().y += (point.pH - merged.back().y) / static_cast<double>(count);
        } else {
            merged.push_back({point.volume, point.pH});
            count = 1;
        }
    }
    return merged;
}

// Slopes of consecutive samples, at the middle of each interval.
std::vector<Sample> differences(const std::vector<Sample>& samples) {
    std::vector<Sample> result;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double width = samples[i].x - samples[i - 1].x;
        result.push_back({samples[i - 1].x + width / 2, (samples[i].y - samples[i - 1].y) / width});
    }
    return result;
}

// The vertex of the parabola through three points with any spacing.
double parabolaVertex(const Sample& a, const Sample& b, const Sample& c) {
    const double left = b.x - a.x;
    const double right = b.x - c.x;
    const double denominator = left * (b.y - c.y) - right * (b.y - a.y);
    if (denominator == 0) {
        return b.x;
    }
    return b.x - (left * left * (b.y - c.y) - right * right * (b.y - a.y)) / (2 * denominator);
}

} // namespace

DerivativeEndPoints derivativeEndPoints(std::span<const MeasuredPoint> points) {
    const std::vector<Sample> samples = mergedEqualVolumes(points);
    if (samples.size() < 4) {
        throw Failure(FailureKind::Data, "the derivative end points need at least 4 distinct "
                                         "volumes; the data hold " +
                                             std::to_string(samples.size()));
    }
    std::vector<Sample> slopes = differences(samples);
    // Steepest in either direction: a base titrant raises the pH, an acid titrant lowers it.
    std::size_t peak = 0;
    for (std::size_t i = 1; i < slopes.size(); ++i) {
        if (std::fabs(slopes[i].y) > std::fabs(slopes[peak].y)) {
            peak = i;
        }
    }
    if (slopes[peak].y == 0) {
        throw Failure(FailureKind::Data, "the pH does not change along the data: no end point");
    }
    DerivativeEndPoints result;
    result.peakSlope = slopes[peak].y;
    if (peak == 0 || peak + 1 == slopes.size()) {
        result.firstDerivative = slopes[peak].x;
    } else {
        std::vector<Sample> magnitude = {slopes[peak - 1], slopes[peak], slopes[peak + 1]};
        for (Sample& sample : magnitude) {
            sample.y = std::fabs(sample.y);
        }
        result.firstDerivative = parabolaVertex(magnitude[0], magnitude[1], magnitude[2]);
    }

    // The second derivative of |pH|: positive before the steepest point, negative after.
    const double sign = result.peakSlope > 0 ? 1.0 : -1.0;
    for (Sample& slope : slopes) {
        slope.y *= sign;
    }
    const std::vector<Sample> curvature = differences(slopes);
    // curvature[i] lies between slopes i and i + 1: the crossing is beside the peak.
    for (std::size_t i = peak == 0 ? 0 : peak - 1; i + 1 < curvature.size() && i <= peak; ++i) {
        const Sample& a = curvature[i];
        const Sample& b = curvature[i + 1];
        if (a.y > 0 && b.y <= 0) {
            result.secondDerivative = a.x + (b.x - a.x) * a.y / (a.y - b.y);
            return result;
        }
    }
    throw Failure(FailureKind::Data,
                  "the second derivative does not change sign beside the steepest interval "
                  "(at " +
                      shortestText(slopes[peak].x) + " mL): the data do not bracket an end point");
}

} // namespace corvane::analysis
