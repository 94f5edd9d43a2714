// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A drop-down or spin box in a scrolling panel turns under the wheel of someone who only
// scrolls past it. Under wheelTurnsOnlyWithFocus it takes the wheel only once it has the
// focus (a click or Tab gives it); otherwise the wheel goes on to what holds it, so the panel
// scrolls.

class QWidget;

namespace corvane {

// Applies the rule to every combo box and spin box inside `root` now (call it again for
// ones added later): their focus policy becomes Qt::StrongFocus, so the wheel gives no
// focus, and a wheel event over one without focus passes to its parent.
void wheelTurnsOnlyWithFocus(QWidget& root);

} // namespace corvane
