// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Mouse and wheel events delivered straight to a widget, with fractional positions where a
// test needs them. QTest's helpers round to whole pixels and move the global cursor, which
// the offscreen platform does not track.

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace corvane::test {

inline void sendMouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget.mapTo(widget.window(), at), widget.mapToGlobal(at), button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

inline void press(QWidget& widget, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    sendMouse(widget, QEvent::MouseButtonPress, at, button, button);
}

inline void moveTo(QWidget& widget, QPointF at, Qt::MouseButtons held = Qt::NoButton) {
    sendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, held);
}

inline void release(QWidget& widget, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    sendMouse(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

inline void drag(QWidget& widget, QPointF from, QPointF to,
                 Qt::MouseButton button = Qt::LeftButton) {
    press(widget, from, button);
    moveTo(widget, (from + to) / 2, button);
    moveTo(widget, to, button);
    release(widget, to, button);
}

inline void wheel(QWidget& widget, QPointF at, QPoint angleDelta) {
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

} // namespace corvane::test
