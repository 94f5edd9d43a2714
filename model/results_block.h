// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one text format of Corvane: what a compute request appends to the results area and
// what a save writes. A header names the columns, then one line per row:
//
//   pH\tf0\t\tf1\t\t\n
//   4.76\t5.000E-01\t\t5.000E-01\t\t\n

#include "model/dato_ph.h"
#include "model/failure.h"

#include <cstddef>
#include <span>
#include <string>

namespace corvane {

// The header line, line end included, of a block whose rows hold `fractions` fractions.
std::string resultsHeader(std::size_t fractions);

// The failure of a block asked of no rows.
Failure emptyResultsFailure();

// The column count comes from the first row, so an empty sequence has no block: it fails
// with FailureKind::EmptyGrid.
std::string resultsBlock(std::span<const Dato_pH> rows);

} // namespace corvane
