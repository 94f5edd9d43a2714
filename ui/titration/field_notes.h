// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the titration window says what is wrong with an input: one note under the inputs,
// as wide as they are and with room for two lines kept free, so a message neither squeezes
// into a narrow column nor makes the form jump; the widget at fault gets a red frame.

#include <QLabel>
#include <QPointer>

namespace corvane {

class FieldNotes : public QLabel {
public:
    explicit FieldNotes(QWidget* parent);

    // Shows `message` and frames `atFault` (none for a fault of the sample as a whole).
    void report(const QString& message, QWidget* atFault);
    // Clears the message and the frame.
    void clear();

    // The widget framed now, or null.
    QWidget* atFault() const { return atFault_.data(); }

private:
    QPointer<QWidget> atFault_;
    QString atFaultStyle_;
};

} // namespace corvane
