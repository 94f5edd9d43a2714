// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text that names a distribution diagram: it is both the plot window's title and the
// key under which an open window is found again.

#include <span>
#include <string>
#include <string_view>

namespace corvane {

// "pk1: 4.76\t pk2: 7.2\t " : one "pk<k>: <value>\t " per pKa in entry order, each value in
// its shortest round-trip text (10 reads 10.0, 1e-05 stays 1e-05). Empty for no pKa.
std::string plotTitle(std::span<const double> pks);

// The title as a window's title bar shows it: a title bar draws a tab as a glyph of its own
// ("pk1: 4.76⇥"), so each tab is a space and the spaces at the end go. The words stay.
// Returns: "pk1: 4.76  pk2: 7.2" for "pk1: 4.76\t pk2: 7.2\t ".
std::string shownTitle(std::string_view title);

} // namespace corvane
