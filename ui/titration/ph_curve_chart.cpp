// SPDX-License-Identifier: GPL-3.0-or-later
#include "ph_curve_chart.h"

#include "axis_view.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

constexpr double phMin = 0.0;
constexpr double phMax = 14.0;
// Room above the highest point, so it does not sit on the frame.
constexpr double headroom = 1.05;

// Qt Charts misdraws non-finite points; a curve simply has a gap there.
void appendIfFinite(QList<QPointF>& points, double x, double y) {
    if (std::isfinite(x) && std::isfinite(y)) {
        points.append(QPointF(x, y));
    }
}

} // namespace

PhCurveChart::PhCurveChart(QWidget* parent)
    : ChartPanel(
          new QChart, [this] { resetView(); },
          [](QPointF value) {
              return QStringLiteral("V %1 mL    pH %2")
                  .arg(QString::number(value.x(), 'f', 3), QString::number(value.y(), 'f', 2));
          },
          QStringLiteral("corvane-titration.png"), parent) {
    chart().setTitle(QStringLiteral("Titration curve"));
    chart().setDropShadowEnabled(false);

    volumeAxis_ = new QValueAxis;
    volumeAxis_->setTitleText(QStringLiteral("Titrant volume (mL)"));
    phAxis_ = new QValueAxis;
    phAxis_->setTitleText(QStringLiteral("pH"));
    slopeAxis_ = new QValueAxis;
    slopeAxis_->setTitleText(QStringLiteral("dpH/dV (1/mL)"));
    chart().addAxis(volumeAxis_, Qt::AlignBottom);
    chart().addAxis(phAxis_, Qt::AlignLeft);
    chart().addAxis(slopeAxis_, Qt::AlignRight);

    ph_ = new QLineSeries;
    ph_->setName(QStringLiteral("pH"));
    equivalence_ = new QScatterSeries;
    equivalence_->setName(QStringLiteral("Equivalence points"));
    equivalence_->setMarkerSize(11);
    slope_ = new QLineSeries;
    slope_->setName(QStringLiteral("dpH/dV"));
    for (QXYSeries* series : {static_cast<QXYSeries*>(ph_), static_cast<QXYSeries*>(equivalence_),
                              static_cast<QXYSeries*>(slope_)}) {
        chart().addSeries(series); // the chart owns them from here
        series->attachAxis(volumeAxis_);
    }
    ph_->attachAxis(phAxis_);
    equivalence_->attachAxis(phAxis_);
    slope_->attachAxis(slopeAxis_);
    ph_->setPen(QPen(QColor(0x1f, 0x77, 0xb4), 2.0));
    equivalence_->setColor(QColor(0xd6, 0x27, 0x28));
    slope_->setPen(QPen(QColor(0x2c, 0xa0, 0x2c), 1.5));

    setSlopeVisible(false);
    resetView();
    keepTicksRound(*volumeAxis_);
    keepTicksRound(*phAxis_);
    keepTicksRound(*slopeAxis_);
}

void PhCurveChart::showCurve(const TitrationResults& results) {
    QList<QPointF> phPoints;
    QList<QPointF> slopePoints;
    phPoints.reserve(static_cast<qsizetype>(results.curve.size()));
    slopePoints.reserve(static_cast<qsizetype>(results.curve.size()));
    double low = 0;
    double high = 0;
    for (const CurveRow& row : results.curve) {
        appendIfFinite(phPoints, row.point.volume, row.point.pH);
        appendIfFinite(slopePoints, row.point.volume, row.point.slope);
        if (std::isfinite(row.point.slope)) {
            low = std::min(low, row.point.slope);
            high = std::max(high, row.point.slope);
        }
    }
    QList<QPointF> marks;
    for (const EquivalencePoint& point : results.equivalences.equivalence) {
        if (point.kind == EquivalenceKind::Stoichiometric) {
            appendIfFinite(marks, point.volume, point.pH);
        }
    }
    ph_->replace(phPoints);
    slope_->replace(slopePoints);
    equivalence_->replace(marks);

    finalVolume_ = results.request.finalVolume;
    smallestSlope_ = low * headroom;
    largestSlope_ = high > low ? high * headroom : low + 1;
    resetView();
}

void PhCurveChart::setSlopeVisible(bool visible) {
    slope_->setVisible(visible);
    slopeAxis_->setVisible(visible);
    // A hidden series still has a legend entry unless its marker goes too.
    for (QLegendMarker* marker : chart().legend()->markers(slope_)) {
        marker->setVisible(visible);
    }
}

void PhCurveChart::resetView() {
    showRange(*volumeAxis_, 0.0, finalVolume_);
    showRange(*phAxis_, phMin, phMax);
    showRange(*slopeAxis_, smallestSlope_, largestSlope_);
}

} // namespace corvane
