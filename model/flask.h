// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The flask of a titration as a function of the titrant volume V. Every concentration c of
// the flask mixes the sample's value s and the titrant's value t:
//
//   c(V) = (s V0 + t V) / (V0 + V),
//
// so every derivative of the composition has one form for every concentration:
//
//   dc/dV = (t - c) / (V0 + V),   d2c/dV2 = -2 (dc/dV) / (V0 + V),
//   dc/dV0 = (s - c) / (V0 + V),  dc/ds = V0 / (V0 + V),   dc/dt = V / (V0 + V).
//
// The titrant is a list of concentrations like the sample's: a strong base or acid, or a
// solution whose acids follow the sample's in the flask (0 in the sample's list, as the
// sample's are 0 in the titrant's).

#include "model/titration.h"

#include <vector>

namespace corvane {

// Every concentration of a solution, mol/L, in the order of the flask's acids.
struct Concentrations {
    std::vector<double> acids;
    double strongBase = 0;
    double strongAcid = 0;
};

Concentrations sampleConcentrations(const TitrationSetup& setup);
Concentrations titrantConcentrations(const TitrationSetup& setup);

// Fails with Range where V0 + V overflows, or where the flask after `volume` mL (`flask`)
// holds a sample acid diluted below the smallest double: the titration cannot be computed
// there. A titrant solution's acids are 0 mol/L before the first drop, so only the sample's
// are checked.
void checkMixable(const TitrationSetup& setup, double volume);
void checkDiluted(const TitrationSetup& setup, const Solution& flask, double volume);

// The flask's components: the sample's acids, then a titrant solution's at 0 mol/L.
Solution flaskComponents(const TitrationSetup& setup);
// The flask after `volume` mL: the sample's acids, then the titrant's (at 0 mol/L when
// `volume` is 0); the setup and the volume must have passed their checks.
Solution flaskAt(const TitrationSetup& setup, double volume);
// The same into `flask`, a solution with flaskComponents' acids: only concentrations change.
void mixFlask(const TitrationSetup& setup, double volume, Solution& flask);

struct FlaskRates {
    double totalVolume = 0;        // V0 + V, mL
    Concentrations byVolume;       // dc/dV, mol/L per mL
    Concentrations bySampleVolume; // dc/dV0, mol/L per mL
    double sampleShare = 0;        // dc/ds, the same for every concentration
    double titrantShare = 0;       // dc/dt, the same for every concentration
};

// How the flask's concentrations move at `volume`; inputs as for flaskAt.
FlaskRates flaskRatesAt(const TitrationSetup& setup, double volume);

// The same along one titration, with the sample's and the titrant's lists read once: a
// curve asks at every volume. `flask` is the flask at `volume` (mixInto).
class FlaskMixer {
public:
    explicit FlaskMixer(const TitrationSetup& setup);

    void mixInto(double volume, Solution& flask) const;
    // dc/dV alone into `rates` (reusing its storage).
    void byVolume(double volume, const Solution& flask, Concentrations& rates) const;
    FlaskRates rates(double volume, const Solution& flask) const;

private:
    Concentrations sample_;
    Concentrations titrant_;
    double sampleVolume_;
};

} // namespace corvane
