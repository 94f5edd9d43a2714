// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Points named by number, as people write them: "3,7-9" is points 3, 7, 8 and 9, counted
// from 1 in the order of the file. Blanks around the items are allowed.

#include <cstddef>
#include <string_view>
#include <vector>

namespace corvane::analysis {

// Marks the points `list` names in `marks` (one per point). Fails with FailureKind::Value
// naming an item that is not N or N-M with 1 <= N <= M <= marks.size().
void markPoints(std::string_view list, std::vector<bool>& marks);

} // namespace corvane::analysis
