// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The forms a result can take on the standard output.

#include <string>
#include <string_view>

namespace corvane::cli {

enum class OutputFormat {
    Text, // for people; for `fractions`, the very text the window appends
    Csv,  // one header line, then comma-separated rows; numbers in shortest round-trip form
    Json, // one document; numbers in shortest round-trip form, NaN and infinities as null
};

// The names `--format` takes, in the order of the enumeration.
inline constexpr std::string_view formatNames[] = {"text", "csv", "json"};

// The format called `name`; the caller has checked that it is one of formatNames.
OutputFormat formatNamed(std::string_view name);

} // namespace corvane::cli
