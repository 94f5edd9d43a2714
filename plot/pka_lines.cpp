// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/pka_lines.h"

#include "model/ph_grid.h"

#include <QChart>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cstddef>

namespace corvane {

namespace {

const QColor lineColour(0x60, 0x60, 0x60);
constexpr qreal labelGap = 3.0; // between a line and its label, and below the frame

} // namespace

PkaLines::PkaLines(QChart& chart, const QValueAxis& pHAxis, std::span<const double> pks)
    : chart_(chart), pHAxis_(pHAxis) {
    // Under the legend, which floats over the plot area and must stay readable.
    const qreal z = chart.legend()->zValue() - 1;
    for (std::size_t i = 0; i < pks.size(); ++i) {
        const double pKa = pks[i];
        if (!(pKa >= phAxisLow && pKa <= phAxisHigh)) {
            continue;
        }
        auto* line = new QGraphicsLineItem(&chart);
        line->setPen(QPen(lineColour, 1.0, Qt::DashLine));
        line->setZValue(z);
        line->setVisible(false);
        auto* text = new QGraphicsSimpleTextItem(QStringLiteral("pKa%1").arg(i + 1), &chart);
        text->setBrush(lineColour);
        text->setFont(pHAxis.labelsFont());
        text->setZValue(z);
        text->setVisible(false);
        lines_.push_back({pKa, line, text});
    }
}

void PkaLines::setShown(bool shown) {
    shown_ = shown;
    place();
}

void PkaLines::place() {
    const QRectF plot = chart_.plotArea();
    const double span = pHAxis_.max() - pHAxis_.min();
    std::vector<QRectF> placed;
    for (const Line& line : lines_) {
        const double x = plot.left() + (line.pKa - pHAxis_.min()) / span * plot.width();
        const bool inView =
            shown_ && !plot.isEmpty() && span > 0 && x >= plot.left() && x <= plot.right();
        line.line->setVisible(inView);
        line.text->setVisible(inView);
        if (!inView) {
            continue;
        }
        line.line->setLine(QLineF(x, plot.top(), x, plot.bottom()));
        // Right of the line at the top of the plot area, or left of it where the right
        // would spill over the frame.
        const QRectF label = line.text->boundingRect();
        const qreal labelX = x + labelGap + label.width() <= plot.right()
                                 ? x + labelGap
                                 : x - labelGap - label.width();
        // Down a line at a time until it clears every label placed before it.
        QRectF box(labelX, plot.top() + labelGap, label.width(), label.height());
        while (std::any_of(placed.begin(), placed.end(),
                           [&](const QRectF& other) { return other.intersects(box); })) {
            box.translate(0, label.height());
        }
        placed.push_back(box);
        line.text->setPos(box.topLeft());
    }
}

std::vector<PkaLines::Visible> PkaLines::visible() const {
    std::vector<Visible> shown;
    for (const Line& line : lines_) {
        if (line.line->isVisible()) {
            shown.push_back({line.text->text(), line.line->line(),
                             line.text->mapRectToParent(line.text->boundingRect())});
        }
    }
    return shown;
}

} // namespace corvane
