#include "results_file.h"

#include "failure.h"

#include <QDir>
#include <QIODevice>
#include <QSaveFile>
#include <QStringEncoder>

namespace corvane {

namespace {

[[noreturn]] void fail(const QString& fileName, const QString& reason) {
    throw Failure(FailureKind::File, "could not save \"" +
                                         QDir::toNativeSeparators(fileName).toStdString() +
                                         "\": " + reason.toStdString());
}

QString deviceReason(const QIODevice& device, const QString& otherwise) {
    const QString reason = device.errorString();
    return reason.isEmpty() || reason == QStringLiteral("Unknown error") ? otherwise : reason;
}

} // namespace

void writeResultsText(QIODevice& device, QStringView text, const QString& fileName) {
    // Stateless: a stateful encoder would hold back a trailing lone surrogate as the start of
    // a pair still to come, and drop it without an error.
    QStringEncoder toUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes = toUtf8.encode(text);
    if (toUtf8.hasError()) {
        fail(fileName, QStringLiteral("the text holds characters that UTF-8 cannot represent"));
    }
    bytes.append('\n');

    const qint64 written = device.write(bytes);
    if (written < 0) {
        fail(fileName, deviceReason(device, QStringLiteral("the write failed")));
    }
    if (written != bytes.size()) {
        fail(fileName, deviceReason(device, QStringLiteral("only %1 of %2 bytes could be written")
                                                .arg(written)
                                                .arg(bytes.size())));
    }
}

void saveResults(const QString& fileName, QStringView text) {
    QSaveFile file(fileName);
    // Unbuffered, so that a short write shows in write()'s count: a buffered one is only
    // flushed inside commit(), which ignores a short flush and commits the truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(fileName, file.errorString());
    }
    try {
        writeResultsText(file, text, fileName);
    } catch (...) {
        // A short write sets no error, so commit() would otherwise put a truncated file in
        // place of the old one.
        file.cancelWriting();
        throw;
    }
    if (!file.commit()) {
        fail(fileName, file.errorString());
    }
}

} // namespace corvane
