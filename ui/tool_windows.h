// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Tools" menu of the main window and the windows it opens: the acid library, whose
// choice fills the main form as a user would, the solution and titration window, whose
// first component is the main form's acid when it opens, and the complex-equilibria window.
// Each window is made on first use and kept, so opening one again raises it with what it
// held.

#include "data/acid_library.h"
#include "form/titration_request.h"

#include <QPointer>
#include <memory>
#include <optional>

class QAction;

namespace corvane {

class AcidLibraryDialog;
class EquilibriaWindow;
class GraficaApp;
class TitrationWindow;

class ToolWindows {
public:
    // Puts "Tools" between "File" and "help" of `app`'s menu bar: "Acid library…" (Ctrl+L),
    // "Solution and titration…" (Ctrl+T) and "Complex equilibria…" (Ctrl+E). `app` must
    // outlive this object.
    explicit ToolWindows(GraficaApp& app);
    // Closes the titration and equilibria windows (the library dialog goes with the main
    // window).
    ~ToolWindows();
    ToolWindows(const ToolWindows&) = delete;
    ToolWindows& operator=(const ToolWindows&) = delete;

    void openLibrary();
    void openTitration();
    void openEquilibria();

    // Fills the main form with the acid of `entry` as a user would: the count drop-down set to
    // its number of pKa values through the count handler, pKa1 ... pKan given the values in
    // entry order as their shortest texts. Nothing else of the form changes. The titration
    // window takes the entry (its name, charge and, for a substance, equivalents of base) from
    // the form for as long as the form holds its values.
    void chooseAcid(const LibraryEntry& entry);
    // Fills the main form with `pks` the same way ("Use fitted values" of the titration
    // window's fit); the acid's name is not known then, so the library choice is not kept.
    void typePkas(const std::vector<double>& pks);

    // The main form's acid as a component row: the library entry chosen last when the form
    // still holds exactly its pKa values, else typed values of charge 0 and no equivalents. Fails
    // with an InputFailure naming no field when the form has no pKa count or a pKa is not a number.
    ComponentRow mainFormAcid() const;

    // Null until first opened.
    AcidLibraryDialog* library() const;
    TitrationWindow* titration() const { return titration_.get(); }
    QAction& libraryAction() { return *libraryAction_; }
    QAction& titrationAction() { return *titrationAction_; }
    EquilibriaWindow* equilibria() const { return equilibria_.get(); }
    QAction& equilibriaAction() { return *equilibriaAction_; }

private:
    GraficaApp& app_;
    std::optional<LibraryEntry> chosen_;  // the last entry chosen from the library
    QPointer<AcidLibraryDialog> library_; // a child of the main window
    std::unique_ptr<TitrationWindow> titration_;
    std::unique_ptr<EquilibriaWindow> equilibria_;
    QAction* libraryAction_;    // owned by the menu
    QAction* titrationAction_;  // owned by the menu
    QAction* equilibriaAction_; // owned by the menu
};

} // namespace corvane
