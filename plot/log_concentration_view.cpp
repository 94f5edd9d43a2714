// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/log_concentration_view.h"

#include "model/failure.h"
#include "form/number_parsing.h"
#include "model/number_text.h"

#include <QAction>
#include <QChart>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPen>
#include <QToolBar>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace corvane {

namespace {

// log [OH-] = pH - pKw, with pKw at 25 degrees C.
constexpr double pKw = 14.0;
const QColor waterColour(0x20, 0x20, 0x20);
constexpr qreal waterLineWidth = 1.5;

} // namespace

QList<QPointF> logConcentrationPoints(std::span<const double> pHs,
                                      std::span<const double> fractions, double concentration) {
    const std::size_t count = std::min(pHs.size(), fractions.size());
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const double value = fractions[i] * concentration;
        if (value >= std::numeric_limits<double>::min() &&
            value <= std::numeric_limits<double>::max()) {
            points.append(QPointF(pHs[i], std::log10(value)));
        }
    }
    return points;
}

ValueRange logConcentrationRange(double concentration) {
    return {-pKw - 0.5, std::max(0.5, std::log10(concentration) + 0.5)};
}

LogConcentrationView::LogConcentrationView(QChart& chart, QValueAxis& pHAxis, QValueAxis& valueAxis,
                                           std::span<const double> pHs, QObject* parent)
    : QObject(parent), chart_(chart), pHAxis_(pHAxis), valueAxis_(valueAxis),
      pHs_(pHs.begin(), pHs.end()) {}

void LogConcentrationView::addTo(QToolBar& toolbar) {
    action_ = toolbar.addAction(QStringLiteral("Log concentration"));
    action_->setCheckable(true);
    action_->setStatusTip(QStringLiteral(
        "Show log10 of each species' concentration at the total concentration C, with [H⁺] "
        "and [OH⁻]"));
    label_ = new QLabel(QStringLiteral(" C (mol/L) "), &toolbar);
    field_ =
        new QLineEdit(QString::fromStdString(shortestText(defaultTotalConcentration)), &toolbar);
    field_->setObjectName(QStringLiteral("totalConcentration"));
    field_->setMaximumWidth(field_->fontMetrics().horizontalAdvance(QStringLiteral("0.000001")) +
                            12);
    field_->setToolTip(QStringLiteral("Total concentration of the acid in the log concentration "
                                      "view, mol/L"));
    label_->setBuddy(field_);
    toolbar.addWidget(label_);
    toolbar.addWidget(field_);
}

double LogConcentrationView::typedConcentration() const {
    const double value = parseNumber(field_->text().toStdString());
    if (!(value > 0) || !std::isfinite(value)) {
        throw Failure(FailureKind::Value, "the total concentration C, " + shortestText(value) +
                                              " mol/L, is not a positive finite number");
    }
    return value;
}

void LogConcentrationView::setShown(bool shown) {
    if (shown == shown_) {
        if (shown) {
            applyConcentration();
        }
        return;
    }
    if (shown) {
        concentration_ = typedConcentration();
        hydrogen_ = addWaterLine(QStringLiteral("H⁺"), 0.0, -1.0);
        hydroxide_ = addWaterLine(QStringLiteral("OH⁻"), -pKw, 1.0);
    } else {
        removeWaterLines();
    }
    shown_ = shown;
    if (action_ != nullptr) {
        action_->setChecked(shown);
    }
    emit changed();
}

void LogConcentrationView::applyConcentration() {
    const double concentration = typedConcentration();
    if (concentration == concentration_) {
        return;
    }
    concentration_ = concentration;
    if (shown_) {
        emit changed();
    }
}

QList<QPointF> LogConcentrationView::points(const CurveData& curve) const {
    return logConcentrationPoints(curve.pHs, curve.values, concentration_);
}

QLineSeries* LogConcentrationView::addWaterLine(const QString& name, double offset, double slope) {
    auto* series = new QLineSeries;
    series->setName(name);
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(pHs_.size()));
    for (double pH : pHs_) {
        points.append(QPointF(pH, offset + slope * pH));
    }
    series->replace(points);
    chart_.addSeries(series); // the chart owns it until the view is hidden
    series->attachAxis(&pHAxis_);
    series->attachAxis(&valueAxis_);
    series->setPen(QPen(waterColour, waterLineWidth, Qt::DashLine));
    return series;
}

void LogConcentrationView::removeWaterLines() {
    for (QLineSeries** line : {&hydrogen_, &hydroxide_}) {
        if (*line != nullptr) {
            chart_.removeSeries(*line); // hands ownership back
            const std::unique_ptr<QLineSeries> removed(std::exchange(*line, nullptr));
        }
    }
}

} // namespace corvane
