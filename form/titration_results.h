// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the solution and titration window shows for one request, computed whole before
// anything is shown: a failure anywhere leaves no partial results. No toolkit here.

#include "form/sample_diagram.h"
#include "form/titration_request.h"
#include "model/buffer_capacity.h"

#include <string>
#include <vector>

namespace corvane {

struct CurveRow {
    TitrationPoint point;
    // Per component, in the order of the sample: alpha_0 ... alpha_n at that point, index =
    // protons bound.
    std::vector<std::vector<double>> fractions;
};

struct TitrationResults {
    TitrationRequest request;
    Equilibrium sample;          // the solution before any titrant
    std::vector<CurveRow> curve; // one row per volume, 0 ... final volume
    Equivalences equivalences;
    std::vector<BufferPoint> buffer; // of the sample, over the charts' pH axis (ph_grid.h)
    SampleDiagram diagram;           // the sample's log concentration diagram
    // What the reader should know about the results (Davies' equation used beyond its
    // range somewhere along the titration: one warning, for the largest ionic strength).
    std::vector<std::string> warnings;
};

// Solves the sample, the curve at request.points volumes, its equivalence points, the
// sample's buffer capacity and its log concentration diagram. Fails as the chemistry does.
TitrationResults computeTitration(const TitrationRequest& request);

// How the table, the CSV and the charts name a component's species holding `protons`
// protons: the component's name (componentName), a space and the species' charged formula
// (charged_formula.h): "acetic HA", "acetic A-", "phosphoric H2A-".
std::string componentSpeciesName(const Sample& sample, std::size_t component, std::size_t protons);

// The curve as CSV: a header "V (mL),pH,dpH/dV" and one column per species of every
// component, fewest protons first ("acetic A-,acetic HA"), each the fraction of its
// component; then one line per row, every number in its shortest round-trip text, "\n"
// line ends.
std::string curveCsv(const TitrationResults& results);

} // namespace corvane
