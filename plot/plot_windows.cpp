// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_windows.h"

#include "plot/distribution_curves.h"
#include "plot/plot_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace corvane {

namespace {

constexpr int besideGap = 12;   // between the main window and the first plot window
constexpr int cascadeStep = 28; // each further open window sits a little lower and right

void placeBeside(QWidget& window, const QWidget& beside, std::size_t alreadyOpen) {
    const QRect anchor = beside.frameGeometry();
    const int step = cascadeStep * static_cast<int>(alreadyOpen % 8);
    QPoint at(anchor.right() + besideGap + step, anchor.top() + step);
    if (const QScreen* screen = beside.screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(
            std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - window.width())));
        at.setY(
            std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - window.height())));
    }
    window.move(at);
}

} // namespace

PlotWindows::PlotWindows(QWidget* beside) : beside_(beside) {}

PlotWindows::~PlotWindows() = default;

void PlotWindows::draw(std::span<const double> pks) {
    const std::vector<double> pHs = plotPhValues();
    const std::vector<SpeciesCurve> curves = speciesCurves(pks, pHs);
    const std::string title = plotTitle(pks);

    dropClosed();
    PlotWindow* window = find(title);
    if (window == nullptr) {
        window = &openWindow(title, pks);
    }
    window->addCurves(curves, pHs);
    window->show();
    window->raise();
}

PlotWindow* PlotWindows::find(std::string_view title) const {
    const auto found = open_.find(title);
    return found == open_.end() ? nullptr : found->second.get();
}

PlotWindow& PlotWindows::openWindow(const std::string& title, std::span<const double> pks) {
    auto window = std::make_unique<PlotWindow>(title, std::vector<double>(pks.begin(), pks.end()));
    if (beside_) {
        placeBeside(*window, *beside_, open_.size());
    }
    PlotWindow& opened = *window;
    QObject::connect(&opened, &PlotWindow::closed, &opened, [this, &opened] { forget(opened); });
    open_.emplace(title, std::move(window));
    return opened;
}

void PlotWindows::forget(PlotWindow& window) {
    const auto found = open_.find(window.title());
    if (found != open_.end() && found->second.get() == &window) {
        closed_.push_back(std::move(found->second));
        open_.erase(found);
    }
}

void PlotWindows::dropClosed() {
    closed_.clear();
}

} // namespace corvane
