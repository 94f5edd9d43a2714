// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/wheel_focus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWheelEvent>
#include <QWidget>

namespace corvane {

namespace {

// Hands the wheel to the parents of `control` in turn until one takes it: as the
// application does with an ignored wheel event from the window system, but for every event,
// since it propagates none that a program sent.
void passOn(QWidget& control, const QWheelEvent& event) {
    QPointF position = event.position();
    QWidget* from = &control;
    for (QWidget* up = control.parentWidget(); up != nullptr && !from->isWindow();
         up = up->parentWidget()) {
        position = from->mapToParent(position);
        from = up;
        QWheelEvent passed(position, event.globalPosition(), event.pixelDelta(), event.angleDelta(),
                           event.buttons(), event.modifiers(), event.phase(), event.inverted(),
                           event.source());
        passed.setAccepted(false);
        if (QCoreApplication::sendEvent(up, &passed) && passed.isAccepted()) {
            return;
        }
    }
}

class WheelWithFocus final : public QObject {
public:
    explicit WheelWithFocus(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && !widget->hasFocus()) {
                passOn(*widget, static_cast<const QWheelEvent&>(*event));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

template <typename Control> void watch(QWidget& root, QObject& filter) {
    for (Control* control : root.findChildren<Control*>()) {
        control->setFocusPolicy(Qt::StrongFocus);
        control->removeEventFilter(&filter); // installed once however often this runs
        control->installEventFilter(&filter);
    }
}

} // namespace

void wheelTurnsOnlyWithFocus(QWidget& root) {
    WheelWithFocus* filter = nullptr;
    for (QObject* child : root.children()) {
        if ((filter = dynamic_cast<WheelWithFocus*>(child)) != nullptr) {
            break;
        }
    }
    if (filter == nullptr) {
        filter = new WheelWithFocus(&root); // owned by root
    }
    watch<QComboBox>(root, *filter);
    watch<QAbstractSpinBox>(root, *filter);
}

} // namespace corvane
