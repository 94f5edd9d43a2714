// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a reader of a titration curve should know beside its numbers, for the window and the
// calculator alike.

#include "model/titration.h"

#include <optional>
#include <span>
#include <string>

namespace corvane {

// Returns: the Davies range warning (davies.h) for the largest ionic strength along `curve`,
// its first point (the sample itself) included; nothing when every point lies within range,
// as an ideal curve's do (their ionic strength is not computed: 0).
std::optional<std::string> curveDaviesWarning(std::span<const TitrationPoint> curve);

} // namespace corvane
