// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_window.h"
#include "ui/grafica_app.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {
corvane::GraficaApp* window = nullptr;
}

corvane::GraficaApp& benchWindow() {
    return *window;
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    corvane::GraficaApp app;
    window = &app;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window = nullptr;
    return 0;
}
