// SPDX-License-Identifier: GPL-3.0-or-later
// Corvane's entry: one main window, run until the user leaves.

#include "grafica_app.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/corvane.svg")));

    corvane::GraficaApp app;
    app.addTools();
    return app.run();
}
