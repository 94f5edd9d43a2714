// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A write-only device that accepts `capacity` bytes, then either takes less than it is
// given without a word (as a file on a full disk does part-way through a write) or reports
// an error.

#include <QByteArray>
#include <QIODevice>
#include <algorithm>

namespace corvane::testing {

class FailingDevice : public QIODevice {
public:
    enum class Mode { ShortCount, Error };
    FailingDevice(qint64 capacity, Mode mode) : capacity_(capacity), mode_(mode) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    QByteArray received;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 room = capacity_ - received.size();
        if (room <= 0 && mode_ == Mode::Error) {
            setErrorString(QStringLiteral("device full"));
            return -1;
        }
        const qint64 taken = std::min(room, size);
        received.append(data, taken);
        return taken;
    }

private:
    qint64 capacity_;
    Mode mode_;
};

} // namespace corvane::testing
