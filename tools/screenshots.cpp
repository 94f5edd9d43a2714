// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the README's pictures. Fills a fresh main window with phosphoric acid, computes a pH
// range, opens its plot, titrates HCl + acetic acid in the solution and titration window,
// calculates copper(II) with glycine in the complex-equilibria window, and saves the main
// window, the plot window, the titration window and the equilibria window as PNG files into
// the folder named by the one argument. Run it on a real display or a virtual one (Xvfb),
// so that fonts and styles are those a person sees.

#include "desktop/checked_save.h"
#include "model/failure.h"
#include "plot/plot_title.h"
#include "plot/plot_window.h"
#include "plot/plot_windows.h"
#include "tools/window_picture.h"
#include "ui/equilibria/equilibria_window.h"
#include "ui/grafica_app.h"
#include "ui/titration/sample_panel.h"
#include "ui/titration/titration_window.h"
#include "ui/tool_windows.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <array>
#include <cstddef>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane {
namespace {

// Phosphoric acid at 25 °C: Ka = 7.11e-3, 6.32e-8, 4.5e-13 (Skoog, West, Holler and Crouch,
// Fundamentals of Analytical Chemistry, appendix of dissociation constants), as pKa.
constexpr std::array<std::string_view, 3> phosphoricPkaTexts{"2.15", "7.20", "12.35"};
constexpr std::array<double, 3> phosphoricPkas{2.15, 7.20, 12.35};

// Long enough for the windows to be mapped and laid out before they are drawn.
constexpr int settleMilliseconds = 1000;

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What a pick from the drop-down's popup does: the entry becomes current, then its handler
// runs with the entry's text.
template <typename Handler>
void choose(QComboBox& dropDown, std::string_view entry, Handler handler) {
    const int index = dropDown.findText(qtext(entry));
    if (index < 0) {
        throw std::runtime_error("the drop-down has no entry \"" + std::string(entry) + "\"");
    }
    dropDown.setCurrentIndex(index);
    handler(Choice{entry});
}

void computeAndPlot(GraficaApp& app) {
    choose(*app.numpKs, "3 pKas", [&](Choice choice) { app.seleccionar(choice); });
    for (std::size_t k = 0; k < phosphoricPkaTexts.size(); ++k) {
        app.Entrada[k]->setText(qtext(phosphoricPkaTexts[k]));
    }
    app.okButton();
    choose(*app.CuantosPH, rangeMode, [&](Choice choice) { app.selectphnum(choice); });
    app.pHini->setText(QStringLiteral("0"));
    app.pHend->setText(QStringLiteral("14"));
    app.phsteep->setText(QStringLiteral("1"));
    app.okEnviar();
    app.okGraficar();
}

// 25 mL of 0.05 M HCl and 0.05 M acetic acid titrated with 0.1 M NaOH, dpH/dV shown.
TitrationWindow& titrate(ToolWindows& tools) {
    tools.openTitration();
    TitrationWindow& window = *tools.titration();
    SamplePanel& sample = window.samplePanel();
    while (sample.componentCount() > 0) {
        sample.table().setCurrentCell(0, 0);
        sample.removeCurrent();
    }
    sample.addFromLibrary(*findEntry("acetic"));
    sample.setText(0, ComponentInput::Concentration, QStringLiteral("0.05"));
    sample.field(TitrationInput::StrongAcid).setText(QStringLiteral("0.05"));
    window.slopeChoice().setChecked(true);
    window.calculate();
    return window;
}

// Copper(II) with glycine from the library, its distribution over pH on show.
EquilibriaWindow& speciate(ToolWindows& tools) {
    tools.openEquilibria();
    EquilibriaWindow& window = *tools.equilibria();
    window.pickLibrary(QStringLiteral("copper-glycine"));
    window.calculate();
    window.waitForResults();
    return window;
}

void savePictures(GraficaApp& app, const QDir& folder, QWidget& titration, QWidget& equilibria) {
    PlotWindow* plot = app.plots().find(plotTitle(phosphoricPkas));
    if (plot == nullptr) {
        throw std::runtime_error("the plot window did not open");
    }
    savePicture(app.mainwindow, folder.filePath(QStringLiteral("main-window.png")));
    savePicture(*plot, folder.filePath(QStringLiteral("plot-window.png")));
    savePicture(titration, folder.filePath(QStringLiteral("titration-window.png")));
    savePicture(equilibria, folder.filePath(QStringLiteral("equilibria-window.png")));
}

} // namespace
} // namespace corvane

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: corvane-screenshots <output folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    int status = 1;
    const bool filled = corvane::reportingFailures(std::cerr, [&] {
        corvane::GraficaApp app;
        corvane::ToolWindows& tools = app.addTools(); // as the program shows it
        corvane::computeAndPlot(app);
        corvane::TitrationWindow& titration = corvane::titrate(tools);
        corvane::EquilibriaWindow& equilibria = corvane::speciate(tools);
        QTimer::singleShot(corvane::settleMilliseconds, [&] {
            if (corvane::reportingFailures(std::cerr, [&] {
                    corvane::savePictures(app, folder, titration, equilibria);
                })) {
                status = 0;
            }
            QApplication::quit();
        });
        app.run();
    });
    return filled ? status : 1;
}
