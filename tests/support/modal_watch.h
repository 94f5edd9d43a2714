// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives a real modal dialog from inside its own event loop: while the watch lives, the
// first modal widget of type Dialog to open is handed to `handle` (which must close it).

#include <QApplication>
#include <QTimer>
#include <functional>

namespace corvane::testing {

template <typename Dialog> class ModalWatch {
public:
    explicit ModalWatch(std::function<void(Dialog&)> handle) : handle_(std::move(handle)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            poll_.stop();
            handle_(*dialog);
        });
        poll_.start(10);
    }
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

private:
    std::function<void(Dialog&)> handle_;
    QTimer poll_;
};

} // namespace corvane::testing
