// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving the results text: UTF-8, "\n" line ends, the text followed by one more "\n".
// A save either replaces the file whole or leaves the old one as it was; every failure is
// a Failure of kind File whose message names the file and the reason.

#include <QString>
#include <QStringView>

class QIODevice;

namespace corvane {

// Writes `text` and the closing "\n" to an open device. A short count fails as surely as
// an error does: devices may accept less than they were given without setting one. Text
// that UTF-8 cannot hold (a lone surrogate) fails before anything is written.
void writeResultsText(QIODevice& device, QStringView text, const QString& fileName);

// Writes through a temporary file that replaces `fileName` only once everything is in it.
void saveResults(const QString& fileName, QStringView text);

} // namespace corvane
