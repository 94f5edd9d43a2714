// SPDX-License-Identifier: GPL-3.0-or-later
// What the window does when the user acts: the form rules, the compute request, saving and
// the About box. Failures travel on to the event-loop boundary.

#include "desktop/busy_cursor.h"
#include "desktop/dialogs.h"
#include "form/compute_request.h"
#include "model/failure.h"
#include "ui/grafica_app.h"
#include "ui/results_area.h"
#include "ui/results_file.h"
#include "ui/tool_windows.h"

#include <QApplication>

namespace corvane {

int GraficaApp::run() {
    Principal->show();
    return QApplication::exec();
}

void GraficaApp::seleccionar(Choice seleccion) {
    corvane::seleccionar(form_, seleccion);
}
void GraficaApp::okButton() {
    corvane::okButton(form_);
}
void GraficaApp::disabledphentrys() {
    corvane::disabledphentrys(form_);
}
void GraficaApp::selectphnum(Choice select) {
    corvane::selectphnum(form_, select);
}

void GraficaApp::okEnviar() {
    // A whole-range table takes a noticeable moment.
    const BusyCursor busy;
    corvane::okEnviar(form_);
}

void GraficaApp::okGraficar() {
    // Reads the pKa inputs afresh: the count and texts at the press, not at the last compute.
    plots_.draw(getALLPKs(form_));
}

void GraficaApp::onSave() {
    // Qt reads "*.*" literally, which would hide every name without a dot.
    const QStringList filters{QStringLiteral("All Files (*)"),
                              QStringLiteral("Python Files (*.py)"),
                              QStringLiteral("Text Document (*.txt)")};
    const std::optional<dialogs::SaveChoice> chosen =
        dialogs::saveFileName(Principal.get(), QStringLiteral("Save"), filters);
    if (!chosen) {
        return;
    }
    try {
        saveResults(chosen->fileName, areaText(*textResults));
    } catch (const Failure& failure) {
        // Someone whose save failed unseen would believe the results were kept.
        dialogs::warning(Principal.get(), QStringLiteral("Corvane: Save failed"),
                         QString::fromStdString(failure.message()));
        throw;
    }
}

ToolWindows& GraficaApp::addTools() {
    if (!tools_) {
        tools_ = std::make_unique<ToolWindows>(*this);
    }
    return *tools_;
}

void GraficaApp::About() {
    dialogs::information(
        Principal.get(), QStringLiteral("About Corvane"),
        QStringLiteral("Corvane 1.1\n\n"
                       "Species distribution of polyprotic acids: the table of fractions "
                       "and the distribution diagram, with log scale, pKa lines and log "
                       "concentration views.\n"
                       "Tools: the acid library (acids and the substances made of them) and "
                       "the solution and titration window (pH, titration curves, end points, "
                       "buffer capacity, the log concentration diagram and the fit of "
                       "measured titrations), and the complex equilibria window (metal–ligand "
                       "complexes, hydrolysis and precipitates from formation constants).\n"
                       "corvane-calc computes the same from the command line.\n\n"
                       "Written by the Corvane authors."));
}

} // namespace corvane
