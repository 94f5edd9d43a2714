// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The distribution plot command and the plot windows it keeps open, found again by their
// title text. This is what the main window's "Grafica" button calls.

#include "plot/plot_title.h"

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class PlotWindow;

class PlotWindows {
public:
    // New plot windows open beside `beside` (usually the main window), which may be null.
    explicit PlotWindows(QWidget* beside = nullptr);
    // Closes every plot window still open.
    ~PlotWindows();

    PlotWindows(const PlotWindows&) = delete;
    PlotWindows& operator=(const PlotWindows&) = delete;

    // The plot command: evaluates every species over pH 0.0 ... 13.9 first (a model failure
    // such as Range propagates before any window is touched), then adds the curves to the
    // open window titled plotTitle(pks), or opens a new one, and shows it.
    void draw(std::span<const double> pks);

    // The open window with this title text, or null. A window the person closed is gone.
    PlotWindow* find(std::string_view title) const;
    std::size_t openCount() const { return open_.size(); }

private:
    PlotWindow& openWindow(const std::string& title, std::span<const double> pks);
    void forget(PlotWindow& window);
    void dropClosed();

    QPointer<QWidget> beside_;
    std::map<std::string, std::unique_ptr<PlotWindow>, std::less<>> open_;
    // Windows closed by the person; freed at the next draw, never inside their own close.
    std::vector<std::unique_ptr<PlotWindow>> closed_;
};

} // namespace corvane
