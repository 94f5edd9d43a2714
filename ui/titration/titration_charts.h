// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The titration window's charts: the titration curve above, and under it, side by side, the
// sample's buffer capacity and its log concentration diagram. Each has the shared chart
// tools; only the curve's keep their shortcuts, since Qt runs neither of two window-wide
// shortcuts on the same key.

#include "form/titration_results.h"

#include <QSplitter>

namespace corvane {

class BufferCapacityChart;
class LogConcentrationChart;
class PhCurveChart;

class TitrationCharts : public QSplitter {
public:
    explicit TitrationCharts(QWidget* parent);

    void showResults(const TitrationResults& results);
    // Puts "(out of date)" into both titles until the next results.
    void markOutOfDate();

    PhCurveChart& phChart() const { return *phChart_; }
    BufferCapacityChart& bufferChart() const { return *bufferChart_; }
    LogConcentrationChart& logChart() const { return *logChart_; }

private:
    void setTitles(bool outOfDate);

    bool bufferWithoutDavies_ = false; // Davies chosen: the buffer capacity is the ideal one

    // Owned through Qt's parent chain.
    PhCurveChart* phChart_;
    BufferCapacityChart* bufferChart_;
    LogConcentrationChart* logChart_;
};

} // namespace corvane
