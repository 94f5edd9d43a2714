// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The compute request behind the "ok" beside the pH inputs, and the two readers of the pKa
// inputs that the plot shares. It works on the form's texts only; the enabling rules keep
// the user from reaching it in the wrong state.

#include "form/form.h"

#include <vector>

namespace corvane {

// Returns: the pKa count the count drop-down's caption names, 0 when none is chosen.
int getNumpks(const Form& form);

// The first getNumpks() pKa texts as numbers, in entry order. A text that is not a number
// fails with FailureKind::Value "Not a float", the conversion failure nested as its cause.
std::vector<double> getALLPKs(const Form& form);

// Disables the plot button, reads the form, runs the model and appends one results block;
// enables the plot button on success. With no mode chosen it stops silently after reading
// the pKa values. Any failure leaves the results area untouched and the plot button off.
void okEnviar(Form& form);

} // namespace corvane
