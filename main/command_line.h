// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line asks of `corvane`, decided before any QApplication exists: help,
// the version and a usage error need no display and never open a window.

#include <QString>
#include <QStringList>

namespace corvane {

inline constexpr int exitSuccess = 0;
inline constexpr int exitUsage = 2;

struct CommandLineDecision {
    bool openWindow = false; // when false, print the texts and leave with exitCode
    int exitCode = exitSuccess;
    QString standardOutput;
    QString standardError;
};

// `arguments` are the program's words, argv[0] first. The options Qt's GUI application reads
// itself (-platform, -style, ...) are accepted and left to it; anything else unknown, and any
// word that is not an option, is a usage error (exit code 2, a usage message on stderr).
CommandLineDecision decideFromCommandLine(const QStringList& arguments);

} // namespace corvane
