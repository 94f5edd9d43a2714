// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window the window benchmarks drive: one for the run, made by their shared main on
// Qt's offscreen platform before any benchmark starts and gone before the application is.

namespace corvane {
class GraficaApp;
}

corvane::GraficaApp& benchWindow();
