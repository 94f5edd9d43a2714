// SPDX-License-Identifier: GPL-3.0-or-later
// A drop-down and a spin box in a scrolling panel under wheelTurnsOnlyWithFocus: the wheel
// over them scrolls the panel until they have the focus, then turns them.

#include "desktop/wheel_focus.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace corvane {
namespace {

void turnDown(QWidget& widget) {
    const QPointF centre(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent event(centre, widget.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

class WheelFocus : public ::testing::Test {
protected:
    WheelFocus() {
        auto* panel = new QWidget;
        auto* layout = new QVBoxLayout(panel);
        button = new QPushButton(QStringLiteral("elsewhere"), panel);
        combo = new QComboBox(panel);
        combo->addItems({QStringLiteral("None (ideal)"), QStringLiteral("Davies")});
        spin = new QSpinBox(panel);
        spin->setValue(5);
        layout->addWidget(button);
        layout->addWidget(combo);
        layout->addWidget(spin);
        layout->addSpacing(2000); // taller than the view: the panel scrolls
        scroll.setWidget(panel);
        scroll.resize(300, 200);
        wheelTurnsOnlyWithFocus(scroll);
        scroll.show();
        QApplication::processEvents();
        button->setFocus();
    }

    QScrollArea scroll;
    QPushButton* button;
    QComboBox* combo;
    QSpinBox* spin;
};

TEST_F(WheelFocus, WithoutFocusTheWheelScrollsThePanel) {
    for (QWidget* control : std::initializer_list<QWidget*>{combo, spin}) {
        const int before = scroll.verticalScrollBar()->value();
        turnDown(*control);
        EXPECT_GT(scroll.verticalScrollBar()->value(), before) << "the panel did not scroll";
        EXPECT_FALSE(control->hasFocus()) << "the wheel gave the focus";
    }
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(spin->value(), 5);
}

TEST_F(WheelFocus, WithFocusTheWheelTurnsTheControl) {
    combo->setFocus();
    QApplication::processEvents();
    turnDown(*combo);
    EXPECT_EQ(combo->currentIndex(), 1);
    spin->setFocus();
    QApplication::processEvents();
    turnDown(*spin);
    EXPECT_EQ(spin->value(), 4);
}

} // namespace
} // namespace corvane
