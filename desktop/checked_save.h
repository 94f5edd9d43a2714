// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a file whole or not at all. Every failure is a Failure of kind File whose message
// is "could not save "<file>": <reason>", the file named with the platform's separators.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace corvane {

// Writes `bytes` to an open device in one write. A short count fails as surely as an error
// does: devices may accept less than they were given without setting one. `fileName` is
// the name the failure gives.
void writeAll(QIODevice& device, const QByteArray& bytes, const QString& fileName);

// Writes `bytes` through a temporary file that replaces `fileName` only once all of them
// are in it; on a failure the old file, if any, stays as it was.
void saveBytes(const QString& fileName, const QByteArray& bytes);

// The Failure for `fileName` with `reason`, for checks made before anything is written.
[[noreturn]] void failToSave(const QString& fileName, const QString& reason);

} // namespace corvane
