// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_title.h"

#include "model/number_text.h"

#include <algorithm>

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

std::string shownTitle(std::string_view title) {
    std::string shown(title);
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    shown.erase(shown.find_last_not_of(' ') + 1);
    return shown;
}

} // namespace corvane
