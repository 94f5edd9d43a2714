// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/titration/residuals_chart.h"

#include "desktop/axis_view.h"

#include <QAction>
#include <QChart>
#include <QLegend>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

const QString title = QStringLiteral("Residuals (measured − model pH)");
// Room beyond the largest residual, so it does not sit on the frame.
constexpr double residualHeadroom = 1.1;
// The least reach of the axis: an exact fit still shows a readable axis.
constexpr double leastReach = 1e-6;

} // namespace

ResidualsChart::ResidualsChart(QWidget* parent)
    : ChartPanel(
          new QChart, [this] { resetView(); },
          [](QPointF value) {
              return QStringLiteral("V %1 mL    residual %2")
                  .arg(QString::number(value.x(), 'f', 3), QString::number(value.y(), 'g', 3));
          },
          QStringLiteral("corvane-residuals.png"), parent) {
    chart().setTitle(title);
    chart().setDropShadowEnabled(false);
    chart().legend()->hide(); // one series, named by the title
    volumeAxis_ = new QValueAxis;
    volumeAxis_->setTitleText(QStringLiteral("Titrant volume (mL)"));
    residualAxis_ = new QValueAxis;
    residualAxis_->setTitleText(QStringLiteral("pH"));
    chart().addAxis(volumeAxis_, Qt::AlignBottom);
    chart().addAxis(residualAxis_, Qt::AlignLeft);
    series_ = new QScatterSeries;
    series_->setMarkerSize(7);
    chart().addSeries(series_); // the chart owns it from here
    series_->attachAxis(volumeAxis_);
    series_->attachAxis(residualAxis_);
    keepTicksRound(*volumeAxis_);
    keepTicksRound(*residualAxis_);
    tools().resetAction().setShortcut({});
    tools().saveAction().setShortcut({});
    resetView();
}

void ResidualsChart::showResiduals(const analysis::FitResult& result) {
    QList<QPointF> points;
    double reach = leastReach;
    double last = 0;
    for (const analysis::FittedPoint& point : result.table) {
        if (std::isfinite(point.volume) && std::isfinite(point.residual)) {
            points.append(QPointF(point.volume, point.residual));
            reach = std::max(reach, std::fabs(point.residual));
            last = std::max(last, point.volume);
        }
    }
    series_->replace(points);
    reach_ = reach * residualHeadroom;
    lastVolume_ = last > 0 ? last : 1;
    markOutOfDate(false);
    resetView();
}

void ResidualsChart::clear() {
    series_->clear();
    markOutOfDate(false);
}

void ResidualsChart::markOutOfDate(bool outOfDate) {
    chart().setTitle(outOfDate ? title + QStringLiteral(" (out of date)") : title);
}

void ResidualsChart::resetView() {
    showRange(*volumeAxis_, 0.0, lastVolume_);
    showRange(*residualAxis_, -reach_, reach_);
}

} // namespace corvane
