// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A shown chart view with one horizontal and two vertical value axes, the shape of a
// titration chart: x 0 ... 10 at the bottom, y 0 ... 1 on the left and -50 ... 50 on the
// right, one line on the left axis.

#include "desktop/chart_view.h"

#include <QChart>
#include <QLineSeries>
#include <QMainWindow>
#include <QTest>
#include <QValueAxis>

namespace corvane::testing {

class TwoAxisChart {
public:
    TwoAxisChart() : chart_(new QChart), view_(new ChartView(chart_, &window_)) {
        x_ = addAxis(Qt::AlignBottom, 0, 10);
        left_ = addAxis(Qt::AlignLeft, 0, 1);
        right_ = addAxis(Qt::AlignRight, -50, 50);
        auto* line = new QLineSeries;
        line->append(0, 0);
        line->append(10, 1);
        chart_->addSeries(line);
        line->attachAxis(x_);
        line->attachAxis(left_);
        window_.setCentralWidget(view_);
        window_.resize(640, 480);
        window_.show();
        static_cast<void>(QTest::qWaitForWindowExposed(&window_));
    }

    QMainWindow& window() { return window_; }
    QChart& chart() { return *chart_; }
    ChartView& view() { return *view_; }
    QWidget& viewport() { return *view_->viewport(); }
    QValueAxis& x() { return *x_; }
    QValueAxis& left() { return *left_; }
    QValueAxis& right() { return *right_; }

    // A point of the plot area, in fractions of its size from its top left corner.
    QPointF at(qreal fx, qreal fy) const {
        const QRectF area = chart_->plotArea();
        return {area.left() + fx * area.width(), area.top() + fy * area.height()};
    }

private:
    QValueAxis* addAxis(Qt::Alignment side, double min, double max) {
        auto* axis = new QValueAxis;
        axis->setRange(min, max);
        chart_->addAxis(axis, side);
        return axis;
    }

    QMainWindow window_;
    QChart* chart_;   // owned by the view
    ChartView* view_; // owned by the window
    QValueAxis* x_;   // owned by the chart
    QValueAxis* left_;
    QValueAxis* right_;
};

} // namespace corvane::testing
