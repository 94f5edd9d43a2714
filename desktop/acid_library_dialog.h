// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The acid library as a dialog: a search field over a list of every acid and substance (name,
// formula, pKa values, charge, equivalents of base, the ionic strength at which the constants
// hold, other names). Typing filters and orders the list as one goes (searchLibrary, the
// calculator's search too: the entry named exactly as typed first) and highlights its first
// row; the arrow keys move through it from the search field, Enter or a double click chooses
// the highlighted row, exactly the entry it shows. Under the list the highlighted entry's source
// and the ionic strength of its constants are spelt out. The dialog stays open beside its window
// until an entry is chosen or it is closed.

#include "data/acid_library.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace corvane {

class AcidLibraryDialog : public QDialog {
public:
    // `onChosen` receives the chosen entry; the dialog then closes. Failures it throws go to
    // the event-loop boundary, and the dialog stays open.
    AcidLibraryDialog(QWidget* parent, std::function<void(const LibraryEntry&)> onChosen);

    QLineEdit& searchField() { return *search_; }
    QTreeWidget& list() { return *list_; }
    // The entries the list shows, in its order.
    const std::vector<LibraryEntry>& shown() const { return shown_; }
    // The highlighted entry, or nothing when the list is empty.
    std::optional<LibraryEntry> current() const;
    // The source and ionic strength of the highlighted entry.
    QLabel& details() { return *details_; }

    // Hands the highlighted entry on and closes; nothing happens when none is highlighted.
    void chooseCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMatches(const QString& query);
    void showDetails();

    std::function<void(const LibraryEntry&)> onChosen_;
    std::vector<LibraryEntry> shown_;
    // Owned by the dialog.
    QLineEdit* search_;
    QTreeWidget* list_;
    QLabel* noMatch_;
    QLabel* details_;
};

} // namespace corvane
