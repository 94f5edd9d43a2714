// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/fit_report_heading.h"

#include "form/sample.h"
#include "model/number_text.h"

namespace corvane {

namespace {

// "25", not "25.0": a figure as a person writes it.
std::string figure(double value) {
    // The result depends on shortestText writing a whole number with a trailing ".0": "25.0" loses
    // its last two characters and becomes "25", while "0.05" stays as it is.
    std::string text = shortestText(value);
    // The size test comes first because size() - 2 would wrap around on a text shorter than two
    // characters.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) {
        text.resize(text.size() - 2);
    }
    return text;
}

// The components and strong acid and base of `sample`, "; " between them.
std::string contents(const Sample& sample) {
    std::string text;
    for (std::size_t i = 0; i < sample.components.size(); ++i) {
        const SampleComponent& component = sample.components[i];
        // Each component ends with "; " itself, so the strong acid text can follow directly and a
        // sample without components starts at "strong acid".
        text += componentName(sample, i) + " (pKa " + pkaListText(component.acid.pks) + "; " +
                figure(component.acid.concentration) + " mol/L); ";
    }
    return text + "strong acid " + figure(sample.strongAcid) + " mol/L; strong base " +
           figure(sample.strongBase) + " mol/L";
}

std::string titrantText(const TitrationRequest& request) {
    switch (request.setup.titrant) {
    case Titrant::StrongBase:
        return "strong base (NaOH) " + figure(request.setup.titrantConcentration) + " mol/L";
    case Titrant::StrongAcid:
        return "strong acid (HCl) " + figure(request.setup.titrantConcentration) + " mol/L";
    // Leaves the switch for the return below it, which describes the titrant with the same wording
    // as the sample. No titrantConcentration is printed in this case, since the solution's own
    // concentrations appear in the text.
    case Titrant::Solution:
        break;
    }
    return "solution of " + contents(request.titrant);
}

} // namespace

std::string fitReportHeading(const TitrationRequest& request, std::string_view dataFile,
                             std::string_view version, std::string_view date) {
    const Sample& sample = request.sample;
    return "Corvane " + std::string(version) + " fit report\nDate: " + std::string(date) +
           "\nData file: " + std::string(dataFile) +
           "\nSample: " + figure(request.setup.sampleVolume) + " mL; " + contents(sample) +
           "; activities " + (sample.activity == ActivityModel::Davies ? "Davies" : "ideal") +
           "\nTitrant: " + titrantText(request) + "\n";
}

} // namespace corvane
