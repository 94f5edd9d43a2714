// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sample's buffer capacity beta against pH, with the shared chart tools and Export data /
// Copy data of the curve (pH, beta).

#include "desktop/chart_panel.h"
#include "form/titration_results.h"

class QLineSeries;
class QValueAxis;

namespace corvane {

class BufferCapacityChart : public ChartPanel {
public:
    explicit BufferCapacityChart(QWidget* parent);

    // Replaces the curve by the buffer capacity of `results` and shows it whole.
    void showCurve(const TitrationResults& results);
    // pH 0 to 14, beta 0 to a little above its largest value between pH 2 and 12 (water's
    // own capacity outside that range runs off the top).
    void resetView();
    // The curve as a table: "pH", "beta (mol/L per pH)" and one row per pH, shortest texts.
    std::string dataTable(char separator) const;

    QLineSeries& betaSeries() { return *beta_; }
    QValueAxis& betaAxis() { return *betaAxis_; }

private:
    double largestBeta_ = 1;
    std::vector<BufferPoint> curve_;
    // Owned through Qt's parent chain.
    QValueAxis* phAxis_;
    QValueAxis* betaAxis_;
    QLineSeries* beta_;
};

} // namespace corvane
