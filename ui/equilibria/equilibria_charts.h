// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The charts of the complex-equilibria window, one tab each: the chosen component's
// distribution over its species and the solids it precipitates in (%), every species' log c,
// the solids' saturation indices and the amounts precipitated, all against the scan's
// variable; and the titration curve (pH and the chosen component's p-value against mL, with
// the amount of each solid that forms on a right-hand axis). Each exports and copies the
// numbers it plots.

#include "form/equilibria_results.h"

#include <QTabWidget>
#include <cstddef>
#include <optional>
#include <vector>

namespace corvane {

class CurveChart;

class EquilibriaCharts : public QTabWidget {
public:
    explicit EquilibriaCharts(QWidget* parent);

    CurveChart& distributionChart() const { return *distribution_; }
    CurveChart& logConcentrationChart() const { return *logConcentration_; }
    CurveChart& saturationChart() const { return *saturation_; }
    CurveChart& precipitatedChart() const { return *precipitated_; }
    CurveChart& titrationChart() const { return *titration_; }

    // Draws `results`; the distribution and the titration's p-value are those of
    // `component` (an index into the system's components).
    void showResults(const EquilibriaResults& results, std::size_t component);
    // Marks every chart's title as out of date.
    void markOutOfDate();

private:
    std::vector<CurveChart*> allCharts() const {
        return {distribution_, logConcentration_, saturation_, precipitated_, titration_};
    }

    CurveChart* distribution_;
    CurveChart* logConcentration_;
    CurveChart* saturation_;
    CurveChart* precipitated_;
    CurveChart* titration_;
    // What the charts show, for their data tools.
    std::optional<EquilibriaResults> shown_;
    std::size_t component_ = 0;
};

} // namespace corvane
