#pragma once
// The two modal questions a plot window can put to the person: where to save a figure, and
// why saving it failed. Each can be answered in advance, once, so a test drives the window
// without a modal loop (none could be answered under the offscreen platform).

#include <QString>
#include <functional>

class QWidget;

namespace corvane {

class PlotFileDialog {
public:
    // The path chosen in a save dialog, or an empty string when the person cancels;
    // `selectedFilter` receives the file-type filter in force (may be null).
    static QString getSaveFileName(QWidget* parent, const QString& caption,
                                   const QString& suggestedPath, const QString& filters,
                                   QString* selectedFilter);

    // The next getSaveFileName returns `fileName` (empty: cancelled) and `selectedFilter`
    // without showing anything.
    static void setNextFileName(const QString& fileName, const QString& selectedFilter = {});
};

class PlotMessageBox {
public:
    using WarningObserver = std::function<void(const QString& title, const QString& text)>;

    // A modal warning box with an OK button.
    static void warning(QWidget* parent, const QString& title, const QString& text);

    // The next warning goes to `observer` instead of the screen.
    static void setNextWarningObserver(WarningObserver observer);
};

} // namespace corvane
