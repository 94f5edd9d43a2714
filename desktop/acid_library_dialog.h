// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The acid library as a dialog: a search field over a list of every acid (name, formula, pKa
// values, charge). Typing filters the list as one goes, ignoring letter case and accents; the
// arrow keys move through it from the search field, Enter or a double click chooses. The
// dialog stays open beside the main window until an acid is chosen or it is closed.

#include "acid_library.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace corvane {

class AcidLibraryDialog : public QDialog {
public:
    // `onChosen` receives the chosen acid; the dialog then closes. Failures it throws go to
    // the event-loop boundary, and the dialog stays open.
    AcidLibraryDialog(QWidget* parent, std::function<void(const LibraryAcid&)> onChosen);

    QLineEdit& searchField() { return *search_; }
    QTreeWidget& list() { return *list_; }
    // The acids the list shows, in its order.
    const std::vector<const LibraryAcid*>& shown() const { return shown_; }
    // The highlighted acid, or null when the list is empty.
    const LibraryAcid* current() const;

    // Hands the highlighted acid on and closes; nothing happens when none is highlighted.
    void chooseCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMatches(const QString& query);

    std::function<void(const LibraryAcid&)> onChosen_;
    std::vector<const LibraryAcid*> shown_;
    // Owned by the dialog.
    QLineEdit* search_;
    QTreeWidget* list_;
    QLabel* noMatch_;
};

} // namespace corvane
