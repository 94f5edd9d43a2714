// SPDX-License-Identifier: GPL-3.0-or-later
// Any file through the reader of measured titrations. Whatever the bytes, the reader must
// return points that keep its promises (finite, volumes of 0 or more that never decrease,
// line numbers rising) or fail with a Failure naming why; it must never crash, hang or trip
// a sanitizer. The first line of the input, when it starts with "@", names the columns
// ("@VOLUME;PH"), so the named-column paths are searched too. The new paths (headers that
// name roles and units, potentials, UTF-16, CR line ends, metadata before the header) keep
// promises of their own: a pH within -2 ... 16, a potential within -3000 ... 3000 mV, a
// volume unit that is one the reader names, and a report of the columns that is not empty.

#include "analysis/measured_data.h"
#include "model/failure.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "measured data: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    corvane::analysis::ColumnChoice columns;
    if (text.starts_with('@')) {
        const std::size_t end = text.find('\n');
        const std::string_view choice =
            text.substr(1, end == std::string_view::npos ? end : end - 1);
        const std::size_t split = choice.find(';');
        columns.volume = std::string(choice.substr(0, split));
        if (split != std::string_view::npos) {
            columns.pH = std::string(choice.substr(split + 1));
        }
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    try {
        const corvane::analysis::MeasuredData read =
            corvane::analysis::readMeasuredData(text, columns);
        if (read.points.empty()) {
            fault("read no points without failing");
        }
        for (std::size_t i = 0; i < read.points.size(); ++i) {
            const auto& point = read.points[i];
            if (!std::isfinite(point.volume) || !std::isfinite(point.pH) || point.volume < 0) {
                fault("a point that is not a finite volume of 0 or more and a finite pH");
            }
            const bool potential = read.reading == corvane::analysis::Reading::Potential;
            if (!potential && !(point.pH >= corvane::analysis::lowestPh &&
                                point.pH <= corvane::analysis::highestPh)) {
                fault("a pH outside -2 ... 16 read without failing");
            }
            if (potential && !(std::fabs(point.pH) <= corvane::analysis::largestPotential)) {
                fault("a potential beyond 3000 mV read without failing");
            }
            if (i > 0 && (point.volume < read.points[i - 1].volume ||
                          point.line <= read.points[i - 1].line)) {
                fault("volumes that decrease or lines out of order");
            }
        }
        if (corvane::analysis::columnsText(read).empty() || read.volumeColumn.empty() ||
            read.pHColumn.empty()) {
            fault("columns read without a name");
        }
        if (read.skippedLines >= read.points.front().line) {
            fault("more lines skipped before the header than precede the data");
        }
    } catch (const corvane::Failure& failure) {
        if (failure.message().empty()) {
            fault("a failure without a message");
        }
    }
    return 0;
}
