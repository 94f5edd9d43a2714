// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/checked_save.h"

#include "model/failure.h"

#include <QDir>
#include <QIODevice>
#include <QSaveFile>

namespace corvane {

namespace {

QString deviceReason(const QIODevice& device, const QString& otherwise) {
    const QString reason = device.errorString();
    return reason.isEmpty() || reason == QStringLiteral("Unknown error") ? otherwise : reason;
}

} // namespace

void failToSave(const QString& fileName, const QString& reason) {
    throw Failure(FailureKind::File, "could not save \"" +
                                         QDir::toNativeSeparators(fileName).toStdString() +
                                         "\": " + reason.toStdString());
}

void writeAll(QIODevice& device, const QByteArray& bytes, const QString& fileName) {
    const qint64 written = device.write(bytes);
    if (written < 0) {
        failToSave(fileName, deviceReason(device, QStringLiteral("the write failed")));
    }
    if (written != bytes.size()) {
        failToSave(fileName,
                   deviceReason(device, QStringLiteral("only %1 of %2 bytes could be written")
                                            .arg(written)
                                            .arg(bytes.size())));
    }
}

void saveBytes(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    // Unbuffered, so that a short write shows in write()'s count: a buffered one is only
    // flushed inside commit(), which ignores a short flush and commits the truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failToSave(fileName, file.errorString());
    }
    // On a failure the file is never committed; its destructor discards the temporary.
    writeAll(file, bytes, fileName);
    if (!file.commit()) {
        failToSave(fileName, file.errorString());
    }
}

} // namespace corvane
