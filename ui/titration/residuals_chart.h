// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fit's residuals (measured - model pH) against titrant volume, under the curve they belong
// to, with the shared chart tools. The residual axis is symmetric about 0, so the eye reads
// a bias at once. Its tools keep no shortcuts: the curve's chart holds them.

#include "analysis/titration_fit.h"
#include "desktop/chart_panel.h"

class QScatterSeries;
class QValueAxis;

namespace corvane {

class ResidualsChart : public ChartPanel {
public:
    explicit ResidualsChart(QWidget* parent);

    // Replaces the points by the residuals of `result` and shows them whole.
    void showResiduals(const analysis::FitResult& result);
    // Takes every point away.
    void clear();
    // Says in the title that the residuals are of a fit whose inputs have changed.
    void markOutOfDate(bool outOfDate);
    // Volume 0 to the last point, residuals from minus to plus a little beyond the largest.
    void resetView();

    QScatterSeries& series() { return *series_; }

private:
    double lastVolume_ = 1;
    double reach_ = 1;
    // Owned through Qt's parent chain.
    QValueAxis* volumeAxis_;
    QValueAxis* residualAxis_;
    QScatterSeries* series_;
};

} // namespace corvane
