// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/curve_table.h"

#include "model/number_text.h"

#include <algorithm>
#include <cstddef>
#include <map>

namespace corvane {

namespace {

void appendField(std::string& out, const std::string& field, char separator) {
    if (field.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

} // namespace

std::string curveTable(std::span<const CurveData> curves, char separator) {
    // Each curve's value at each of its pH values, the first one kept where a pH repeats.
    std::vector<std::map<double, double>> byPh(curves.size());
    std::vector<double> rows;
    for (std::size_t c = 0; c < curves.size(); ++c) {
        const CurveData& curve = curves[c];
        const std::size_t count = std::min(curve.pHs.size(), curve.values.size());
        for (std::size_t i = 0; i < count; ++i) {
            if (byPh[c].emplace(curve.pHs[i], curve.values[i]).second) {
                rows.push_back(curve.pHs[i]);
            }
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    std::string table = "pH";
    for (const CurveData& curve : curves) {
        table += separator;
        appendField(table, curve.label, separator);
    }
    table += '\n';
    for (const double pH : rows) {
        appendShortestText(table, pH);
        for (const std::map<double, double>& values : byPh) {
            table += separator;
            if (const auto found = values.find(pH); found != values.end()) {
                appendShortestText(table, found->second);
            }
        }
        table += '\n';
    }
    return table;
}

} // namespace corvane
