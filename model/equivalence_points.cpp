// SPDX-License-Identifier: GPL-3.0-or-later
// The equivalence points of titration.h: stoichiometric points from the composition, and
// inflection points from the exact second derivative.
#include "model/failure.h"
#include "model/number_text.h"
#include "model/ph_derivatives.h"
#include "model/stoichiometry.h"
#include "model/titration.h"

#include <algorithm>
#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <cstdint>

namespace corvane {

namespace {

// Sub-intervals between consecutive nodes (ends, stoichiometric and half-way volumes): a
// maximum of the slope lies near a stoichiometric volume and a minimum near a half-way one,
// so a few sub-intervals keep each extremum in a bracket of its own.
constexpr int subdivisions = 8;
// The roots are bracketed to about 45 bits, far below a millilitre's last printed digit.
constexpr int rootBits = 45;
constexpr std::uintmax_t maxRootEvaluations = 100;

struct Stationary {
    double volume = 0;
    double steepness = 0; // |dpH/dV|
    bool maximum = false;
    bool end = false;
};

// The nodes: the range's ends, every stoichiometric and half-way volume inside it, and
// `subdivisions` equal steps between consecutive ones.
std::vector<double> searchNodes(const StoichiometricVolumes& volumes, double first, double last) {
    std::vector<double> anchors{first, last};
    for (const auto* list : {&volumes.equivalence, &volumes.half}) {
        for (const StoichiometricVolume& v : *list) {
            if (v.volume > first && v.volume < last) {
                anchors.push_back(v.volume);
            }
        }
    }
    std::sort(anchors.begin(), anchors.end());
    anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());
    std::vector<double> nodes{anchors.front()};
    for (std::size_t i = 1; i < anchors.size(); ++i) {
        const double from = anchors[i - 1];
        const double width = anchors[i] - from;
        for (int k = 1; k < subdivisions; ++k) {
            nodes.push_back(from + width * (static_cast<double>(k) / subdivisions));
        }
        nodes.push_back(anchors[i]);
    }
    return nodes;
}

// Where d|pH'|/dV = sign(pH') pH'' changes sign between the nodes, refined by TOMS 748 on
// the exact second derivative: the maxima and minima of the steepness, in order, between
// the two ends.
std::vector<Stationary> stationaryPoints(TitrationDerivatives& derivatives,
                                         std::span<const double> nodes) {
    // At the edges of the double range the curvature may overflow; no root can be bracketed
    // on infinities, so that is a failure, not a guess.
    const auto slopeAt = [&](double volume) {
        const PhSlope point = derivatives.slopeAt(volume);
        if (!std::isfinite(point.slope) || !std::isfinite(point.curvature)) {
            throw Failure(FailureKind::Range, "the curvature of the curve at " +
                                                  shortestText(volume) +
                                                  " mL is beyond the range of a double");
        }
        return point;
    };
    std::vector<PhSlope> at;
    at.reserve(nodes.size());
    for (double volume : nodes) {
        at.push_back(slopeAt(volume));
    }
    // The pH moves one way along a titration, so the slope keeps its sign.
    const auto rising = [&](const PhSlope& point) {
        return point.slope >= 0 ? point.curvature : -point.curvature;
    };
    const auto sign = [&](std::size_t i) {
        const double r = rising(at[i]);
        return r > 0 ? 1 : r < 0 ? -1 : 0;
    };
    const auto steepnessAt = [&](double volume) { return std::fabs(slopeAt(volume).slope); };
    std::vector<Stationary> found;
    found.push_back({at.front().volume, std::fabs(at.front().slope), false, true});
    for (std::size_t j = 1; j < at.size(); ++j) {
        const int before = sign(j - 1);
        const int here = sign(j);
        // Where the slope itself changes sign between the nodes (activities far outside
        // their range can make the pH turn back), the steepness turns without a root of the
        // curvature: no inflection, and no bracket to hand the root finder.
        const bool curvatureChanges = (at[j - 1].curvature > 0 && at[j].curvature < 0) ||
                                      (at[j - 1].curvature < 0 && at[j].curvature > 0);
        if (before != 0 && here != 0 && before != here && curvatureChanges) {
            std::uintmax_t evaluations = maxRootEvaluations;
            const auto [low, high] = boost::math::tools::toms748_solve(
                [&](double v) { return slopeAt(v).curvature; }, at[j - 1].volume, at[j].volume,
                at[j - 1].curvature, at[j].curvature,
                boost::math::tools::eps_tolerance<double>(rootBits), evaluations);
            const double volume = low + (high - low) / 2;
            found.push_back({volume, steepnessAt(volume), before > 0, false});
        } else if (here == 0 && before != 0) {
            // A root on the node itself; at the last end it is the extremum the curve leads to.
            const int after = j + 1 < at.size() ? sign(j + 1) : -before;
            if (after == -before) {
                found.push_back({at[j].volume, std::fabs(at[j].slope), before > 0, false});
            }
        }
    }
    found.push_back({at.back().volume, std::fabs(at.back().slope), false, true});
    return found;
}

// A maximum counts when it stands jumpContrast above the lowest ground on either side, up
// to the next maximum or the end of the range.
std::vector<double> jumps(std::span<const Stationary> points) {
    std::vector<double> volumes;
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (!points[k].maximum) {
            continue;
        }
        double left = points[k].steepness;
        for (std::size_t i = k; i-- > 0;) {
            left = std::min(left, points[i].steepness);
            if (points[i].maximum) {
                break;
            }
        }
        double right = points[k].steepness;
        for (std::size_t i = k + 1; i < points.size(); ++i) {
            right = std::min(right, points[i].steepness);
            if (points[i].maximum) {
                break;
            }
        }
        if (points[k].steepness >= jumpContrast * std::max(left, right)) {
            volumes.push_back(points[k].volume);
        }
    }
    return volumes;
}

void checkRange(double first, double last) {
    if (!std::isfinite(first) || !std::isfinite(last) || !(first >= 0) || !(last >= first)) {
        throw Failure(FailureKind::Value, "the volumes " + shortestText(first) + " ... " +
                                              shortestText(last) +
                                              " mL are not a range of titrant volumes");
    }
}

} // namespace

Equivalences equivalencePoints(const TitrationSetup& setup, double firstVolume, double lastVolume) {
    checkTitration(setup);
    checkRange(firstVolume, lastVolume);
    TitrationDerivatives derivatives(setup);
    const StoichiometricVolumes volumes = stoichiometricVolumes(setup);
    const auto within = [&](double volume) {
        return volume > 0 && volume >= firstVolume && volume <= lastVolume;
    };
    const auto pointAt = [&](double volume, int protons, EquivalenceKind kind) {
        return EquivalencePoint{volume, derivatives.slopeAt(volume).pH, protons, kind};
    };

    Equivalences result;
    for (const StoichiometricVolume& v : volumes.equivalence) {
        if (within(v.volume)) {
            result.equivalence.push_back(
                pointAt(v.volume, v.protons, EquivalenceKind::Stoichiometric));
        }
    }
    for (const StoichiometricVolume& v : volumes.half) {
        if (within(v.volume)) {
            result.halfEquivalence.push_back(
                pointAt(v.volume, v.protons, EquivalenceKind::HalfEquivalence));
        }
    }
    if (lastVolume > firstVolume) {
        const std::vector<double> nodes = searchNodes(volumes, firstVolume, lastVolume);
        for (double volume : jumps(stationaryPoints(derivatives, nodes))) {
            if (within(volume)) {
                result.equivalence.push_back(pointAt(volume, 0, EquivalenceKind::Inflection));
            }
        }
    }
    std::stable_sort(
        result.equivalence.begin(), result.equivalence.end(),
        [](const EquivalencePoint& a, const EquivalencePoint& b) { return a.volume < b.volume; });
    return result;
}

} // namespace corvane
