#pragma once
// The modal dialogs of the main window, behind one seam so that tests can answer them in
// advance instead of blocking on them: each setNext... answers the next dialog of its kind
// once, without showing it, and records what that dialog would have shown.

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace corvane::dialogs {

// A save-file dialog: the name filters in order, the first one selected. Returns the chosen
// file, or nothing when the user cancels.
std::optional<QString> saveFileName(QWidget* parent, const QString& caption,
                                    const QStringList& nameFilters);

// Modal message boxes with one OK button; they return when closed.
void information(QWidget* parent, const QString& title, const QString& text);
void warning(QWidget* parent, const QString& title, const QString& text);

// ---- Test seam -------------------------------------------------------------------------

// What a pre-answered dialog was asked to show.
struct SaveRequest {
    QString caption;
    QStringList nameFilters;
    QString selectedNameFilter;
};
struct MessageShown {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// The next save dialog returns `name` (nothing: the user cancels).
void setNextFileName(std::optional<QString> name);
// The next message box is closed with `answer` as soon as it is asked for.
void setNextAnswer(QMessageBox::StandardButton answer);

std::optional<SaveRequest> lastSaveRequest();
std::optional<MessageShown> lastMessage();
// Drops pending answers and records.
void resetSeam();

} // namespace corvane::dialogs
