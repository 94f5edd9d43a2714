// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/titration_results.h"

#include "model/charge_balance.h"
#include "model/charged_formula.h"
#include "model/curve_warnings.h"
#include "model/number_text.h"
#include "model/ph_grid.h"

#include <algorithm>
#include <cmath>

namespace corvane {

TitrationResults computeTitration(const TitrationRequest& request) {
    const TitrationSetup& setup = request.setup;
    checkTitration(setup);

    TitrationResults results;
    results.request = request;
    results.sample = equilibrate(setup.sample);

    const std::vector<double> volumes = volumeGrid(request.finalVolume, request.points);
    const std::vector<TitrationPoint> curve = titrationCurve(setup, volumes);
    results.curve.reserve(curve.size());
    if (setup.sample.activity == ActivityModel::Ideal) {
        // Ideal fractions depend on the pH alone: taken at the curve's own pH, with no second
        // solve of the balance at every volume.
        ChargeBalance balance(setup.sample);
        for (const TitrationPoint& point : curve) {
            CurveRow row{point, {}};
            row.fractions.reserve(setup.sample.acids.size());
            for (std::size_t i = 0; i < setup.sample.acids.size(); ++i) {
                const std::span<const double> fractions = balance.fractions(i, point.pH);
                row.fractions.emplace_back(fractions.begin(), fractions.end());
            }
            results.curve.push_back(std::move(row));
        }
    } else {
        for (const TitrationPoint& point : curve) {
            // The species in the flask, with the activities of the run: the fractions of the
            // ideal model at the curve's pH would be wrong under Davies. A titrant's acids
            // follow the sample's in the flask, absent before the first drop; the table lists
            // the sample's.
            // Started from the point's own pH and ionic strength, the passes settle at once.
            Equilibrium flask = equilibrateNear(mixtureAt(setup, point.volume), point.pH,
                                                point.ionicStrength, AbsentAcids::Allowed);
            CurveRow row{point, {}};
            row.fractions.reserve(setup.sample.acids.size());
            for (std::size_t i = 0; i < setup.sample.acids.size(); ++i) {
                row.fractions.push_back(std::move(flask.components[i].fractions));
            }
            results.curve.push_back(std::move(row));
        }
    }
    if (auto warning = curveDaviesWarning(curve)) {
        results.warnings.push_back(std::move(*warning));
    }
    results.equivalences = equivalencePoints(setup, curve);
    results.buffer = bufferCurve(setup.sample, phAxisPoints());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < request.sample.components.size(); ++i) {
        names.push_back(componentName(request.sample, i));
    }
    results.diagram = sampleDiagram(setup.sample, names);
    return results;
}

std::string componentSpeciesName(const Sample& sample, std::size_t component, std::size_t protons) {
    const AcidComponent& acid = sample.components.at(component).acid;
    return componentName(sample, component) + " " +
           speciesName(protons, acid.speciesCharge(protons));
}

std::string curveCsv(const TitrationResults& results) {
    const Sample& sample = results.request.sample;
    std::string csv = "V (mL),pH,dpH/dV";
    for (std::size_t i = 0; i < sample.components.size(); ++i) {
        for (std::size_t k = 0; k <= sample.components[i].acid.protonCount(); ++k) {
            csv += ',' + componentSpeciesName(sample, i, k);
        }
    }
    csv += '\n';
    for (const CurveRow& row : results.curve) {
        appendShortestText(csv, row.point.volume);
        csv += ',';
        appendShortestText(csv, row.point.pH);
        csv += ',';
        appendShortestText(csv, row.point.slope);
        for (const std::vector<double>& component : row.fractions) {
            for (double fraction : component) {
                csv += ',';
                appendShortestText(csv, fraction);
            }
        }
        csv += '\n';
    }
    return csv;
}

} // namespace corvane
