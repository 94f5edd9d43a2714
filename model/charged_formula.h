// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A species of an acid written as a formula of the generic acid A: the protons it holds and
// its charge, "H3A", "H2A-", "HA2-", "A3-" for phosphoric acid, "H2A+", "HA", "A-" for
// glycine entered from H2Gly+.

#include <cstddef>
#include <string>

namespace corvane {

std::string speciesName(std::size_t protons, int charge);

} // namespace corvane
