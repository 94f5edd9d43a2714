#include "dialog_seams.h"

#include <QFileDialog>
#include <QMessageBox>
#include <optional>
#include <utility>

namespace corvane {

namespace {

struct PreparedFileName {
    QString fileName;
    QString selectedFilter;
};

// Answers prepared in advance; each is used once. The plot lives on the one GUI thread.
std::optional<PreparedFileName>& nextFileName() {
    static std::optional<PreparedFileName> next;
    return next;
}

PlotMessageBox::WarningObserver& nextWarningObserver() {
    static PlotMessageBox::WarningObserver next;
    return next;
}

} // namespace

QString PlotFileDialog::getSaveFileName(QWidget* parent, const QString& caption,
                                        const QString& suggestedPath, const QString& filters,
                                        QString* selectedFilter) {
    if (auto prepared = std::exchange(nextFileName(), std::nullopt)) {
        if (selectedFilter != nullptr) {
            *selectedFilter = prepared->selectedFilter;
        }
        return prepared->fileName;
    }
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filters, selectedFilter);
}

void PlotFileDialog::setNextFileName(const QString& fileName, const QString& selectedFilter) {
    nextFileName() = PreparedFileName{fileName, selectedFilter};
}

void PlotMessageBox::warning(QWidget* parent, const QString& title, const QString& text) {
    if (auto observer = std::exchange(nextWarningObserver(), nullptr)) {
        observer(title, text);
        return;
    }
    QMessageBox::warning(parent, title, text);
}

void PlotMessageBox::setNextWarningObserver(WarningObserver observer) {
    nextWarningObserver() = std::move(observer);
}

} // namespace corvane
