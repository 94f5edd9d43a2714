// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt_form.h"

#include "ui/grafica_app.h"
#include "ui/results_area.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <stdexcept>

namespace corvane {

namespace {

// Finds the concrete widget type behind a form control. qobject_cast yields null for a null
// pointer as well as for a wrong type, so both end in the logic_error and the returned reference
// is valid.
template <typename Widget> Widget& as(QWidget* widget, Control control) {
    auto* typed = qobject_cast<Widget*>(widget);
    if (typed == nullptr) {
        throw std::logic_error("control " + std::to_string(static_cast<int>(control)) +
                               " is not a " + Widget::staticMetaObject.className());
    }
    return *typed;
}

} // namespace

std::string QtForm::text(Control entry) const {
    return as<QLineEdit>(app_.control(entry), entry).text().toStdString();
}

std::string QtForm::caption(Control dropDown) const {
    return as<QComboBox>(app_.control(dropDown), dropDown).currentText().toStdString();
}

// Qt counts a widget as disabled while an ancestor is, so this can be false even after
// setEnabled(control, true).
bool QtForm::isEnabled(Control control) const {
    return app_.control(control)->isEnabled();
}

void QtForm::setEnabled(Control control, bool enabled) {
    app_.control(control)->setEnabled(enabled);
}

void QtForm::appendResults(std::string_view text) {
    // The size goes along because a string_view need not end in a null character.
    appendWithoutScrolling(*app_.textResults,
                           QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace corvane
