// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/equilibria/equilibria_charts.h"

#include "equilibria/equilibrium.h"
#include "model/failure.h"
#include "ui/equilibria/curve_chart.h"

#include <QChart>
#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

using equilibria::Equilibrium;
using equilibria::System;

QString qname(const std::string& name) {
    return QString::fromStdString(name);
}

// Rounds a view out to whole units, so the ticks sit on round values.
CurveView roundedView(double xMin, double xMax, double yMin, double yMax) {
    return {xMin, xMax, std::floor(yMin), std::ceil(yMax)};
}

// The lowest log c a diagram shows: species far below the others are of no interest, and
// the axis would squeeze the rest into a sliver.
constexpr double deepestLogShown = -16;
// Saturation indices beyond these say "far under" or "far over" saturation alike.
constexpr double lowestIndexShown = -12;

// The unit the amounts precipitated read best in, from the largest of them: a solid's
// amount is usually millimoles per litre, and "0.00097 mol/L" reads poorly on an axis.
struct AmountUnit {
    double perMolar; // the unit's numbers per mol/L
    QString name;
};

AmountUnit amountUnit(double largest) {
    if (largest >= 0.1) {
        return {1, QStringLiteral("mol/L")};
    }
    if (largest >= 1e-4) {
        return {1e3, QStringLiteral("mmol/L")};
    }
    return {1e6, QStringLiteral("µmol/L")};
}

// The amounts of `solids` (system order) along `points`, one curve each over `xs`, in the
// unit of the largest; `largest` is 0 when nothing precipitates.
struct AmountCurves {
    std::vector<Curve> curves;
    AmountUnit unit;
    double largest = 0; // in `unit`
};

AmountCurves amountCurves(const System& system, const std::vector<std::size_t>& solids,
                          const std::vector<double>& xs, const std::vector<Equilibrium>& points) {
    double largest = 0;
    for (const Equilibrium& point : points) {
        for (const std::size_t k : solids) {
            if (std::isfinite(point.precipitated[k])) {
                largest = std::max(largest, point.precipitated[k]);
            }
        }
    }
    AmountCurves amounts{{}, amountUnit(largest), 0};
    amounts.largest = largest * amounts.unit.perMolar;
    for (const std::size_t k : solids) {
        Curve curve{QString::fromStdString(solidLabel(system.solids[k].name)), {}};
        curve.points.reserve(static_cast<qsizetype>(points.size()));
        for (std::size_t p = 0; p < points.size(); ++p) {
            curve.points.append(QPointF(xs[p], points[p].precipitated[k] * amounts.unit.perMolar));
        }
        amounts.curves.push_back(std::move(curve));
    }
    return amounts;
}

void emptyTable(char) {
    throw Failure(FailureKind::Value, "nothing has been calculated yet");
}

} // namespace

EquilibriaCharts::EquilibriaCharts(QWidget* parent) : QTabWidget(parent) {
    distribution_ = new CurveChart(QStringLiteral("corvane-distribution.png"), this);
    logConcentration_ = new CurveChart(QStringLiteral("corvane-log-c.png"), this);
    saturation_ = new CurveChart(QStringLiteral("corvane-saturation.png"), this);
    precipitated_ = new CurveChart(QStringLiteral("corvane-precipitated.png"), this);
    titration_ = new CurveChart(QStringLiteral("corvane-complex-titration.png"), this);
    addTab(distribution_, QStringLiteral("Distribution"));
    addTab(logConcentration_, QStringLiteral("log c"));
    addTab(saturation_, QStringLiteral("Saturation"));
    addTab(precipitated_, QStringLiteral("Precipitated"));
    addTab(titration_, QStringLiteral("Titration"));
    // One set of window-wide shortcuts: the first chart's.
    for (CurveChart* chart : {logConcentration_, saturation_, precipitated_, titration_}) {
        chart->tools().resetAction().setShortcut({});
        chart->tools().saveAction().setShortcut({});
    }
    const auto table = [this](auto make) {
        return [this, make](char separator) -> std::string {
            if (!shown_) {
                emptyTable(separator);
            }
            return make(*shown_, separator);
        };
    };
    distribution_->addDataTools(table([this](const EquilibriaResults& results, char separator) {
                                    return distributionCsv(results, component_, separator);
                                }),
                                QStringLiteral("corvane-distribution.csv"));
    logConcentration_->addDataTools(table([](const EquilibriaResults& results, char separator) {
                                        return logConcentrationCsv(results, separator);
                                    }),
                                    QStringLiteral("corvane-log-c.csv"));
    saturation_->addDataTools(table([](const EquilibriaResults& results, char separator) {
                                  return saturationCsv(results, separator);
                              }),
                              QStringLiteral("corvane-saturation.csv"));
    precipitated_->addDataTools(table([](const EquilibriaResults& results, char separator) {
                                    return precipitatedCsv(results, separator);
                                }),
                                QStringLiteral("corvane-precipitated.csv"));
    titration_->addDataTools(table([](const EquilibriaResults& results, char separator) {
                                 return titrationCsv(results, separator);
                             }),
                             QStringLiteral("corvane-complex-titration.csv"));
    for (CurveChart* chart : allCharts()) {
        chart->clearCurves(QStringLiteral("Pick a system or type one, then Calculate"));
    }
}

void EquilibriaCharts::showResults(const EquilibriaResults& results, std::size_t component) {
    const System& system = results.request.model.system;
    const std::vector<equilibria::Species> table = equilibria::speciesTable(system);
    const std::vector<double>& values = results.grid.values;
    const std::vector<Equilibrium>& points = results.grid.points;
    const QString variable = qname(equilibria::variableName(system, results.grid.component));
    const double xMin = values.empty() ? 0 : std::min(values.front(), values.back());
    const double xMax = values.empty() ? 1 : std::max(values.front(), values.back());
    const QString titleEnd = QStringLiteral(": %1").arg(qname(system.title));

    // Distribution of the chosen component over its species and, where it precipitates,
    // its solids: % of its whole total then, so that what is dissolved and what lies in
    // the solids add to 100.
    std::vector<Curve> shares;
    const std::vector<std::size_t> holding = speciesHolding(system, component);
    const std::vector<std::size_t> solidsHolding = solidsHoldingPresent(results, component);
    for (const std::size_t s : holding) {
        shares.push_back({qname(table[s].name), {}});
    }
    for (const std::size_t k : solidsHolding) {
        shares.push_back({qname(solidLabel(system.solids[k].name)), {}});
    }
    for (std::size_t p = 0; p < points.size(); ++p) {
        const ComponentShares distribution = componentShares(system, points[p], component);
        for (std::size_t k = 0; k < holding.size(); ++k) {
            shares[k].points.append(QPointF(values[p], distribution.species[holding[k]]));
        }
        for (std::size_t k = 0; k < solidsHolding.size(); ++k) {
            shares[holding.size() + k].points.append(
                QPointF(values[p], distribution.solids[solidsHolding[k]]));
        }
    }
    const QString componentName = qname(system.components[component].name);
    distribution_->showCurves(QStringLiteral("Distribution of %1").arg(componentName) + titleEnd,
                              variable,
                              solidsHolding.empty() ? QStringLiteral("% of the dissolved total")
                                                    : QStringLiteral("% of total ") + componentName,
                              shares, {xMin, xMax, 0, 100});

    // log c of every species.
    std::vector<Curve> logs;
    double top = -std::numeric_limits<double>::infinity();
    for (const equilibria::Species& species : table) {
        logs.push_back({qname(species.name), {}});
    }
    for (std::size_t p = 0; p < points.size(); ++p) {
        for (std::size_t s = 0; s < table.size(); ++s) {
            const double log = points[p].logConcentrations[s];
            logs[s].points.append(QPointF(values[p], log));
            if (std::isfinite(log)) {
                top = std::max(top, log);
            }
        }
    }
    top = std::isfinite(top) ? top + 0.5 : 0.0;
    logConcentration_->showCurves(
        QStringLiteral("Species") + titleEnd, variable, QStringLiteral("log₁₀ c (mol/L)"), logs,
        roundedView(xMin, xMax, std::max(deepestLogShown, top - 16), top));

    // Saturation indices.
    if (system.solids.empty()) {
        saturation_->clearCurves(QStringLiteral("The system has no solids"));
    } else {
        std::vector<Curve> indices;
        double high = 1;
        double low = -1;
        for (const equilibria::Solid& solid : system.solids) {
            indices.push_back({qname(solidLabel(solid.name)), {}});
        }
        for (std::size_t p = 0; p < points.size(); ++p) {
            for (std::size_t k = 0; k < system.solids.size(); ++k) {
                const double index = points[p].saturationIndices[k];
                indices[k].points.append(QPointF(values[p], index));
                if (std::isfinite(index)) {
                    high = std::max(high, index + 0.5);
                    low = std::min(low, index - 0.5);
                }
            }
        }
        saturation_->showCurves(QStringLiteral("Saturation indices (0: the solid is present)") +
                                    titleEnd,
                                variable, QStringLiteral("SI = log(IAP/Ks)"), indices,
                                roundedView(xMin, xMax, std::max(lowestIndexShown, low), high));
    }

    // Amounts precipitated, per litre of the solution they formed in.
    if (system.solids.empty()) {
        precipitated_->clearCurves(QStringLiteral("The system has no solids"));
    } else {
        std::vector<std::size_t> every(system.solids.size());
        for (std::size_t k = 0; k < every.size(); ++k) {
            every[k] = k;
        }
        const AmountCurves amounts = amountCurves(system, every, values, points);
        const QString title = amounts.largest > 0
                                  ? QStringLiteral("Amount precipitated")
                                  : QStringLiteral("Nothing precipitates over the scan");
        precipitated_->showCurves(
            title + titleEnd, variable, QStringLiteral("precipitated (%1)").arg(amounts.unit.name),
            amounts.curves, {xMin, xMax, 0, amounts.largest > 0 ? amounts.largest * 1.05 : 1.0});
    }

    // Titration: pH when it moves, the chosen component's p-value, and the solids that form.
    if (!results.titration) {
        titration_->clearCurves(QStringLiteral("No titration: give a vessel volume and the "
                                               "titrant's totals"));
    } else {
        const equilibria::TitrationCurve& curve = *results.titration;
        const auto hydrogen = equilibria::hydrogenComponent(system);
        const bool phFixed = hydrogen && results.request.model.conditions.fixedLogFree[*hydrogen];
        std::vector<Curve> curves;
        std::vector<std::size_t> shown;
        if (hydrogen && !phFixed) {
            curves.push_back({QStringLiteral("pH"), {}});
            shown.push_back(*hydrogen);
        }
        if (!hydrogen || component != *hydrogen) {
            curves.push_back({qname(equilibria::variableName(system, component)), {}});
            shown.push_back(component);
        }
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (std::size_t p = 0; p < curve.points.size(); ++p) {
            for (std::size_t k = 0; k < shown.size(); ++k) {
                const double value = hydrogen && shown[k] == *hydrogen
                                         ? equilibria::pHOf(system, curve.points[p])
                                         : -curve.points[p].logFree[shown[k]];
                curves[k].points.append(QPointF(curve.volumes[p], value));
                if (std::isfinite(value)) {
                    low = std::min(low, value);
                    high = std::max(high, value);
                }
            }
        }
        if (!std::isfinite(low)) {
            low = 0;
            high = 14;
        }
        const double end = curve.volumes.empty() ? 1 : curve.volumes.back();
        // The solids that form along the curve, dashed against their own axis on the right.
        std::vector<std::size_t> forming;
        for (std::size_t k = 0; k < system.solids.size(); ++k) {
            for (const Equilibrium& point : curve.points) {
                if (point.precipitated[k] > 0) {
                    forming.push_back(k);
                    break;
                }
            }
        }
        std::optional<RightAxis> right;
        if (!forming.empty()) {
            AmountCurves amounts = amountCurves(system, forming, curve.volumes, curve.points);
            for (Curve& solid : amounts.curves) {
                solid.name += QStringLiteral(", right axis");
                solid.onRightAxis = true;
                curves.push_back(std::move(solid));
            }
            right = RightAxis{QStringLiteral("precipitated (%1)").arg(amounts.unit.name), 0,
                              amounts.largest * 1.05};
        }
        // The left axis names what it carries: "pH, pZn2+" reads where a bare "p" did not.
        QStringList pNames;
        for (const std::size_t k : shown) {
            pNames.append(qname(equilibria::variableName(system, k)));
        }
        titration_->showCurves(QStringLiteral("Titration") + titleEnd, QStringLiteral("V (mL)"),
                               pNames.join(QStringLiteral(", ")), curves,
                               roundedView(0, end, low - 0.5, high + 0.5), right);
    }
    shown_ = results;
    component_ = component;
}

void EquilibriaCharts::markOutOfDate() {
    for (CurveChart* chart : allCharts()) {
        QString title = chart->chart().title();
        if (!title.startsWith(QStringLiteral("Out of date"))) {
            chart->chart().setTitle(QStringLiteral("Out of date — ") + title);
        }
    }
}

} // namespace corvane
