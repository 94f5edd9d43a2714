// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The solution and titration window. On "Calculate" it reads the pKa values from the main
// window's form as "Grafica" does, and its own inputs (sample, titrant, grid, pKw, activity
// model); it then shows the sample's pH and species, the equivalence and half-equivalence
// points, the titration curve and the sample's buffer capacity. A request it refuses is named
// beside the field at fault (or, for the main form, in the status line) and goes on to the
// event-loop boundary like every failure; what an earlier calculation showed stays.
// "Save table…" and "Copy" hand on the curve as CSV.

#include "titration_request.h"
#include "titration_results.h"

#include <QMainWindow>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace corvane {

class BufferCapacityChart;
class Form;
class PhCurveChart;

inline constexpr std::size_t titrationInputCount = std::size(titrationInputs);

class TitrationWindow : public QMainWindow {
public:
    // `mainForm` is read at every calculation and must outlive the window.
    explicit TitrationWindow(const Form& mainForm);
    ~TitrationWindow() override;

    // The charge input's text becomes `charge`.
    void setCharge(int charge);

    // Handlers, run to completion by the event loop; failures propagate to it.
    void calculate();
    // Asks for a file name and saves the CSV table there through the checked save; a failed
    // save also tells the user in a warning box.
    void saveTable();
    // Puts the CSV table on the clipboard.
    void copyTable();

    // The results on show, none before the first successful calculation.
    const std::optional<TitrationResults>& results() const { return results_; }
    // The curve as CSV, as saved and copied; fails when nothing has been calculated.
    std::string tableText() const;

    QLineEdit& field(TitrationInput input) const;
    // The note beside a field: empty, or what is wrong with it.
    QLabel& fieldNote(TitrationInput input) const;
    QComboBox& titrantChoice() const { return *titrant_; }
    QComboBox& activityChoice() const { return *activity_; }
    QCheckBox& slopeChoice() const { return *slope_; }
    QPushButton& calculateButton() const { return *calculate_; }
    QPushButton& saveButton() const { return *save_; }
    QPushButton& copyButton() const { return *copy_; }
    QLabel& pkasUsed() const { return *pkasUsed_; }
    QLabel& sampleSummary() const { return *sampleSummary_; }
    QTableWidget& speciesTable() const { return *species_; }
    QTableWidget& equivalenceTable() const { return *equivalence_; }
    QString status() const;
    PhCurveChart& phChart() const { return *phChart_; }
    BufferCapacityChart& bufferChart() const { return *bufferChart_; }

private:
    class Inputs;

    QWidget* buildInputs();
    QWidget* buildResults();
    void clearNotes();
    void showFailure(const Failure& failure);
    void showResults(const TitrationResults& results);
    void showSample(const TitrationResults& results);
    void showEquivalences(const TitrationResults& results);

    const Form& mainForm_;
    std::unique_ptr<Inputs> inputs_;
    std::optional<TitrationResults> results_;

    // Owned through Qt's parent chain.
    std::array<QLineEdit*, titrationInputCount> fields_{};
    std::array<QLabel*, titrationInputCount> notes_{};
    QComboBox* titrant_ = nullptr;
    QComboBox* activity_ = nullptr;
    QCheckBox* slope_ = nullptr;
    QPushButton* calculate_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* copy_ = nullptr;
    QLabel* pkasUsed_ = nullptr;
    QLabel* sampleSummary_ = nullptr;
    QTableWidget* species_ = nullptr;
    QTableWidget* equivalence_ = nullptr;
    QLabel* status_ = nullptr;
    PhCurveChart* phChart_ = nullptr;
    BufferCapacityChart* bufferChart_ = nullptr;
};

} // namespace corvane
