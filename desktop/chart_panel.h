// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chart that sits among other widgets of a window: the shared chart tools on a toolbar
// above it and the pointer readout below it. Windows that hold one chart fill their own
// toolbar and status line instead (ChartTools alone).

#include "desktop/chart_tools.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

class QChart;
class QAction;
class QLabel;
class QToolBar;

namespace corvane {

class ChartView;

class ChartPanel : public QWidget {
public:
    // Shows `chart`, which the panel's view owns from here. `resetView` is what "Reset view"
    // calls; it is not called during construction, so it may reach a derived panel's members.
    // `readoutText` and `figureName` are those of ChartTools.
    ChartPanel(QChart* chart, std::function<void()> resetView, ChartTools::ReadoutText readoutText,
               const QString& figureName, QWidget* parent);

    // The numbers a chart plots as a text table with `separator` between the cells.
    using DataTable = std::function<std::string(char separator)>;
    // Adds "Export data…" (the table with ',' saved as CSV through the dialog seam and the
    // checked save, ".csv" added to a name without a suffix; a failure goes to the standard
    // error stream and a warning box) and "Copy data" (the table with tabs on the clipboard,
    // so it pastes into a spreadsheet's columns) to the panel's toolbar.
    void addDataTools(DataTable table, const QString& suggestedName);

    QChart& chart() { return *chart_; }
    ChartView& view() { return *view_; }
    ChartTools& tools() { return *tools_; }
    QString readout() const;
    // Null until addDataTools.
    QAction* exportDataAction() const { return exportData_; }
    QAction* copyDataAction() const { return copyData_; }

private:
    void exportData();
    // Owned through Qt's parent chain.
    QChart* chart_;
    ChartView* view_;
    ChartTools* tools_;
    QLabel* readout_;
    QToolBar* toolbar_;
    QAction* exportData_ = nullptr;
    QAction* copyData_ = nullptr;
    DataTable table_;
    QString tableName_;
};

} // namespace corvane
