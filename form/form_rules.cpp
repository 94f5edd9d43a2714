// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/form_rules.h"

#include <array>
#include <utility>

namespace corvane {

// The caption must match a table entry exactly, including case and spacing.
int countForCaption(std::string_view caption) {
    static constexpr std::array<std::pair<std::string_view, int>, 6> captions{{
        {"1 pKa", 1},
        {"2 pKas", 2},
        {"3 pKas", 3},
        {"4 pKas", 4},
        {"5 pKas", 5},
        {"6 pKas", 6},
    }};
    for (const auto& [text, count] : captions) {
        if (text == caption) {
            return count;
        }
    }
    // Zero doubles as "no count chosen": seleccionar then opens no pKa field.
    return 0;
}

void seleccionar(Form& form, Choice seleccion) {
    const int count = seleccion ? countForCaption(*seleccion) : 0;
    // Every field is closed before the first k are opened, so going from five pKas to two leaves
    // no later field open.
    for (std::size_t k = 0; k < pKaFieldCount; ++k) {
        form.setEnabled(Entrada(k), false);
    }
    // Entrada casts without a range check, so a count from the caption table must not exceed the
    // number of Entrada controls.
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
        form.setEnabled(Entrada(k), true);
    }
}

void okButton(Form& form) {
    form.setEnabled(Control::CuantosPH, true);
}

void disabledphentrys(Form& form) {
    for (Control control : rangePanelControls) {
        form.setEnabled(control, false);
    }
}

// Closing everything first means a switch of mode cannot leave the other mode's inputs open.
// Graficar stays closed in every branch.
void selectphnum(Form& form, Choice select) {
    disabledphentrys(form);
    form.setEnabled(Control::PHvalue, false);
    form.setEnabled(Control::buttonEnviar, false);
    form.setEnabled(Control::Graficar, false);
    // An empty Choice equals neither mode text, so the blank entry falls through to the early
    // return with everything closed.
    if (select == rangeMode) {
        for (Control control : rangePanelControls) {
            form.setEnabled(control, true);
        }
    } else if (select == oneValueMode) {
        form.setEnabled(Control::PHvalue, true);
    } else {
        return;
    }
    form.setEnabled(Control::buttonEnviar, true);
}

} // namespace corvane
