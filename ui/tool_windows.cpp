// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tool_windows.h"

#include "desktop/acid_library_dialog.h"
#include "desktop/handler_boundary.h"
#include "form/compute_request.h"
#include "model/failure.h"
#include "model/number_text.h"
#include "ui/equilibria/equilibria_window.h"
#include "ui/grafica_app.h"
#include "ui/titration/sample_panel.h"
#include "ui/titration/titration_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <string>

namespace corvane {

namespace {

// The count drop-down's entry for `count` pKa values: "1 pKa", "2 pKas" ... "6 pKas".
QString countCaption(std::size_t count) {
    // typePkas looks this text up in the drop-down, so it has to match the entries there exactly,
    // singular form included.
    return count == 1 ? QStringLiteral("1 pKa") : QStringLiteral("%1 pKas").arg(count);
}

// Showing is not enough for a window that is already open behind others; raising and activating
// bring it to the front and ask for keyboard focus.
void showAndRaise(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

ToolWindows::ToolWindows(GraficaApp& app) : app_(app) {
    QMenuBar* bar = app_.Principal->menuBar();
    auto* tools = new QMenu(QStringLiteral("Tools"), bar);
    // Before "help", which the window builds last.
    const QList<QAction*> menus = bar->actions();
    // The last action is the menu to insert before. On an empty bar the null pointer makes
    // insertMenu append, and back() is not called on an empty list.
    bar->insertMenu(menus.isEmpty() ? nullptr : menus.back(), tools);

    libraryAction_ = tools->addAction(QStringLiteral("Acid library…"));
    libraryAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    QObject::connect(libraryAction_, &QAction::triggered, libraryAction_,
                     guarded([this] { openLibrary(); }));
    titrationAction_ = tools->addAction(QStringLiteral("Solution and titration…"));
    titrationAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    QObject::connect(titrationAction_, &QAction::triggered, titrationAction_,
                     guarded([this] { openTitration(); }));
    equilibriaAction_ = tools->addAction(QStringLiteral("Complex equilibria…"));
    equilibriaAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    QObject::connect(equilibriaAction_, &QAction::triggered, equilibriaAction_,
                     guarded([this] { openEquilibria(); }));
}

// Defined here, where the window types are complete, as the unique_ptr members need them to delete
// the windows.
ToolWindows::~ToolWindows() = default;

AcidLibraryDialog* ToolWindows::library() const {
    // The QPointer turns null by itself when the main window deletes the dialog, so this does not
    // return a dangling pointer.
    return library_.data();
}

void ToolWindows::openLibrary() {
    // True before first use and also after the dialog has been destroyed, in which case a new one
    // is made.
    if (library_.isNull()) {
        library_ = new AcidLibraryDialog(app_.Principal.get(),
                                         [this](const LibraryEntry& entry) { chooseAcid(entry); });
    }
    showAndRaise(*library_);
}

void ToolWindows::openTitration() {
    if (!titration_) {
        // The window receives functions, not values: one to fetch the main form's acid when
        // needed, the other to write fitted values back to the form.
        titration_ = std::make_unique<TitrationWindow>([this] { return mainFormAcid(); });
        titration_->setUseFittedPkas([this](const std::vector<double>& pks) { typePkas(pks); });
        // The main form's acid starts the list, as long as the form holds one.
        try {
            // Runs only when the window is created; opening it again leaves its list alone. An
            // InputFailure, such as no pKa count chosen, is swallowed so that the window still
            // opens.
            titration_->samplePanel().addFromMainWindow();
        } catch (const InputFailure&) {
        }
    }
    showAndRaise(*titration_);
}

void ToolWindows::openEquilibria() {
    if (!equilibria_) {
        equilibria_ = std::make_unique<EquilibriaWindow>();
    }
    showAndRaise(*equilibria_);
}

void ToolWindows::chooseAcid(const LibraryEntry& entry) {
    const LibraryAcid& acid = entry.acid();
    // Checked here as well as in typePkas so that the message can name the acid, and before the
    // form is touched.
    if (acid.pks.size() < 1 || acid.pks.size() > pKaFieldCount) {
        throw Failure(FailureKind::Value, "the acid \"" + acid.name + "\" has " +
                                              std::to_string(acid.pks.size()) +
                                              " pKa values; the form takes 1 to 6");
    }
    typePkas(acid.pks);
    // Recorded only after the form has been filled, so a failure above keeps the earlier choice.
    chosen_ = entry;
}

void ToolWindows::typePkas(const std::vector<double>& pks) {
    const std::size_t count = pks.size();
    if (count < 1 || count > pKaFieldCount) {
        throw Failure(FailureKind::Value,
                      std::to_string(count) + " pKa values were given; the form takes 1 to 6");
    }
    const QString caption = countCaption(count);
    app_.numpKs->setCurrentIndex(app_.numpKs->findText(caption));
    // Called directly because setCurrentIndex does not emit activated, the signal for a user's own
    // selection. The count is handled before any value is typed.
    app_.seleccionar(Choice{caption.toStdString()});
    // Only the first count fields are written; this loop leaves the others as they are.
    for (std::size_t k = 0; k < count; ++k) {
        app_.Entrada[k]->setText(QString::fromStdString(shortestText(pks[k])));
        // The field shows the start of a number longer than it is wide.
        app_.Entrada[k]->setCursorPosition(0);
    }
}

ComponentRow ToolWindows::mainFormAcid() const {
    const Form& form = app_.form();
    if (getNumpks(form) == 0) {
        throw InputFailure(std::nullopt, "main window: choose the number of pKa values first");
    }
    ComponentRow row;
    std::vector<double> pks;
    try {
        pks = getALLPKs(form);
    } catch (const Failure&) {
        // The nested throw keeps the original failure attached, and the result can still be caught
        // as an InputFailure, as openTitration does.
        std::throw_with_nested(InputFailure(std::nullopt, "main window pKa values: Not a float"));
    }
    row.pkas = pkaListText(pks);
    // Compares values exactly, in order. Changing 4.76 to 4.75 in the form yields a plain typed
    // row; typing 4.76 again brings the library entry back, because chosen_ is still held.
    if (chosen_ && chosen_->acid().pks == pks) {
        return componentRow(libraryComponent(*chosen_, 0.1));
    }
    return row;
}

} // namespace corvane
