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
#include <optional>
#include <vector>

class QValueAxis;
class QLineSeries;

namespace corvane {

struct Curve {
    QString name;
    QList<QPointF> points;    // points that are not finite are left out when shown
    bool onRightAxis = false; // drawn dashed against the right-hand axis (see RightAxis)
};

// The ranges a chart opens with, and returns to on "Reset view".
struct CurveView {
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;
};

// A second value axis on the right, for curves of another quantity over the same x (the
// amount precipitated beside a titration's p-values). It zooms and pans with the chart.
struct RightAxis {
    QString title;
    double min = 0;
    double max = 1;
};

class CurveChart : public ChartPanel {
public:
    CurveChart(const QString& figureName, QWidget* parent);

    // Replaces the curves, titles and view. The right axis shows only with `right`, and
    // curves onRightAxis are drawn only then. The readout names the right axis's value too.
    void showCurves(const QString& title, const QString& xTitle, const QString& yTitle,
                    const std::vector<Curve>& curves, const CurveView& view,
                    const std::optional<RightAxis>& right = std::nullopt);
    // Removes every curve and shows `title` alone (what is missing, or why).
    void clearCurves(const QString& title);

    QStringList curveNames() const;
    // The points of the curve called `name`; empty when there is none.
    QList<QPointF> curvePoints(const QString& name) const;
    void resetView();
    // Returns: the right axis's title, empty when it is hidden.
    QString rightAxisTitle() const;
    // Whether the curve called `name` is drawn against the right axis.
    bool isOnRightAxis(const QString& name) const;

private:
    QString readoutText(QPointF value) const;

    QValueAxis* xAxis_;
    QValueAxis* yAxis_;
    QValueAxis* rightAxis_;
    std::optional<RightAxis> right_;
    std::vector<QLineSeries*> series_; // owned by the chart
    CurveView view_;
};

} // namespace corvane
