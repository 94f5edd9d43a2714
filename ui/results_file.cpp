// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/results_file.h"

#include "desktop/checked_save.h"

#include <QStringEncoder>

namespace corvane {

namespace {

// The bytes of the file: `text` in UTF-8 and the closing "\n".
QByteArray resultsBytes(QStringView text, const QString& fileName) {
    // Stateless: a stateful encoder would hold back a trailing lone surrogate as the start of
    // a pair still to come, and drop it without an error.
    QStringEncoder toUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes = toUtf8.encode(text);
    if (toUtf8.hasError()) {
        failToSave(fileName,
                   QStringLiteral("the text holds characters that UTF-8 cannot represent"));
    }
    bytes.append('\n');
    return bytes;
}

} // namespace

void writeResultsText(QIODevice& device, QStringView text, const QString& fileName) {
    writeAll(device, resultsBytes(text, fileName), fileName);
}

void saveResults(const QString& fileName, QStringView text) {
    saveBytes(fileName, resultsBytes(text, fileName));
}

} // namespace corvane
