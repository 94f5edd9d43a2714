// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dashed vertical lines at a diagram's pKa values, each labelled pKa1, pKa2, ... by its
// entry position; only values from 0 to 14 get one. A label that would overlap one placed
// before it (two close pKa values) goes a line lower, so every label stays readable. With the pKa
// values in entry order pKa_1 ... pKa_n, the line of pKa_(n-K) is where the species of K and K + 1
// protons are equal.
//
// They are items of the chart's scene, not series: they have no legend entry, the legend's
// placement does not avoid them, the data export does not list them, and a saved figure
// shows them as the window does.

#include <QLineF>
#include <QRectF>
#include <QString>
#include <span>
#include <vector>

class QChart;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QValueAxis;

namespace corvane {

class PkaLines {
public:
    // Hidden until shown. The items are children of `chart`, which owns them; `pHAxis` is
    // the chart's horizontal axis, and both must outlive this object.
    PkaLines(QChart& chart, const QValueAxis& pHAxis, std::span<const double> pks);

    void setShown(bool shown);
    bool isShown() const { return shown_; }

    // Moves the lines to where their pKa values are in the chart's current plot area and pH
    // range; one whose value is out of view is hidden. Call after either changes.
    void place();

    struct Visible {
        QString label;
        QLineF line;     // chart coordinates, from the top of the plot area to its bottom
        QRectF labelBox; // where its label is, chart coordinates
    };
    // The lines that can be seen now, in entry order.
    std::vector<Visible> visible() const;

private:
    struct Line {
        double pKa;
        QGraphicsLineItem* line;       // owned by the chart
        QGraphicsSimpleTextItem* text; // owned by the chart
    };

    QChart& chart_;
    const QValueAxis& pHAxis_;
    std::vector<Line> lines_;
    bool shown_ = false;
};

} // namespace corvane
