// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/compute_request.h"

#include "model/failure.h"
#include "form/form_rules.h"
#include "model/molar_fraction.h"
#include "form/number_parsing.h"
#include "model/results_block.h"

#include <exception>
#include <optional>
#include <string>

namespace corvane {

namespace {

// A pKa or single pH text is reported as "Not a float", carrying the reason as its cause.
double parseFloatField(const Form& form, Control entry) {
    try {
        return parseNumber(form.text(entry));
    } catch (const Failure&) {
        std::throw_with_nested(Failure(FailureKind::Value, "Not a float"));
    }
}

struct PhRequest {
    double ini;
    double fin;
    double step;
};

std::optional<PhRequest> readPhRequest(const Form& form) {
    const std::string mode = form.caption(Control::CuantosPH);
    if (mode == oneValueMode) {
        const double pH = parseFloatField(form, Control::PHvalue);
        return PhRequest{pH, pH, 0.1};
    }
    if (mode == rangeMode) {
        const double ini = parseNumber(form.text(Control::pHini));
        const double fin = parseNumber(form.text(Control::pHend));
        const double step = parseNumber(form.text(Control::phsteep));
        return PhRequest{ini, fin, step};
    }
    return std::nullopt;
}

} // namespace

int getNumpks(const Form& form) {
    return countForCaption(form.caption(Control::numpKs));
}

std::vector<double> getALLPKs(const Form& form) {
    const auto count = static_cast<std::size_t>(getNumpks(form));
    std::vector<double> pks;
    pks.reserve(count);
    for (std::size_t a = 0; a < count; ++a) {
        pks.push_back(parseFloatField(form, Entrada(a)));
    }
    return pks;
}

void okEnviar(Form& form) {
    form.setEnabled(Control::Graficar, false);
    std::vector<double> pks = getALLPKs(form);
    const std::optional<PhRequest> request = readPhRequest(form);
    if (!request) {
        return;
    }
    Molar_fraction model(std::move(pks), request->ini, request->fin, request->step);
    const std::string block = resultsBlock(model.getvalues());
    form.appendResults(block);
    form.setEnabled(Control::Graficar, true);
}

} // namespace corvane
