#pragma once
// One distribution diagram window: the chart with its curves and legend, a toolbar (reset
// view, zoom, pan, save figure) and a status line that reads out the pH under the pointer
// and the fraction of every species there.

#include "distribution_curves.h"
#include "legend_placement.h"

#include <QMainWindow>
#include <QPointF>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

class QAction;
class QChart;
class QLabel;
class QValueAxis;

namespace corvane {

class ChartTools;
class ChartView;

class PlotWindow : public QMainWindow {
    Q_OBJECT

public:
    // `title` is the window's identity in the registry and its title (an empty one shows as
    // "Corvane Graphic"); `pks` are the pKa values the curves come from, for the readout.
    PlotWindow(std::string title, std::vector<double> pks);
    ~PlotWindow() override;

    const std::string& title() const { return title_; }

    // Adds one line per curve over `pHs`, beside the curves already drawn, in the next
    // colours of the palette, and places the legend again.
    void addCurves(std::span<const SpeciesCurve> curves, std::span<const double> pHs);

    QChart& chart() { return *chart_; }
    ChartView& view() { return *view_; }
    LegendAnchor legendAnchor() const { return legendAnchor_; }
    QString readout() const;
    QAction& resetAction();
    QAction& zoomAction();
    QAction& panAction();
    QAction& saveAction();

public slots:
    // Shows the whole diagram again: pH 0 to 14, fractions 0 to 1 with a small margin.
    void resetView();
    // Asks for a file name and saves the figure there; a failure goes to the standard
    // error stream and to a warning box.
    void saveFigure();

signals:
    // The person closed the window.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildChart();
    void buildTools();
    void placeLegend();
    QString readoutText(QPointF value) const;

    std::string title_;
    std::vector<double> pks_;
    std::size_t curveCount_ = 0; // curves drawn so far; the next colour follows on
    LegendAnchor legendAnchor_ = LegendAnchor::UpperRight;

    // Owned through Qt's parent chain.
    QChart* chart_;
    QValueAxis* xAxis_;
    QValueAxis* yAxis_;
    ChartView* view_;
    QLabel* readout_;
    ChartTools* tools_;
};

} // namespace corvane
