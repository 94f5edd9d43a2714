// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/davies.h"
#include "model/solution.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace corvane {
namespace {

// log10 gamma = -0.509 z^2 (sqrt(I) / (1 + sqrt(I)) - 0.3 I), worked by hand:
//   I = 0.1:  0.316228 / 1.316228 = 0.240253, less 0.03: 0.210253, x 0.509 = 0.107019
//   I = 0.5:  0.707107 / 1.707107 = 0.414214, less 0.15: 0.264214, x 0.509 = 0.134485
//   I = 0.01: 0.1 / 1.1 = 0.090909, less 0.003: 0.087909, x 0.509 = 0.044746
TEST(DaviesLogGamma, MatchesHandValues) {
    struct Case {
        int charge;
        double ionicStrength, expected;
    };
    for (const Case& c :
         {Case{1, 0.0, 0.0}, Case{1, 0.1, -0.1070188}, Case{-1, 0.1, -0.1070188},
          Case{2, 0.1, -4 * 0.1070188}, Case{1, 0.5, -0.1344847}, Case{3, 0.5, -9 * 0.1344847},
          Case{1, 0.01, -0.0447457}, Case{0, 0.3, 0.0}}) {
        EXPECT_NEAR(daviesLogGamma(c.charge, c.ionicStrength), c.expected, 1e-7)
            << "z " << c.charge << " I " << c.ionicStrength;
    }
}

Solution daviesSolution(std::vector<AcidComponent> acids, double base, double strongAcid) {
    Solution s;
    s.acids = std::move(acids);
    s.strongBase = base;
    s.strongAcid = strongAcid;
    s.activity = ActivityModel::Davies;
    return s;
}

// A salt's counter-ions ride with its acid and count as the monovalent ions they are, by
// hand from the formula (the few ions the acid's other species and water add lie within the
// tolerance): 0.1 M NH4Cl is 0.1 of NH4+ and Cl-, I = 0.1; 0.1 M Na2HPO4 is 0.2 of Na+ and 0.1
// of HPO4 2- (z^2 = 4), I = 0.3; 0.01 M borax is 0.04 of boric acid with half a Na+ each and
// about half of it borate, I = (0.02 + 0.02) / 2 = 0.02.
TEST(IonicStrength, CountsTheCounterIonsOfSalts) {
    struct Case {
        AcidComponent acid;
        ActivityModel activity;
        double expected, tolerance;
    };
    for (const Case& c : {Case{{{9.25}, 1, 0.1, -1}, ActivityModel::Ideal, 0.1, 1e-6},
                          Case{{{9.25}, 1, 0.1, -1}, ActivityModel::Davies, 0.1, 1e-5},
                          Case{{{2.15, 7.20, 12.35}, 0, 0.1, 2}, ActivityModel::Ideal, 0.3, 2e-3},
                          Case{{{9.24}, 0, 0.04, 0.5}, ActivityModel::Ideal, 0.02, 1e-4}}) {
        Solution s = daviesSolution({c.acid}, 0, 0);
        s.activity = c.activity;
        EXPECT_NEAR(equilibrate(s).ionicStrength, c.expected, c.tolerance)
            << "spectators " << c.acid.spectators;
    }
}

double gammaOf(int charge, double ionicStrength) {
    const double root = std::sqrt(ionicStrength);
    return std::pow(10.0, -0.509 * charge * charge * (root / (1 + root) - 0.3 * ionicStrength));
}

// 0.1 M NaCl: [H+] = [OH-] by the balance and gamma1^2 [H+][OH-] = Kw, so a(H+) = 10^-7
// still, while [H+] = 10^-7 / gamma1 at I = 0.1 + [H+] (H+ and OH- add a half each).
TEST(Davies, SaltWaterKeepsPhSevenWithMoreHydrogenIons) {
    const Equilibrium eq = equilibrate(daviesSolution({}, 0.1, 0.1));
    EXPECT_NEAR(eq.pH, 7.0, 1e-12);
    double strength = 0.1;
    for (int i = 0; i < 3; ++i) { // 1e-7 / gamma1 moves I by 1e-7: two rounds settle it
        strength = 0.1 + 1e-7 / gammaOf(1, strength);
    }
    EXPECT_NEAR(eq.ionicStrength, strength, 1e-15);
    EXPECT_NEAR(eq.hydrogen, 1e-7 / gammaOf(1, strength), 1e-18);
    EXPECT_NEAR(eq.hydroxide, eq.hydrogen, 1e-20);

    Solution ideal = daviesSolution({}, 0.1, 0.1);
    ideal.activity = ActivityModel::Ideal;
    EXPECT_NEAR(equilibrate(ideal).ionicStrength, 0.1 + 1e-7, 1e-16);
}

// 0.2 M acetic acid with 0.1 M NaOH: [A-] = 0.1 + h, [HA] = 0.1 - h, and
//   pH = pKa + log gamma1 + log([A-] / [HA]).
// I = (Na+ + A- + H+) / 2 = 0.1 + h = 0.1000284 gives log gamma1 = -0.1070188 - 0.31184
// x 2.84e-5 = -0.1070277 (0.31184 = dlog gamma / dI at 0.1); h = 10^-4.6532 / gamma1
// = 2.8437e-5 and log((0.1 + h) / (0.1 - h)) = 2.4700e-4: pH = 4.76 - 0.1070277 + 0.000247.
TEST(Davies, AcetateBufferSitsBelowItsThermodynamicPka) {
    const Equilibrium eq = equilibrate(daviesSolution({{{4.76}, 0, 0.2}}, 0.1, 0));
    EXPECT_NEAR(eq.pH, 4.653219, 2e-6);
    EXPECT_NEAR(eq.ionicStrength, 0.1000284, 2e-7);
}

// Every defining equation, checked on the returned concentrations with coefficients worked
// out here from the returned ionic strength.
TEST(Davies, ReturnedConcentrationsSatisfyEveryEquation) {
    const Solution s = daviesSolution(
        {{{2.15, 7.20, 12.35}, 0, 0.05}, {{2.34, 9.60}, 1, 0.02}, {{4.76}, 0, 0.03}}, 0.08, 0.01);
    const Equilibrium eq = equilibrate(s);
    const double I = eq.ionicStrength;
    const double g1 = gammaOf(1, I);

    EXPECT_NEAR(g1 * eq.hydrogen, std::pow(10.0, -eq.pH), 1e-12 * eq.hydrogen);
    EXPECT_NEAR(std::log10(g1 * eq.hydrogen * g1 * eq.hydroxide), -14.0, 1e-12);

    double strength = eq.hydrogen + eq.hydroxide + s.strongBase + s.strongAcid;
    double charge = eq.hydrogen - eq.hydroxide + s.strongBase - s.strongAcid;
    double scale = eq.hydrogen + eq.hydroxide + s.strongBase + s.strongAcid;
    ASSERT_EQ(eq.components.size(), s.acids.size());
    for (std::size_t i = 0; i < s.acids.size(); ++i) {
        const AcidComponent& a = s.acids[i];
        const std::vector<double>& c = eq.components[i].concentrations;
        const std::size_t n = a.pks.size();
        for (std::size_t k = 0; k <= n; ++k) {
            const int z = a.charge - static_cast<int>(n) + static_cast<int>(k);
            strength += z * z * c[k];
            charge += z * c[k];
            scale += std::abs(z) * c[k];
            if (k > 0) {
                // Ka of the step that takes the k-th proton off: a(H+) a(H(k-1)) / a(H(k)).
                const double ka =
                    std::pow(10.0, -eq.pH) * gammaOf(z - 1, I) * c[k - 1] / (gammaOf(z, I) * c[k]);
                EXPECT_NEAR(std::log10(ka), -a.pks[n - k], 1e-10) << "acid " << i + 1;
            }
        }
    }
    EXPECT_NEAR(strength / 2, I, 1e-12 * I);
    EXPECT_NEAR(charge, 0.0, 1e-13 * scale);
}

} // namespace
} // namespace corvane
