// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A wait cursor for the life of a scope: long requests show it, and it goes away however
// the request ends, failures included.

#include <QCursor>
#include <QGuiApplication>

namespace corvane {

class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace corvane
