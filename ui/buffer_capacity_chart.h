#pragma once
// The sample's buffer capacity beta against pH, with the shared chart tools.

#include "titration_results.h"

#include <QWidget>

class QChart;
class QLabel;
class QLineSeries;
class QValueAxis;

namespace corvane {

class ChartTools;
class ChartView;

class BufferCapacityChart : public QWidget {
public:
    explicit BufferCapacityChart(QWidget* parent);

    // Replaces the curve by the buffer capacity of `results` and shows it whole.
    void showCurve(const TitrationResults& results);
    // pH 0 to 14, beta 0 to a little above its largest value between pH 2 and 12 (water's
    // own capacity outside that range runs off the top).
    void resetView();

    QChart& chart() { return *chart_; }
    ChartView& view() { return *view_; }
    ChartTools& tools() { return *tools_; }
    QLineSeries& betaSeries() { return *beta_; }
    QValueAxis& betaAxis() { return *betaAxis_; }
    QString readout() const;

private:
    double largestBeta_ = 1;
    // Owned through Qt's parent chain.
    QChart* chart_;
    QValueAxis* phAxis_;
    QValueAxis* betaAxis_;
    QLineSeries* beta_;
    ChartView* view_;
    ChartTools* tools_;
    QLabel* readout_;
};

} // namespace corvane
