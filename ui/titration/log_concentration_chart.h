// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sample's logarithmic concentration diagram, with the shared chart tools: log10 of every
// species' concentration, of [H+] and of [OH-] against pH, the system points (pH = pKa,
// log C) and the sample's own pH marked where the lines of its proton condition cross.

#include "desktop/chart_panel.h"
#include "form/sample_diagram.h"

#include <vector>

class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace corvane {

class LogConcentrationChart : public ChartPanel {
public:
    explicit LogConcentrationChart(QWidget* parent);

    // Replaces every line by those of `diagram` and shows it whole.
    void showDiagram(const SampleDiagram& diagram);
    // pH 0 to 14; from log [OH-] at pH 0 (-14) with half a decade to spare up to half a
    // decade above the largest acid's log C, and at least to 0.5.
    void resetView();

    QValueAxis& logAxis() { return *logAxis_; }
    // The species lines in the order of the diagram, then H+ and OH-.
    const std::vector<QLineSeries*>& lines() const { return lines_; }
    QLineSeries& phMarker() { return *phMarker_; }
    QScatterSeries& systemPoints() { return *systemPoints_; }

private:
    // The pH marker and the system points, over every line added before.
    void addMarks();
    QLineSeries* addLine(const DiagramLine& line, const QPen& pen);

    double top_ = 0.5;
    // Owned through Qt's parent chain (the chart owns its series and axes).
    QValueAxis* phAxis_;
    QValueAxis* logAxis_;
    std::vector<QLineSeries*> lines_;
    QLineSeries* phMarker_;
    QScatterSeries* systemPoints_;
};

} // namespace corvane
