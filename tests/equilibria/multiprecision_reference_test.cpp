// SPDX-License-Identifier: GPL-3.0-or-later
// Random systems against a reference solved here in 50-digit arithmetic
// (Boost.Multiprecision): damped Newton on the same balances, from the free concentrations
// the system was made from, to a residual of 1e-40. The totals are made from a chosen set of free
// concentrations so every system has a solution; the reference then solves the totals as doubles
// hold them.
#include "equilibria/equilibrium_solver.h"

#include <boost/multiprecision/cpp_dec_float.hpp>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace corvane::equilibria {
namespace {

using Real = boost::multiprecision::cpp_dec_float_50;

// Uniform in [lo, hi) from the generator's bits alone, the same on every library.
double uniform(std::mt19937& generator, double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(generator()) / 4294967296.0);
}

struct RandomSystem {
    System system;
    std::vector<double> totals;
    std::vector<double> logFree; // the point the totals were made from
};

// Components M1.., then H+ last; species of up to three of each non-H component with
// -2..3 protons, and OH-.
RandomSystem randomSystem(std::uint32_t seed) {
    std::mt19937 generator(seed);
    RandomSystem made;
    System& system = made.system;
    const std::size_t metals = 1 + generator() % 3;
    for (std::size_t i = 0; i < metals; ++i) {
        system.components.push_back(
            {"X" + std::to_string(i + 1), static_cast<int>(generator() % 5) - 2});
    }
    system.components.push_back({"H+", 1});
    const std::size_t n = system.components.size();
    std::vector<double>& logFree = made.logFree;
    logFree.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        logFree[i] = uniform(generator, -12, -2);
    }
    system.species.push_back({"OH-", std::vector<int>(n, 0), -14.0, ""});
    system.species.back().coefficients[n - 1] = -1;
    const std::size_t count = 2 + generator() % 7;
    while (system.species.size() < count + 1) {
        std::vector<int> coefficients(n, 0);
        bool any = false;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            coefficients[i] = static_cast<int>(generator() % 4);
            any = any || coefficients[i] != 0;
        }
        if (!any) {
            continue;
        }
        coefficients[n - 1] = static_cast<int>(generator() % 6) - 2;
        double logBeta = uniform(generator, -15, 30);
        double logC = logBeta;
        for (std::size_t i = 0; i < n; ++i) {
            logC += coefficients[i] * logFree[i];
        }
        // Keep every species below 1 mol/L at the chosen point.
        if (logC > 0) {
            logBeta -= logC + uniform(generator, 0, 6);
        }
        system.species.push_back(
            {"S" + std::to_string(system.species.size()), coefficients, logBeta, ""});
    }
    // Totals from the chosen free concentrations, in 50 digits, then rounded to doubles.
    const std::vector<Species> table = speciesTable(system);
    made.totals.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        Real total = 0;
        for (const Species& species : table) {
            Real logC = species.logBeta;
            for (std::size_t j = 0; j < n; ++j) {
                logC += species.coefficients[j] * Real(logFree[j]);
            }
            total += species.coefficients[i] * pow(Real(10), logC);
        }
        made.totals[i] = static_cast<double>(total);
    }
    return made;
}

// Solves the balances in 50 digits from `logFree`, the point the totals were made from
// (the rounding of the totals to doubles moves the solution a little away from it).
// Returns: ln of each free concentration.
std::vector<Real> referenceSolution(const System& system, const std::vector<double>& totals,
                                    const std::vector<double>& logFree) {
    const std::vector<Species> table = speciesTable(system);
    const std::size_t n = system.components.size();
    const std::size_t m = table.size();
    const Real ln10 = log(Real(10));
    std::vector<Real> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = logFree[i] * ln10;
    }
    auto concentrations = [&](const std::vector<Real>& at) {
        std::vector<Real> c(m);
        for (std::size_t s = 0; s < m; ++s) {
            Real lnc = table[s].logBeta * ln10;
            for (std::size_t i = 0; i < n; ++i) {
                lnc += table[s].coefficients[i] * at[i];
            }
            c[s] = exp(lnc);
        }
        return c;
    };
    auto objective = [&](const std::vector<Real>& at, const std::vector<Real>& c) {
        Real value = 0;
        for (const Real& v : c) {
            value += v;
        }
        for (std::size_t i = 0; i < n; ++i) {
            value -= totals[i] * at[i];
        }
        return value;
    };
    for (int iteration = 0; iteration < 200; ++iteration) {
        const std::vector<Real> c = concentrations(x);
        std::vector<Real> f(n);
        Real worst = 0;
        for (std::size_t i = 0; i < n; ++i) {
            Real sum = -Real(totals[i]);
            Real scale = 0;
            for (std::size_t s = 0; s < m; ++s) {
                sum += table[s].coefficients[i] * c[s];
                scale += abs(table[s].coefficients[i] * c[s]);
            }
            f[i] = sum;
            worst = std::max(worst, Real(abs(sum) / scale));
        }
        if (worst < Real(1e-40)) {
            return x;
        }
        // J dx = -f by Gaussian elimination with partial pivoting.
        std::vector<std::vector<Real>> j(n, std::vector<Real>(n + 1));
        for (std::size_t r = 0; r < n; ++r) {
            for (std::size_t q = 0; q < n; ++q) {
                for (std::size_t s = 0; s < m; ++s) {
                    j[r][q] += table[s].coefficients[r] * table[s].coefficients[q] * c[s];
                }
            }
            j[r][n] = -f[r];
        }
        for (std::size_t k = 0; k < n; ++k) {
            std::size_t pivot = k;
            for (std::size_t r = k + 1; r < n; ++r) {
                if (abs(j[r][k]) > abs(j[pivot][k])) {
                    pivot = r;
                }
            }
            std::swap(j[k], j[pivot]);
            for (std::size_t r = k + 1; r < n; ++r) {
                const Real factor = j[r][k] / j[k][k];
                for (std::size_t q = k; q <= n; ++q) {
                    j[r][q] -= factor * j[k][q];
                }
            }
        }
        std::vector<Real> dx(n);
        for (std::size_t k = n; k-- > 0;) {
            Real sum = j[k][n];
            for (std::size_t q = k + 1; q < n; ++q) {
                sum -= j[k][q] * dx[q];
            }
            dx[k] = sum / j[k][k];
        }
        // At most 5 units of ln per step, then halve until the objective falls.
        Real largest = 0;
        for (const Real& d : dx) {
            largest = std::max(largest, Real(abs(d)));
        }
        Real t = largest > 5 ? Real(5) / largest : Real(1);
        // Close in, the objective's fall is lost in its own rounding: take the full step.
        if (t == 1 && worst < Real(1e-12)) {
            for (std::size_t i = 0; i < n; ++i) {
                x[i] += dx[i];
            }
            continue;
        }
        const Real start = objective(x, c);
        for (int halving = 0; halving < 200; ++halving, t /= 2) {
            std::vector<Real> trial = x;
            for (std::size_t i = 0; i < n; ++i) {
                trial[i] += t * dx[i];
            }
            if (objective(trial, concentrations(trial)) <= start) {
                x = trial;
                break;
            }
        }
    }
    ADD_FAILURE() << "the 50-digit reference did not converge";
    return x;
}

class RandomSystems : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomSystems, MatchTheFiftyDigitReference) {
    const RandomSystem made = randomSystem(GetParam());
    const std::vector<Real> reference = referenceSolution(made.system, made.totals, made.logFree);
    Conditions conditions = emptyConditions(made.system.components.size());
    conditions.totals = made.totals;
    const Equilibrium got = solveEquilibrium(made.system, conditions);
    const std::vector<Species> table = speciesTable(made.system);
    const Real ln10 = log(Real(10));
    for (std::size_t s = 0; s < table.size(); ++s) {
        Real lnc = table[s].logBeta * ln10;
        for (std::size_t i = 0; i < reference.size(); ++i) {
            lnc += table[s].coefficients[i] * reference[i];
        }
        const double expected = static_cast<double>(exp(lnc));
        EXPECT_NEAR(got.concentrations[s], expected, 1e-12 * expected)
            << "species " << table[s].name;
        EXPECT_NEAR(got.logConcentrations[s], static_cast<double>(lnc / ln10), 1e-12)
            << "species " << table[s].name;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSystems, ::testing::Range<std::uint32_t>(1, 25));

} // namespace
} // namespace corvane::equilibria
