// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fitting the window's model to the measured titration: a box to tick per free parameter
// (each pKa and concentration of the sample's components, its strong acid and base, the
// titrant's concentration, a pH offset), sigma pH and sigma V, points to leave out, "Fit", the
// results table and statistics, and a chart of the residuals. "Use fitted values" hands the first
// component's pKa values (fitted where free) to the main form; "Save report…" writes the fit report
// as text, "Save points…" the points with model pH and residuals as CSV, both through the checked
// save.
//
// A fit that may take more than about 100 ms runs on a worker thread: the window stays
// responsive and "Fit" is disabled until the result is in.

#include "analysis/fit_problem.h"
#include "model/titration.h"
#include "analysis/titration_fit.h"

#include <QFutureWatcher>
#include <QGroupBox>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScatterSeries;
class QTableWidget;
class QValueAxis;

namespace corvane {

class ChartPanel;

class FitPanel : public QGroupBox {
public:
    struct Hooks {
        // The window's setup as its inputs stand; fails as reading them does.
        std::function<TitrationSetup()> setup;
        // The measured points; none when nothing is loaded.
        std::function<const std::vector<analysis::MeasuredPoint>*()> points;
        // A fit's result to show on the curve.
        std::function<void(const analysis::FitResult&)> fitted;
        // The first component's pKa values for the main form.
        std::function<void(const std::vector<double>&)> useValues;
    };

    FitPanel(Hooks hooks, QWidget* parent);

    // Rebuilds the boxes of free parameters for the window's current setup, keeping what was
    // ticked by name; the pKa values are ticked at first.
    void refreshParameters();
    // Starts a fit of the ticked parameters; fails when nothing is loaded, the inputs cannot
    // be read, or the fit fails (when it runs at once).
    void startFit();
    bool isRunning() const;
    // Runs the event loop until a fit on the worker thread has finished.
    void waitForFit();

    void useFittedValues();
    void saveReport();
    void savePoints();

    const std::optional<analysis::FitResult>& result() const { return result_; }
    // The report of the fit on show (fit_report.h), with its points table.
    std::string reportText() const;

    // Free-parameter boxes by name (pKa1, C, base, acid, titrant, offset, acid2:pKa1, ...).
    QCheckBox* parameterBox(const QString& name) const;
    QLineEdit& sigmaPhField() const { return *sigmaPh_; }
    QLineEdit& sigmaVolumeField() const { return *sigmaVolume_; }
    // Points left out, "3,7-9" counted from 1; blank for none.
    QLineEdit& excludeField() const { return *exclude_; }
    QPushButton& fitButton() const { return *fit_; }
    QPushButton& useButton() const { return *use_; }
    QPushButton& saveReportButton() const { return *saveReport_; }
    QPushButton& savePointsButton() const { return *savePoints_; }
    QTableWidget& resultsTable() const { return *table_; }
    QLabel& statistics() const { return *statistics_; }
    ChartPanel& residualsChart() const { return *residuals_; }
    QScatterSeries& residualSeries() const { return *residualSeries_; }

private:
    struct Outcome {
        std::optional<analysis::FitResult> result;
        std::exception_ptr failure;
    };

    analysis::FitProblem problemToFit() const;
    void finish(Outcome outcome);
    void show(const analysis::FitResult& result);
    void saveText(const QString& caption, const QString& filter, const QString& suggested,
                  const std::string& text);

    Hooks hooks_;
    std::vector<analysis::FreeParameter> offered_; // one per box, in order
    std::optional<analysis::FitProblem> problem_;  // of the result on show
    std::optional<analysis::FitResult> result_;
    QFutureWatcher<Outcome>* watcher_;
    // Owned through Qt's parent chain.
    QWidget* parameterArea_;
    QGridLayout* parameterGrid_;
    std::vector<QCheckBox*> boxes_;
    QLineEdit* sigmaPh_;
    QLineEdit* sigmaVolume_;
    QLineEdit* exclude_;
    QPushButton* fit_;
    QPushButton* use_;
    QPushButton* saveReport_;
    QPushButton* savePoints_;
    QTableWidget* table_;
    QLabel* statistics_;
    ChartPanel* residuals_;
    QScatterSeries* residualSeries_;
    QValueAxis* volumeAxis_;
    QValueAxis* residualAxis_;
};

} // namespace corvane
