// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results area: a plain-text editor that the user may also type into, sized in
// characters and lines of its own font, with both scroll bars always present.

#include <QString>
#include <QStringView>

class QPlainTextEdit;
class QWidget;

namespace corvane {

inline constexpr int resultsColumns = 40;
inline constexpr int resultsLines = 24;

// An empty, editable area without line wrapping, resultsColumns x resultsLines of its font.
// Tab types a tab (the results are tab-separated); Ctrl+Tab and Ctrl+Shift+Tab move the
// keyboard focus on, so the area is no dead end for keyboard traversal.
QPlainTextEdit* makeResultsArea(QWidget* parent);

// Adds `text` at the very end, after whatever is there, leaving the view where it was.
void appendWithoutScrolling(QPlainTextEdit& area, QStringView text);

// Everything the area holds, as shown: blocks joined by "\n", nothing else altered.
QString areaText(const QPlainTextEdit& area);

} // namespace corvane
