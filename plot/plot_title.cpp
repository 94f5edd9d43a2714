// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_title.h"

#include "model/number_text.h"

namespace corvane {

std::string plotTitle(std::span<const double> pks) {
    std::string title;
    for (std::size_t k = 0; k < pks.size(); ++k) {
        title += "pk";
        title += std::to_string(k + 1);
        title += ": ";
        appendShortestText(title, pks[k]);
        title += "\t ";
    }
    return title;
}

} // namespace corvane
