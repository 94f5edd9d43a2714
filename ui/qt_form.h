// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The form rules and the compute request run against the real widgets through this
// adapter: entry texts, drop-down captions, enabled flags and the results area.

#include "form/form.h"

namespace corvane {

class GraficaApp;

class QtForm final : public Form {
public:
    explicit QtForm(GraficaApp& app) : app_(app) {}

    std::string text(Control entry) const override;
    std::string caption(Control dropDown) const override;
    bool isEnabled(Control control) const override;
    void setEnabled(Control control, bool enabled) override;
    // Inserts at the end of the area without moving the view.
    void appendResults(std::string_view text) override;

private:
    GraficaApp& app_;
};

} // namespace corvane
