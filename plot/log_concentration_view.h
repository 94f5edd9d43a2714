// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A distribution window's "Log concentration" view: the acid dissolved at a total
// concentration C the person types, each species drawn as log10(fraction x C) in mol/L, with
// the lines of water's own ions, log [H+] = -pH and log [OH-] = pH - 14, beside them. Where a
// species' line meets one of water's, a proton condition holds: the logarithmic diagram the
// textbooks read a solution's pH from. A concentration too small for a double has no point.
// The pH of the acid dissolved at C (its charge balance, model/solution.h, as the calculator
// and the titration window compute it) is marked by a vertical line, where the lines of its
// proton condition cross. C is held to what a solution can hold (maxConcentration), as
// everywhere else.
//
// The view owns its toggle, the C field, water's two lines and the pH marker (series of the
// chart while the view is shown); the window keeps its species curves and draws them again,
// in the points this view gives, whenever it says it changed.

#include "plot/curve_table.h"
#include "plot/fraction_scale.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QAction;
class QChart;
class QLabel;
class QLineEdit;
class QLineSeries;
class QToolBar;
class QValueAxis;

namespace corvane {

// pKw of water's lines and of the solution's pH: 25 degrees C.
inline constexpr double logConcentrationPkw = 14.0;

// The C a fresh view shows, mol/L.
inline constexpr double defaultTotalConcentration = 0.1;

// The points of one species: (pH, log10(fraction x C)), leaving out every product that is not
// a positive normal double (zero, underflowed, NaN). Neither -inf nor NaN reaches a chart.
QList<QPointF> logConcentrationPoints(std::span<const double> pHs,
                                      std::span<const double> fractions, double concentration);

// From log [OH-] = -pKw (pH 0) up to half a decade above log C, at least to 0.5.
ValueRange logConcentrationRange(double concentration);

class LogConcentrationView : public QObject {
    Q_OBJECT

public:
    // `pHs` are the pH values water's lines are drawn at, those of the species curves; `pks`
    // the acid's (charge 0: the acid HnA itself dissolved), for its pH. The chart and its axes
    // must outlive this object.
    LogConcentrationView(QChart& chart, QValueAxis& pHAxis, QValueAxis& valueAxis,
                         std::span<const double> pHs, std::vector<double> pks, QObject* parent);

    // The toggle, then the C label and field.
    void addTo(QToolBar& toolbar);

    bool isShown() const { return shown_; }
    // The C of the view shown (or last shown), mol/L.
    double concentration() const { return concentration_; }
    QList<QPointF> points(const CurveData& curve) const;
    ValueRange defaultRange() const { return logConcentrationRange(concentration_); }

    QAction& action() { return *action_; }
    QLineEdit& concentrationField() { return *field_; }
    QLineSeries* hydrogenLine() const { return hydrogen_; }
    QLineSeries* hydroxideLine() const { return hydroxide_; }
    // The vertical line at the solution's pH, named "pH 2.88"; null while the view is hidden
    // or when the pH could not be found.
    QLineSeries* phMarker() const { return phMarker_; }
    // The pH of the acid dissolved at the view's C; nothing when the view is hidden or the
    // charge balance found no pH (then markerFailure() says why).
    std::optional<double> solutionPh() const { return solutionPh_; }
    const std::string& markerFailure() const { return markerFailure_; }

    // Showing reads the C field first; hiding takes water's lines and the marker away. Fails
    // with Value (or Conversion, for a text that is no number), changing nothing but the
    // field, which shows the C in use again, when the field holds no positive finite
    // concentration or one above maxConcentration.
    void setShown(bool shown);
    // Takes the C typed in the field (for the view shown now or later); fails as setShown
    // does.
    void applyConcentration();

signals:
    // Shown, hidden or another C: the species curves need their points again.
    void changed();

private:
    // The C typed in the field. A refused one fails as setShown says, and the field
    // returns to the C in use.
    double typedConcentration();
    QLineSeries* addWaterLine(const QString& name, double offset, double slope);
    void removeWaterLines();
    // Replaces the pH marker by one at the pH of the acid at the view's C.
    void placePhMarker();

    QChart& chart_;
    QValueAxis& pHAxis_;
    QValueAxis& valueAxis_;
    std::vector<double> pHs_;
    std::vector<double> pks_;
    bool shown_ = false;
    std::optional<double> solutionPh_;
    std::string markerFailure_;
    double concentration_ = defaultTotalConcentration;
    // Owned through Qt's parent chain (the toolbar) and by the chart while shown.
    QAction* action_ = nullptr;
    QLabel* label_ = nullptr;
    QLineEdit* field_ = nullptr;
    QLineSeries* hydrogen_ = nullptr;
    QLineSeries* hydroxide_ = nullptr;
    QLineSeries* phMarker_ = nullptr;
};

} // namespace corvane
