// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A form held in memory: what the rules and the compute request need of a window, with
// every control enabled until a rule says otherwise.

#include "form/form.h"
#include "form/form_rules.h"

#include <map>
#include <string>

namespace corvane::testing {

class MemoryForm : public Form {
public:
    std::string text(Control entry) const override { return valueOf(texts, entry); }
    std::string caption(Control dropDown) const override { return valueOf(captions, dropDown); }
    bool isEnabled(Control control) const override {
        const auto it = enabled.find(control);
        return it == enabled.end() || it->second;
    }
    void setEnabled(Control control, bool on) override { enabled[control] = on; }
    void appendResults(std::string_view more) override { results += more; }

    std::map<Control, std::string> texts;
    std::map<Control, std::string> captions;
    std::map<Control, bool> enabled;
    std::string results;

private:
    static std::string valueOf(const std::map<Control, std::string>& values, Control control) {
        const auto it = values.find(control);
        return it == values.end() ? std::string() : it->second;
    }
};

// The state the main window opens in: only the count drop-down, the pKa panel's "ok" and
// the results area accept input.
inline void openAsTheWindowDoes(Form& form) {
    form.setEnabled(Control::numpKs, true);
    form.setEnabled(Control::botonOk, true);
    form.setEnabled(Control::textResults, true);
    form.setEnabled(Control::CuantosPH, false);
    form.setEnabled(Control::PHvalue, false);
    disabledphentrys(form);
    form.setEnabled(Control::buttonEnviar, false);
    form.setEnabled(Control::Graficar, false);
    for (std::size_t k = 0; k < pKaFieldCount; ++k) {
        form.setEnabled(Entrada(k), false);
    }
}

} // namespace corvane::testing
