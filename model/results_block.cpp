#include "results_block.h"

#include "failure.h"

namespace corvane {

namespace {

// pH text (at most ~24 chars) plus a tab, and 9-10 chars plus two tabs per fraction.
std::size_t estimatedLineLength(std::size_t columns) {
    return 32 + columns * 14;
}

} // namespace

std::string resultsBlock(std::span<const Dato_pH> rows) {
    if (rows.empty()) {
        throw Failure(FailureKind::EmptyGrid,
                      "the pH range holds no points, so there is nothing to tabulate");
    }
    const std::size_t columns = rows.front().i();

    std::string block;
    block.reserve((rows.size() + 1) * estimatedLineLength(columns));
    block += "pH\t";
    for (std::size_t j = 0; j < columns; ++j) {
        block += 'f';
        block += std::to_string(j);
        block += "\t\t";
    }
    block += '\n';
    for (const Dato_pH& row : rows) {
        row.appendText(block);
        block += '\n';
    }
    return block;
}

} // namespace corvane
