// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/curve_palette.h"

#include <array>

namespace corvane {

QColor curveColour(std::size_t curveIndex) {
    static constexpr std::array<QRgb, paletteSize> tab10{
        0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd,
        0x8c564b, 0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf,
    };
    return QColor::fromRgb(tab10[curveIndex % paletteSize]);
}

} // namespace corvane
