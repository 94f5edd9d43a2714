// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The form in which library searches compare text: ASCII letters in lower case, and the
// accented Latin letters of UTF-8 text (U+00C0 to U+00FF, precomposed or followed by
// combining marks) reduced to their base letters, so "ACÉTIC" and "acetic" compare equal.
// Spaces, tabs, hyphens and underscores all separate words, as people type names with any
// of them ("sodium carbonate", "sodium-carbonate"): each run of them becomes one space, and
// none is kept at either end. Every other byte is kept as it is.

#include <string>
#include <string_view>

namespace corvane {

std::string foldedForSearch(std::string_view text);

} // namespace corvane
