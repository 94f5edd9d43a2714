// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The enabling rules that lead a user through count -> pKa values -> mode -> compute ->
// plot. They only enable and disable controls; they never clear or check a text.

#include "form/form.h"

#include <optional>
#include <string_view>

namespace corvane {

// A drop-down handler receives the chosen entry's text, or nothing for the blank entry.
using Choice = std::optional<std::string_view>;

inline constexpr std::string_view oneValueMode = "One pH value";
inline constexpr std::string_view rangeMode = "pH Range";

// "1 pKa" -> 1, "2 pKas" ... "6 pKas" -> 2 ... 6; anything else -> 0.
int countForCaption(std::string_view caption);

// Count chosen: pKa1 ... pKak open, the others close (keeping their texts).
void seleccionar(Form& form, Choice seleccion);
// pKa panel "ok": the mode drop-down opens, for the rest of the run.
void okButton(Form& form);
// Closes every control of the range panel.
void disabledphentrys(Form& form);
// Mode chosen: closes every pH input and both action buttons, then opens the chosen
// mode's inputs and the compute button (nothing for the blank entry).
void selectphnum(Form& form, Choice select);

} // namespace corvane
