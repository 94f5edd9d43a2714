// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a calculation found, as text: the sample's pH (and ionic strength with Davies, with a
// notice when Davies corrects constants that are not thermodynamic), the
// species of every component and of water before any titrant, and the equivalence and
// half-equivalence points. Once the inputs change, a banner says the figures are out of date
// until the next calculation replaces them.

#include "form/titration_results.h"

#include <QWidget>

class QLabel;
class QTableWidget;

namespace corvane {

class ResultsPanel : public QWidget {
public:
    explicit ResultsPanel(QWidget* parent);

    void showResults(const TitrationResults& results);
    // Shows the banner (only once something has been shown).
    void markOutOfDate();
    bool isOutOfDate() const;

    QLabel& sampleSummary() const { return *summary_; }
    QLabel& outOfDateBanner() const { return *outOfDate_; }
    // The Davies notice (daviesNotice) of the results on show; empty when there is none.
    QLabel& notice() const { return *notice_; }
    QTableWidget& speciesTable() const { return *species_; }
    QTableWidget& equivalenceTable() const { return *equivalence_; }

private:
    void showSample(const TitrationResults& results);
    void showEquivalences(const TitrationResults& results);

    bool shown_ = false;
    // Owned through Qt's parent chain.
    QLabel* outOfDate_;
    QLabel* summary_;
    QLabel* notice_;
    QTableWidget* species_;
    QTableWidget* equivalence_;
};

// A volume with the significant digits it needs (six at most, none wasted): 25, 12.5,
// 7.5e-10. Locale-free, as every figure the window shows.
QString volumeText(double volume);

} // namespace corvane
