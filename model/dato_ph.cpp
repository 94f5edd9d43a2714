// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/dato_ph.h"

#include "model/number_text.h"

namespace corvane {

void appendRowText(std::string& out, double ph, std::span<const double> fractions) {
    appendPhText(out, ph);
    out += '\t';
    for (double fraction : fractions) {
        appendFractionText(out, fraction);
        out += "\t\t";
    }
}

void Dato_pH::appendText(std::string& out) const {
    appendRowText(out, ph_, data_);
}

std::string Dato_pH::text() const {
    std::string out;
    appendText(out);
    return out;
}

} // namespace corvane
