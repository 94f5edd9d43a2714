// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The titration curve: pH against titrant volume, the equivalence points marked on it, and on
// request dpH/dV against a second axis at the right. Its toolbar and pointer readout are the
// shared chart tools.

#include "chart_panel.h"
#include "titration_results.h"

class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace corvane {

class PhCurveChart : public ChartPanel {
public:
    explicit PhCurveChart(QWidget* parent);

    // Replaces what the chart shows by the curve of `results` and shows it whole.
    void showCurve(const TitrationResults& results);
    // Shows or hides dpH/dV and its axis.
    void setSlopeVisible(bool visible);
    // Volume 0 to the final volume, pH 0 to 14, dpH/dV 0 to a little above its largest value.
    void resetView();

    QLineSeries& phSeries() { return *ph_; }
    QScatterSeries& equivalenceSeries() { return *equivalence_; }
    QLineSeries& slopeSeries() { return *slope_; }
    QValueAxis& slopeAxis() { return *slopeAxis_; }

private:
    double finalVolume_ = 1;
    double smallestSlope_ = 0;
    double largestSlope_ = 1;
    // Owned through Qt's parent chain.
    QValueAxis* volumeAxis_;
    QValueAxis* phAxis_;
    QValueAxis* slopeAxis_;
    QLineSeries* ph_;
    QScatterSeries* equivalence_;
    QLineSeries* slope_;
};

} // namespace corvane
