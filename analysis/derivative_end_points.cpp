// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/derivative_end_points.h"

#include "model/failure.h"

#include <algorithm>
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

// The peak of the Gaussian through three slopes of one sign; the plain parabola's vertex
// where a neighbour's slope is zero or of the other sign (no logarithm).
double peakVertex(std::span<const Sample> slopes, std::size_t peak) {
    if (peak == 0 || peak + 1 == slopes.size()) {
        return slopes[peak].x;
    }
    Sample a = slopes[peak - 1];
    Sample b = slopes[peak];
    Sample c = slopes[peak + 1];
    const double sign = b.y > 0 ? 1.0 : -1.0;
    a.y *= sign;
    b.y *= sign;
    c.y *= sign;
    if (a.y > 0 && c.y > 0) {
        a.y = std::log(a.y);
        b.y = std::log(b.y);
        c.y = std::log(c.y);
    }
    const double vertex = parabolaVertex(a, b, c);
    return std::clamp(vertex, a.x, c.x);
}

// Where the second derivative at the points, oriented so that it is positive before a
// jump, turns negative nearest the peak interval (between samples peak and peak + 1).
std::optional<double> secondDerivativeCrossing(const std::vector<Sample>& samples, std::size_t peak,
                                               double sign) {
    // d2 at samples 1 ... n - 2.
    const auto curvature = [&](std::size_t i) {
        const double left = samples[i].x - samples[i - 1].x;
        const double right = samples[i + 1].x - samples[i].x;
        const double change =
            (samples[i + 1].y - samples[i].y) / right - (samples[i].y - samples[i - 1].y) / left;
        return sign * 2 * change / (left + right);
    };
    std::optional<double> best;
    const double middle = (samples[peak].x + samples[peak + 1].x) / 2;
    const std::size_t first = peak >= 1 ? peak : 1;
    for (std::size_t i = first; i + 1 <= samples.size() - 2 && i <= peak + 1; ++i) {
        const double a = curvature(i);
        const double b = curvature(i + 1);
        if (a > 0 && b <= 0) {
            const double x = samples[i].x + (samples[i + 1].x - samples[i].x) * a / (a - b);
            if (!best || std::fabs(x - middle) < std::fabs(*best - middle)) {
                best = x;
            }
        }
    }
    return best;
}

// The lowest |slope| from `peak` towards `step` (-1 or +1) until a steeper interval or the end.
double valleyTowards(const std::vector<Sample>& slopes, std::size_t peak, int step) {
    const double height = std::fabs(slopes[peak].y);
    double lowest = height;
    for (auto i = static_cast<long>(peak) + step; i >= 0 && i < static_cast<long>(slopes.size());
         i += step) {
        const double value = std::fabs(slopes[static_cast<std::size_t>(i)].y);
        if (value > height) {
            break;
        }
        lowest = std::min(lowest, value);
    }
    return lowest;
}

// The readings' noise: the median deviation of each point from the line through its two
// neighbours, scaled to a standard deviation (a smooth curve's own bend is far smaller
// between close points, and a jump holds too few points to move a median).
double readingNoise(const std::vector<Sample>& samples) {
    std::vector<double> deviations;
    for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
        const double width = samples[i + 1].x - samples[i - 1].x;
        const double weight = (samples[i].x - samples[i - 1].x) / width;
        const double line = samples[i - 1].y + weight * (samples[i + 1].y - samples[i - 1].y);
        deviations.push_back(std::fabs(samples[i].y - line));
    }
    if (deviations.empty()) {
        return 0;
    }
    const auto middle = deviations.begin() + static_cast<long>(deviations.size() / 2);
    std::nth_element(deviations.begin(), middle, deviations.end());
    // For even spacing the deviation's variance is 1.5 sigma^2; 1.4826 turns a median
    // absolute deviation of a normal distribution into its sigma.
    return 1.4826 * *middle / std::sqrt(1.5);
}

} // namespace

std::vector<DerivativeEndPoint> derivativeEndPoints(std::span<const MeasuredPoint> points) {
    const std::vector<Sample> samples = mergedEqualVolumes(points);
    if (samples.size() < 4) {
        throw Failure(FailureKind::Data, "the derivative end points need at least 4 distinct "
                                         "volumes; the data hold " +
                                             std::to_string(samples.size()));
    }
    const std::vector<Sample> slopes = differences(samples);
    double steepest = 0;
    for (const Sample& slope : slopes) {
        steepest = std::max(steepest, std::fabs(slope.y));
    }
    if (steepest == 0) {
        throw Failure(FailureKind::Data, "the readings do not change along the data: no end point");
    }
    const double noise = readingNoise(samples);
    std::vector<DerivativeEndPoint> found;
    for (std::size_t k = 0; k < slopes.size(); ++k) {
        const double height = std::fabs(slopes[k].y);
        // A plateau of equal slopes counts once, at its first interval.
        const bool leftLower = k == 0 || std::fabs(slopes[k - 1].y) < height;
        const bool rightNotHigher = k + 1 == slopes.size() || std::fabs(slopes[k + 1].y) <= height;
        if (!leftLower || !rightNotHigher || height < jumpFraction * steepest) {
            continue;
        }
        const double valley = std::max(valleyTowards(slopes, k, -1), valleyTowards(slopes, k, +1));
        const double width = samples[k + 1].x - samples[k].x;
        const double slopeNoise = std::sqrt(2.0) * noise / width;
        const bool standsOut =
            height >= jumpProminence * valley && height - valley >= jumpNoiseMultiple * slopeNoise;
        if (!standsOut && height < steepest) {
            continue;
        }
        DerivativeEndPoint point;
        point.peakSlope = slopes[k].y;
        point.firstDerivative = peakVertex(slopes, k);
        point.secondDerivative = secondDerivativeCrossing(samples, k, slopes[k].y > 0 ? 1.0 : -1.0);
        found.push_back(point);
    }
    return found;
}

} // namespace corvane::analysis
