// SPDX-License-Identifier: GPL-3.0-or-later
// Corvane's entry: the command line first, then one main window, run until the user leaves.

#include "main/command_line.h"
#include "ui/grafica_app.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

void write(const QString& text, std::FILE* stream) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

} // namespace

int main(int argc, char* argv[]) {
    // Before the application: it would connect to the display even to print the help.
    const corvane::CommandLineDecision decision =
        corvane::decideFromCommandLine(argumentsOf(argc, argv));
    if (!decision.openWindow) {
        write(decision.standardOutput, stdout);
        write(decision.standardError, stderr);
        // Help sent to a full disk is no success.
        const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
        return written ? decision.exitCode : EXIT_FAILURE;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(CORVANE_DESKTOP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/corvane.svg")));

    corvane::GraficaApp app;
    app.addTools();
    return app.run();
}
