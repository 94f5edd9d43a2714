// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measured titrations as people export them: one point per line, the volume of titrant
// added (mL) and the pH, from a burette and a pH meter or an autotitrator.
//
// The format read:
//   - fields separated by a comma, a semicolon, a tab or spaces, the same in every line; the
//     separator is taken from the first line that starts like a number (else the first line):
//     a tab, else a semicolon, else spaces when splitting at spaces leaves at least two fields
//     none of which starts or ends with a comma, else a comma;
//   - where the separator is not a comma, a decimal comma ("7,45") reads as a decimal point;
//   - an optional header line, the first line that is read, recognised by a field that is not
//     a number; fields may be in double quotes;
//   - blank lines and lines whose first non-blank character is '#' are skipped;
//   - UTF-8 with or without a byte order mark, lines ending in "\n" or "\r\n".
// The columns: those the caller names (by header name, in any letter case, or by number from
// 1); else, when a header of more than two columns names a volume column (its first word v,
// vol or volume, or a name holding "volume") and a pH column (first word ph), those; else the
// first two columns that hold numbers in the first data line.
//
// It is strict: every data line holds as many fields as the first, its chosen fields are
// finite numbers, the volumes are not negative and never decrease (equal volumes are allowed:
// a reading repeated without more titrant). A line that breaks a rule fails the whole read
// with FailureKind::Data naming the line number, the line and the rule. Nothing is dropped.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::analysis {

struct MeasuredPoint {
    double volume = 0;    // mL of titrant added
    double pH = 0;        // as read
    std::size_t line = 0; // in the file, from 1
};

struct MeasuredData {
    std::vector<MeasuredPoint> points; // in the order of the file
    std::string volumeColumn;          // the header's name, or "column N" without a header
    std::string pHColumn;
};

// A column by header name or by number from 1; empty for the automatic choice.
struct ColumnChoice {
    std::string volume;
    std::string pH;
};

// Bounds that keep a file from exhausting memory: far beyond any titration measured.
inline constexpr std::size_t maxMeasuredPoints = 1'000'000;
inline constexpr std::size_t maxMeasuredFileBytes = 64u * 1024u * 1024u;

// Reads the text of a data file. Fails with FailureKind::Data for a line that cannot be read
// (with its number, text and why), a header without the named columns, or a file with no
// points; with FailureKind::Length for more than maxMeasuredPoints points.
MeasuredData readMeasuredData(std::string_view text, const ColumnChoice& columns = {});

// Reads the file at `path` as readMeasuredData does; fails with FailureKind::File when it
// cannot be read or is larger than maxMeasuredFileBytes, naming the path.
MeasuredData readMeasuredFile(const std::string& path, const ColumnChoice& columns = {});

// Fails with FailureKind::Data, naming `task`, when `data` has fewer than `needed` points.
void requirePoints(const MeasuredData& data, std::size_t needed, std::string_view task);

// Returns: the columns and units read, for reports: `"Volume (mL)" in mL, pH from "pH"`.
std::string columnsText(const MeasuredData& data);

// The volumes and pH values of `data` in two lists, for the chemistry's calls.
std::vector<double> volumesOf(const MeasuredData& data);

} // namespace corvane::analysis
