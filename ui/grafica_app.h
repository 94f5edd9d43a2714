// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window and its handlers. GraficaApp owns the window, and through it every
// control, for its whole life; each control and menu item is bound to one of the methods
// below through the failure-reporting boundary (handler_boundary.h).

#include "form/form_rules.h"
#include "plot/plot_windows.h"
#include "ui/qt_form.h"

#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

class ToolWindows;

class GraficaApp {
public:
    // Without `master` the window is the application's main window: closing it ends the
    // event loop. With one, it is a secondary top-level window of `master`, which must
    // outlive it. The window is shown at once, in the start state of the form rules.
    explicit GraficaApp(QWidget* master = nullptr);
    ~GraficaApp();
    GraficaApp(const GraficaApp&) = delete;
    GraficaApp& operator=(const GraficaApp&) = delete;

    // Runs the event loop until "Exit", or the closing of the main window, ends it.
    int run();

    // Handlers, each run to completion by the event loop; failures propagate to it.
    void seleccionar(Choice seleccion);
    void okButton();
    void disabledphentrys();
    void selectphnum(Choice select);
    void okEnviar();
    // "Grafica": the distribution diagram of the pKa values as they are now, in the plot
    // window of that title (reused while it is open).
    void okGraficar();
    // "File" -> "Save": the results area, plus one line end, to a file of the user's choice.
    // A failed save also tells the user in a warning box before the failure goes on.
    void onSave();
    // "help" -> "About": a modal information box.
    void About();

    // Adds the "Tools" menu between "File" and "help", and with it the acid library and the
    // solution and titration window; the program's entry calls it once. Returns the tools.
    ToolWindows& addTools();
    // Null until addTools.
    ToolWindows* tools() const { return tools_.get(); }

    // Captions of the two drop-downs; the blank entry reads as an empty text.
    QString numpksA() const;
    QString ValormenuCuantosPH() const;

    // The widget behind a control of the form rules.
    QWidget* control(Control control) const;
    Form& form() { return form_; }
    PlotWindows& plots() { return plots_; }

    // The window and its controls. The window owns them all.
    const std::unique_ptr<QMainWindow> Principal;
    QMainWindow& mainwindow;
    QFrame* frame7 = nullptr;
    QLabel* label31 = nullptr;
    QLabel* label32 = nullptr;
    QLabel* label5 = nullptr;
    QComboBox* CuantosPH = nullptr;
    QLabel* label40 = nullptr;
    QLineEdit* PHvalue = nullptr;
    QFrame* frame9 = nullptr;
    QLabel* label41 = nullptr;
    QLineEdit* pHini = nullptr;
    QLineEdit* pHend = nullptr;
    QLineEdit* phsteep = nullptr;
    QLabel* label42 = nullptr;
    QLabel* label43 = nullptr;
    QLabel* label44 = nullptr;
    QLabel* labelresult = nullptr;
    QFrame* frame10 = nullptr;
    QPlainTextEdit* textResults = nullptr;
    QComboBox* numpKs = nullptr;
    QPushButton* buttonEnviar = nullptr;
    QPushButton* Graficar = nullptr;
    QFrame* framepksvalues = nullptr;
    QLabel* labelpKa = nullptr;
    std::array<QLabel*, pKaFieldCount> label{};
    std::array<QLineEdit*, pKaFieldCount> Entrada{};
    QPushButton* botonOk = nullptr;

private:
    void buildMenus();
    void pintarEntradas();
    void setKeyboardTraversal();
    void setAccessibleNames();

    QtForm form_;
    // Declared after the window, so plot windows close before it goes.
    PlotWindows plots_;
    // Last, so the tool windows close first: they read the form.
    std::unique_ptr<ToolWindows> tools_;
};

} // namespace corvane
