// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Curve colours: ten distinct colours (the "tab10" palette) taken in turn and continued
// across every curve of a window, so a window holding seven or more curves never repeats
// a colour within its first ten.

#include <QColor>
#include <cstddef>

namespace corvane {

inline constexpr std::size_t paletteSize = 10;

// The colour of the curve with this index in its window (0 for the window's first curve);
// the sequence starts again after ten curves.
QColor curveColour(std::size_t curveIndex);

} // namespace corvane
