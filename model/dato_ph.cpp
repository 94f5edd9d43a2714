#include "dato_ph.h"

#include "number_text.h"

namespace corvane {

void Dato_pH::appendText(std::string& out) const {
    appendPhText(out, ph_);
    out += '\t';
    for (double fraction : data_) {
        appendFractionText(out, fraction);
        out += "\t\t";
    }
}

std::string Dato_pH::text() const {
    std::string out;
    appendText(out);
    return out;
}

} // namespace corvane
