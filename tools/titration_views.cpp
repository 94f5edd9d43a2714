// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the solution and titration window in the states a review looks at: its default
// size and its smallest, the titrant as a solution of components, Davies activities, and a
// measured titration fitted. Saves one PNG per state into the folder named by the one
// argument. Run it on a virtual display (xvfb-run), so fonts and styles are those a person
// sees.

#include "data/acid_library.h"
#include "desktop/checked_save.h"
#include "model/failure.h"
#include "model/titration.h"
#include "tools/window_picture.h"
#include "ui/grafica_app.h"
#include "ui/titration/fit_panel.h"
#include "ui/titration/measured_data_panel.h"
#include "ui/titration/sample_panel.h"
#include "ui/titration/titrant_panel.h"
#include "ui/titration/titration_window.h"
#include "ui/tool_windows.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <vector>

namespace corvane {
namespace {

// 25 mL of 0.095 M acetic acid (pKa 4.76) with 0.1 M NaOH, 0.5 mL steps, as a file.
QString writeMeasured(const QDir& folder) {
    TitrationSetup setup;
    AcidComponent acetic;
    acetic.pks = {4.76};
    acetic.concentration = 0.095;
    setup.sample.acids = {acetic};
    setup.sampleVolume = 25;
    setup.titrantConcentration = 0.1;
    std::vector<double> volumes;
    for (int i = 0; i <= 70; ++i) {
        volumes.push_back(0.5 * i);
    }
    const QString path = folder.filePath(QStringLiteral("measured.csv"));
    std::ofstream out(path.toStdString());
    out << "V (mL),pH\n";
    for (const TitrationPoint& point : titrationCurve(setup, volumes)) {
        char line[64];
        std::snprintf(line, sizeof line, "%.3f,%.3f\n", point.volume, point.pH);
        out << line;
    }
    return path;
}

} // namespace
} // namespace corvane

int main(int argc, char* argv[]) {
    using namespace corvane;
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: corvane-titration-views <output folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    GraficaApp app;
    ToolWindows& tools = app.addTools();
    tools.openTitration();
    TitrationWindow& window = *tools.titration();
    // 25 mL of 0.1 M acetic acid, the window's other defaults.
    window.samplePanel().addFromLibrary(*findEntry("acetic"));
    std::vector<std::pair<QString, std::function<void()>>> steps{
        {"default", [&] { window.calculate(); }},
        {"davies",
         [&] {
             window.activityChoice().setCurrentIndex(1);
             window.calculate();
         }},
        {"smallest",
         [&] {
             window.activityChoice().setCurrentIndex(0);
             window.calculate();
             window.resize(400, 300);
         }},
        {"solution",
         [&] {
             window.resize(1440, 900);
             window.titrantChoice().setCurrentIndex(2);
         }},
        {"solution-smallest", [&] { window.resize(400, 300); }},
        {"solution-bottom",
         [&] {
             window.resize(1440, 900);
             window.calculateButton().setFocus();
         }},
        {"fit",
         [&] {
             window.resize(1440, 900);
             window.titrantChoice().setCurrentIndex(0);
             window.calculate();
             window.measuredPanel().load(writeMeasured(folder));
             window.fitPanel().startFit();
         }},
        {"fit-smallest", [&] { window.resize(400, 300); }},
        {"fit-failed",
         [&] {
             window.resize(1440, 900);
             window.fitPanel().sigmaPhField().setText(QStringLiteral("-1"));
             window.fitPanel().startFit();
         }},
    };
    std::size_t next = 0;
    std::function<void()> step = [&] {
        if (next == steps.size()) {
            QApplication::quit();
            return;
        }
        reportingFailures(std::cerr, steps[next].second);
        QTimer::singleShot(800, [&] {
            reportingFailures(std::cerr, [&] {
                savePicture(window, folder.filePath(steps[next].first + QStringLiteral(".png")));
            });
            std::cout << steps[next].first.toStdString() << ": " << window.width() << "x"
                      << window.height() << "\n";
            ++next;
            step();
        });
    };
    QTimer::singleShot(800, step);
    return QApplication::exec();
}
