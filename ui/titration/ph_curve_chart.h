// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The titration curve: pH against titrant volume, the equivalence points marked on it in two
// kinds the legend names ("Stoichiometric": red circles where the titrant equals what the
// sample holds; "Inflection": orange triangles where the exact curve is steepest in a jump),
// and on request the exact dpH/dV against a second axis at the right. Its toolbar and pointer
// readout are the shared chart tools, with Export data / Copy data of the curve (V, pH, dpH/dV).
//
// The whole view follows the data: volumes from 0 to the last one computed, however small,
// pH 0 to 14. The dpH/dV axis starts at 0 and has as many round intervals as the pH axis, so
// its grid lines fall on the pH axis's; its top is at least 10 pH units per final volume
// (a curve that is nowhere steeper than that stays low on the chart instead of filling it
// like a second pH curve) and holds the steepest point. Measured points are dark grey dots,
// apart from both markers' colours. With a strong acid as titrant the
// slope is negative and the axis runs from minus that top to 0.

#include "analysis/fitted_curve.h"
#include "desktop/chart_panel.h"
#include "form/titration_results.h"

#include <string>
#include <vector>

class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace corvane {

class PhCurveChart : public ChartPanel {
public:
    explicit PhCurveChart(QWidget* parent);

    // Replaces what the chart shows by the curve of `results` and shows it whole.
    void showCurve(const TitrationResults& results);
    // Measured points as markers over the curve; an empty list removes them.
    void showMeasured(const QList<QPointF>& points);
    // A fitted model's curve and its equivalence points in place of the simulated ones, until
    // showCurve runs again: the markers belong to the curve that is drawn.
    void showFitted(const analysis::FittedCurve& fitted);
    // Takes the fitted curve and its markers away when there is no simulated one to put back.
    void dropFitted();
    bool showsFitted() const { return showsFitted_; }

    // Shows or hides dpH/dV and its axis.
    void setSlopeVisible(bool visible);
    // Volume 0 to the final volume, pH 0 to 14, dpH/dV as above.
    void resetView();
    // The curve as a table: "V (mL)", "pH", "dpH/dV" and one row per volume, shortest texts.
    std::string dataTable(char separator) const;

    QLineSeries& phSeries() { return *ph_; }
    // The stoichiometric points.
    QScatterSeries& equivalenceSeries() { return *equivalence_; }
    QScatterSeries& inflectionSeries() { return *inflection_; }
    QScatterSeries& measuredSeries() { return *measured_; }
    QLineSeries& slopeSeries() { return *slope_; }
    QValueAxis& slopeAxis() { return *slopeAxis_; }
    QValueAxis& volumeAxis() { return *volumeAxis_; }
    QValueAxis& phAxis() { return *phAxis_; }

private:
    double finalVolume_ = 1;
    double smallestSlope_ = 0;
    double largestSlope_ = 1;
    std::vector<TitrationPoint> curve_;
    bool showsFitted_ = false;
    // Owned through Qt's parent chain.
    QValueAxis* volumeAxis_;
    QValueAxis* phAxis_;
    QValueAxis* slopeAxis_;
    QLineSeries* ph_;
    QScatterSeries* equivalence_;
    QScatterSeries* inflection_;
    QLineSeries* slope_;
    QScatterSeries* measured_;
};

} // namespace corvane
