// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chart that sits among other widgets of a window: the shared chart tools on a toolbar
// above it and the pointer readout below it. Windows that hold one chart fill their own
// toolbar and status line instead (ChartTools alone).

#include "chart_tools.h"

#include <QString>
#include <QWidget>
#include <functional>

class QChart;
class QLabel;

namespace corvane {

class ChartView;

class ChartPanel : public QWidget {
public:
    // Shows `chart`, which the panel's view owns from here. `resetView` is what "Reset view"
    // calls; it is not called during construction, so it may reach a derived panel's members.
    // `readoutText` and `figureName` are those of ChartTools.
    ChartPanel(QChart* chart, std::function<void()> resetView, ChartTools::ReadoutText readoutText,
               const QString& figureName, QWidget* parent);

    QChart& chart() { return *chart_; }
    ChartView& view() { return *view_; }
    ChartTools& tools() { return *tools_; }
    QString readout() const;

private:
    // Owned through Qt's parent chain.
    QChart* chart_;
    ChartView* view_;
    ChartTools* tools_;
    QLabel* readout_;
};

} // namespace corvane
