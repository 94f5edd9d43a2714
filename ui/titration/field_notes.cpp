// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/titration/field_notes.h"

#include <QFontMetrics>

namespace corvane {

FieldNotes::FieldNotes(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("fieldNotes"));
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color: #c00000"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMinimumHeight(2 * fontMetrics().lineSpacing() + 4);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void FieldNotes::report(const QString& message, QWidget* atFault) {
    clear();
    setText(message);
    if (atFault != nullptr) {
        atFault_ = atFault;
        atFaultStyle_ = atFault->styleSheet();
        atFault->setStyleSheet(atFaultStyle_ + QStringLiteral("border: 2px solid #c00000;"));
    }
}

void FieldNotes::clear() {
    QLabel::clear();
    if (atFault_) {
        atFault_->setStyleSheet(atFaultStyle_);
    }
    atFault_.clear();
    atFaultStyle_.clear();
}

} // namespace corvane
