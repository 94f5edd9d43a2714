#include "dialogs.h"

#include <QFileDialog>

namespace corvane::dialogs {

namespace {

// One user-interface thread: plain statics are enough.
struct Seam {
    std::optional<std::optional<QString>> nextFileName;
    std::optional<QMessageBox::StandardButton> nextAnswer;
    std::optional<SaveRequest> lastSave;
    std::optional<MessageShown> lastMessage;
};

Seam& seam() {
    static Seam instance;
    return instance;
}

void message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    if (seam().nextAnswer) {
        seam().nextAnswer.reset();
        seam().lastMessage = MessageShown{box.icon(), box.windowTitle(), box.text()};
        return;
    }
    box.exec();
}

} // namespace

std::optional<QString> saveFileName(QWidget* parent, const QString& caption,
                                    const QStringList& nameFilters) {
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters);
    if (!nameFilters.isEmpty()) {
        dialog.selectNameFilter(nameFilters.front());
    }
    if (seam().nextFileName) {
        std::optional<QString> answer = std::move(*seam().nextFileName);
        seam().nextFileName.reset();
        seam().lastSave =
            SaveRequest{dialog.windowTitle(), dialog.nameFilters(), dialog.selectedNameFilter()};
        return answer;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

void information(QWidget* parent, const QString& title, const QString& text) {
    message(parent, QMessageBox::Information, title, text);
}

void warning(QWidget* parent, const QString& title, const QString& text) {
    message(parent, QMessageBox::Warning, title, text);
}

void setNextFileName(std::optional<QString> name) {
    seam().nextFileName = std::move(name);
}
void setNextAnswer(QMessageBox::StandardButton answer) {
    seam().nextAnswer = answer;
}
std::optional<SaveRequest> lastSaveRequest() {
    return seam().lastSave;
}
std::optional<MessageShown> lastMessage() {
    return seam().lastMessage;
}
void resetSeam() {
    seam() = Seam{};
}

} // namespace corvane::dialogs
