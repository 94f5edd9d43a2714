// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One chart of the complex-equilibria window: named curves over a value axis, the shared
// chart tools above it and the pointer readout below it. The window's four charts
// (distribution, log c, saturation indices, titration) are each one, filled with what
// they plot.

#include "desktop/chart_panel.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <vector>

class QValueAxis;
class QLineSeries;

namespace corvane {

struct Curve {
    QString name;
    QList<QPointF> points; // points that are not finite are left out when shown
};

// The ranges a chart opens with, and returns to on "Reset view".
struct CurveView {
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;
};

class CurveChart : public ChartPanel {
public:
    CurveChart(const QString& figureName, QWidget* parent);

    // Replaces the curves, titles and view.
    void showCurves(const QString& title, const QString& xTitle, const QString& yTitle,
                    const std::vector<Curve>& curves, const CurveView& view);
    // Removes every curve and shows `title` alone (what is missing, or why).
    void clearCurves(const QString& title);

    QStringList curveNames() const;
    // The points of the curve called `name`; empty when there is none.
    QList<QPointF> curvePoints(const QString& name) const;
    void resetView();

private:
    QValueAxis* xAxis_;
    QValueAxis* yAxis_;
    std::vector<QLineSeries*> series_; // owned by the chart
    CurveView view_;
};

} // namespace corvane
