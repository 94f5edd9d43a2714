// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/log_concentration_view.h"

#include "form/number_parsing.h"
#include "model/failure.h"
#include "model/number_text.h"
#include "model/solution.h"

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

// log [OH-] = pH - pKw.
constexpr double pKw = logConcentrationPkw;
const QColor waterColour(0x20, 0x20, 0x20);
constexpr qreal waterLineWidth = 1.5;
// The pH marker runs far beyond any view the zoom allows from a default one, so it always
// crosses the plot area from top to bottom; solid, since a dash pattern over that reach is
// too long for Qt to dash (and dashes are water's).
constexpr double markerReach = 1e4;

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
                                           std::span<const double> pHs, std::vector<double> pks,
                                           QObject* parent)
    : QObject(parent), chart_(chart), pHAxis_(pHAxis), valueAxis_(valueAxis),
      pHs_(pHs.begin(), pHs.end()), pks_(std::move(pks)) {}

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

double LogConcentrationView::typedConcentration() {
    try {
        const double value = parseNumber(field_->text().toStdString());
        if (!(value > 0) || !std::isfinite(value)) {
            throw Failure(FailureKind::Value, "the total concentration C, " + shortestText(value) +
                                                  " mol/L, is not a positive finite number");
        }
        if (value > maxConcentration) {
            throw Failure(FailureKind::Value, "the total concentration C, " + shortestText(value) +
                                                  " mol/L, is above " +
                                                  shortestText(maxConcentration) +
                                                  " mol/L, more than any solution holds");
        }
        return value;
    } catch (...) {
        // The field shows the C in use again, so that it never reads as what is drawn; the
        // failure still names what was typed.
        field_->setText(QString::fromStdString(shortestText(concentration_)));
        throw;
    }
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
        placePhMarker();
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
        placePhMarker();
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

void LogConcentrationView::placePhMarker() {
    if (phMarker_ != nullptr) {
        chart_.removeSeries(phMarker_); // hands ownership back
        const std::unique_ptr<QLineSeries> removed(std::exchange(phMarker_, nullptr));
    }
    solutionPh_.reset();
    markerFailure_.clear();
    Solution solution;
    solution.acids.push_back({pks_, 0, concentration_});
    solution.pKw = pKw;
    try {
        solutionPh_ = equilibrate(solution).pH;
    } catch (const Failure& failure) {
        markerFailure_ = failure.message();
        return;
    }
    phMarker_ = new QLineSeries;
    phMarker_->setName(QStringLiteral("pH %1").arg(
        QString::fromStdString(shortestText(std::round(*solutionPh_ * 100) / 100))));
    phMarker_->replace({QPointF(*solutionPh_, -markerReach), QPointF(*solutionPh_, markerReach)});
    chart_.addSeries(phMarker_); // the chart owns it until it is placed again or hidden
    phMarker_->attachAxis(&pHAxis_);
    phMarker_->attachAxis(&valueAxis_);
    phMarker_->setPen(QPen(Qt::black, 1.0));
}

void LogConcentrationView::removeWaterLines() {
    solutionPh_.reset();
    markerFailure_.clear();
    for (QLineSeries** line : {&hydrogen_, &hydroxide_, &phMarker_}) {
        if (*line != nullptr) {
            chart_.removeSeries(*line); // hands ownership back
            const std::unique_ptr<QLineSeries> removed(std::exchange(*line, nullptr));
        }
    }
}

} // namespace corvane
