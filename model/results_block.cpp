// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/results_block.h"

namespace corvane {

namespace {

// pH text (at most ~24 chars) plus a tab, and 9-10 chars plus two tabs per fraction.
std::size_t estimatedLineLength(std::size_t columns) {
    // Used only to reserve memory, so a longer line costs a reallocation and no text. Two columns
    // give 60 characters.
    return 32 + columns * 14;
}

} // namespace

// Two tabs follow the last name as well, so the line ends in tabs.
std::string resultsHeader(std::size_t fractions) {
    std::string header = "pH\t";
    for (std::size_t j = 0; j < fractions; ++j) {
        header += 'f';
        header += std::to_string(j);
        header += "\t\t";
    }
    header += '\n';
    return header;
}

Failure emptyResultsFailure() {
    return Failure(FailureKind::EmptyGrid,
                   "the pH range holds no points, so there is nothing to tabulate");
}

std::string resultsBlock(std::span<const Dato_pH> rows) {
    // Must come before front(), which is undefined on an empty span.
    if (rows.empty()) {
        throw emptyResultsFailure();
    }
    const std::size_t columns = rows.front().i();

    std::string block;
    // The extra line is the header's.
    block.reserve((rows.size() + 1) * estimatedLineLength(columns));
    block += resultsHeader(columns);
    for (const Dato_pH& row : rows) {
        row.appendText(block);
        block += '\n';
    }
    return block;
}

} // namespace corvane
