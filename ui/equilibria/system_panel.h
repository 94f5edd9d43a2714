// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The head of the complex-equilibria window: where a system comes from (the library, a
// model file) and where it goes (a model file), and what is said of its constants: title,
// the ionic strength and temperature they hold at, their source.

#include "form/equilibria_request.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvane {

class SystemPanel : public QWidget {
public:
    explicit SystemPanel(QWidget* parent);

    // The library drop-down: its first entry is a prompt, the others the library's systems
    // by title, each with its key as item data.
    QComboBox& libraryChoice() const { return *library_; }
    QPushButton& loadButton() const { return *load_; }
    QPushButton& saveButton() const { return *save_; }

    static bool holds(EquilibriaInput input);
    QLineEdit& field(EquilibriaInput input) const;

    // Shows the system's title, ionic strength, temperature and source.
    void showSystem(const equilibria::System& system);

private:
    QComboBox* library_;
    QPushButton* load_;
    QPushButton* save_;
    QLineEdit* title_;
    QLineEdit* ionicStrength_;
    QLineEdit* temperature_;
    QLineEdit* source_;
};

} // namespace corvane
