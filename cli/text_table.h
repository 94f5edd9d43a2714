// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Columns aligned for reading in a terminal, and the number texts that fill them; all of it
// independent of the process locale.

#include <string>
#include <vector>

namespace corvane::cli {

class TextTable {
public:
    explicit TextTable(std::vector<std::string> header) { rows_.push_back(std::move(header)); }

    void addRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

    // Every column left-aligned and as wide as its widest cell, two spaces apart, each line
    // prefixed with `indent`; no trailing spaces.
    std::string text(const std::string& indent = "") const;

private:
    std::vector<std::vector<std::string>> rows_;
};

// `decimals` digits after the point ("2.8724"); inf, -inf and nan for the non-finite.
std::string fixedText(double value, int decimals);
// `digits` significant digits in exponent form ("1.342e-03").
std::string scientificText(double value, int digits);

} // namespace corvane::cli
