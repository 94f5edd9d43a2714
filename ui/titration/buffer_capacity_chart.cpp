// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/titration/buffer_capacity_chart.h"

#include "desktop/axis_view.h"
#include "model/number_text.h"
#include "model/ph_grid.h"

#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Factor between the largest capacity that counts and the top of the axis: a peak of 0.04 gives
// 0.042.
constexpr double betaHeadroom = 1.05;
constexpr double waterWingLow = 2.0;
constexpr double waterWingHigh = 12.0;

} // namespace

BufferCapacityChart::BufferCapacityChart(QWidget* parent)
    : ChartPanel(
          new QChart, [this] { resetView(); },
          [](QPointF value) {
              return QStringLiteral("pH %1    β %2 mol/L per pH")
                  .arg(QString::number(value.x(), 'f', 2), QString::number(value.y(), 'g', 4));
          },
          QStringLiteral("corvane-buffer-capacity.png"), parent) {
    chart().setTitle(QStringLiteral("Sample's buffer capacity"));
    chart().setDropShadowEnabled(false);
    chart().legend()->hide(); // one curve, named by the axis

    phAxis_ = new QValueAxis;
    phAxis_->setTitleText(QStringLiteral("pH"));
    betaAxis_ = new QValueAxis;
    betaAxis_->setTitleText(QStringLiteral("β (mol/L/pH)"));
    chart().addAxis(phAxis_, Qt::AlignBottom);
    chart().addAxis(betaAxis_, Qt::AlignLeft);

    beta_ = new QLineSeries;
    beta_->setName(QStringLiteral("β"));
    chart().addSeries(beta_); // the chart owns it from here
    // Qt attaches an axis only when the series and the axis already belong to the same chart, so
    // both must be added first.
    beta_->attachAxis(phAxis_);
    beta_->attachAxis(betaAxis_);
    beta_->setPen(QPen(QColor(0x94, 0x67, 0xbd), 2.0));

    // No curve exists yet, so largestBeta_ still holds its initial 1 and the empty chart shows
    // beta from 0 to 1.
    resetView();
    keepTicksRound(*phAxis_);
    keepTicksRound(*betaAxis_);
    addDataTools([this](char separator) { return dataTable(separator); },
                 QStringLiteral("corvane-buffer-capacity.csv"));
}

// Built from curve_, the unfiltered copy of the results, so points that the plot leaves out as not
// finite still get a row. Before the first showCurve the table is the header line alone.
std::string BufferCapacityChart::dataTable(char separator) const {
    std::string table = "pH";
    table.append(1, separator).append("beta (mol/L per pH)\n");
    for (const BufferPoint& point : curve_) {
        appendShortestText(table, point.pH);
        table += separator;
        appendShortestText(table, point.capacity);
        table += '\n';
    }
    return table;
}

void BufferCapacityChart::showCurve(const TitrationResults& results) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(results.buffer.size()));
    double largest = 0;
    for (const BufferPoint& point : results.buffer) {
        // A NaN or infinite value has no place on the axes; the line then joins the neighbouring
        // points directly.
        if (std::isfinite(point.pH) && std::isfinite(point.capacity)) {
            points.append(QPointF(point.pH, point.capacity));
            // Water alone buffers strongly below pH 2 and above 12 and would flatten the
            // acid's humps; the whole view follows the acid's range, the wings run off it.
            if (point.pH >= waterWingLow && point.pH <= waterWingHigh) {
                largest = std::max(largest, point.capacity);
            }
        }
    }
    beta_->replace(points);
    curve_ = results.buffer;
    // Without a positive capacity between pH 2 and 12, or with no points at all, the top falls
    // back to 1, which keeps the axis from collapsing to zero height.
    largestBeta_ = largest > 0 ? largest * betaHeadroom : 1;
    // Must follow the update of largestBeta_, which resetView reads for the top of the beta axis.
    resetView();
}

void BufferCapacityChart::resetView() {
    showRange(*phAxis_, phAxisLow, phAxisHigh);
    showRange(*betaAxis_, 0.0, largestBeta_);
}

} // namespace corvane
