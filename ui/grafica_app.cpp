// SPDX-License-Identifier: GPL-3.0-or-later
// Building the main window: every control at a fixed place, in the order that leaves the
// form in its start state.

#include "ui/grafica_app.h"

#include "desktop/handler_boundary.h"
#include "ui/results_area.h"
#include "ui/tool_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane {

namespace {

constexpr int frameWidth = 730;
constexpr int frameHeight = 500;

// Ends the event loop when the main window closes, even while plot windows are open.
class QuitOnClose : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            QCoreApplication::quit();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Places are offsets inside the parent's border, so a 1-pixel panel shifts its contents.
void placeAt(QWidget* widget, int x, int y) {
    widget->move(widget->parentWidget()->contentsRect().topLeft() + QPoint(x, y));
}

// At its natural size.
void place(QWidget* widget, int x, int y) {
    widget->resize(widget->sizeHint());
    placeAt(widget, x, y);
}

void placeWithWidth(QWidget* widget, int x, int y, int width) {
    widget->resize(width, widget->sizeHint().height());
    placeAt(widget, x, y);
}

void placeWithHeight(QWidget* widget, int x, int y, int height) {
    widget->resize(widget->sizeHint().width(), height);
    placeAt(widget, x, y);
}

void placeWithSize(QWidget* widget, int x, int y, QSize size) {
    widget->resize(size);
    placeAt(widget, x, y);
}

QFont arial10(bool bold) {
    return QFont(QStringLiteral("Arial"), 10, bold ? QFont::Bold : -1);
}

QFrame* groovedPanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    return panel;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLineEdit* makeEntry(QWidget* parent, const QString& name) {
    auto* entry = new QLineEdit(parent);
    entry->setObjectName(name);
    return entry;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// A drop-down whose first entry is blank; choosing it hands the handler no value.
template <typename Handler>
QComboBox* makeDropDown(QWidget* parent, const char* name, const QStringList& entries,
                        Handler handler) {
    auto* dropDown = new QComboBox(parent);
    dropDown->setObjectName(QLatin1String(name));
    dropDown->addItem(QString());
    dropDown->addItems(entries);
    QObject::connect(dropDown, &QComboBox::activated, dropDown,
                     guarded([dropDown, handler](int index) {
                         const std::string text = dropDown->itemText(index).toStdString();
                         handler(index <= 0 ? Choice{} : Choice{text});
                     }));
    return dropDown;
}

} // namespace

GraficaApp::GraficaApp(QWidget* master)
    : Principal(std::make_unique<QMainWindow>(master)), mainwindow(*Principal), form_(*this),
      plots_(Principal.get()) {
    Principal->setObjectName(QStringLiteral("Principal"));
    frame7 = new QFrame(Principal.get());
    frame7->setObjectName(QStringLiteral("frame7"));
    frame7->setFocusPolicy(Qt::TabFocus);
    Principal->setCentralWidget(frame7);

    Principal->setWindowTitle(QStringLiteral("Corvane, 1.1"));
    frame7->setFixedSize(frameWidth, frameHeight);
    // The frame sets the window's size; the window follows it and cannot be resized.
    Principal->layout()->setSizeConstraint(QLayout::SetFixedSize);

    buildMenus();

    label31 = makeLabel(frame7, "label31", QStringLiteral("Data Entry"));
    label31->setFont(arial10(true));
    placeWithWidth(label31, static_cast<int>(std::lround(0.13 * frameWidth)),
                   static_cast<int>(std::lround(0.06 * frameHeight)),
                   static_cast<int>(std::lround(0.12 * frameWidth)));

    label32 = makeLabel(frame7, "label32", QStringLiteral("Number of Acido Base Equilibria"));
    label32->setFont(arial10(false));
    placeWithHeight(label32, 20, 60, 20);

    label5 = makeLabel(frame7, "label5", QStringLiteral("pH values"));
    place(label5, 60, 310);

    CuantosPH = makeDropDown(frame7, "CuantosPH",
                             {QString::fromUtf8(oneValueMode.data(), oneValueMode.size()),
                              QString::fromUtf8(rangeMode.data(), rangeMode.size())},
                             [this](Choice select) { selectphnum(select); });
    place(CuantosPH, 147, 305);
    form_.setEnabled(Control::CuantosPH, false);

    label40 = makeLabel(frame7, "label40", QStringLiteral("Single pH Value"));
    place(label40, 50, 350);

    PHvalue = makeEntry(frame7, QStringLiteral("PHvalue"));
    placeWithWidth(PHvalue, 180, 350, 60);
    form_.setEnabled(Control::PHvalue, false);

    frame9 = groovedPanel(frame7, "frame9");
    placeWithSize(frame9, 15, 385, {250, 80});
    label41 = makeLabel(frame9, "label41", QStringLiteral("Enter the pH range"));
    place(label41, 0, 0);
    pHini = makeEntry(frame9, QStringLiteral("pHini"));
    placeWithWidth(pHini, 15, 50, 60);
    pHend = makeEntry(frame9, QStringLiteral("pHend"));
    placeWithWidth(pHend, 95, 50, 60);
    phsteep = makeEntry(frame9, QStringLiteral("phsteep"));
    placeWithWidth(phsteep, 175, 50, 60);
    label42 = makeLabel(frame9, "label42", QStringLiteral("Min"));
    place(label42, 30, 28);
    label43 = makeLabel(frame9, "label43", QStringLiteral("Max"));
    place(label43, 110, 28);
    label44 = makeLabel(frame9, "label44", QStringLiteral("Step"));
    place(label44, 190, 28);

    labelresult = makeLabel(frame7, "labelresult", QStringLiteral("Results"));
    labelresult->setFont(arial10(true));
    place(labelresult, 550, 30);

    frame10 = new QFrame(frame7);
    frame10->setObjectName(QStringLiteral("frame10"));
    frame10->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame10->setLineWidth(1);
    textResults = makeResultsArea(frame10);
    textResults->setObjectName(QStringLiteral("textResults"));
    placeWithSize(frame10, 370, 50, textResults->size() + QSize(2, 2) * frame10->frameWidth());
    placeAt(textResults, 0, 0);
    textResults->setFocus();

    numpKs =
        makeDropDown(frame7, "numpKs",
                     {QStringLiteral("1 pKa"), QStringLiteral("2 pKas"), QStringLiteral("3 pKas"),
                      QStringLiteral("4 pKas"), QStringLiteral("5 pKas"), QStringLiteral("6 pKas")},
                     [this](Choice seleccion) { seleccionar(seleccion); });
    place(numpKs, 240, 58);

    disabledphentrys();

    buttonEnviar = makeButton(frame7, "buttonEnviar", QStringLiteral("ok"));
    placeWithWidth(buttonEnviar, 275, 355, 50);
    QObject::connect(buttonEnviar, &QPushButton::clicked, buttonEnviar,
                     guarded([this] { okEnviar(); }));
    form_.setEnabled(Control::buttonEnviar, false);

    Graficar = makeButton(frame7, "Graficar", QStringLiteral("Grafica"));
    placeWithWidth(Graficar, 280, 395, 60);
    QObject::connect(Graficar, &QPushButton::clicked, Graficar, guarded([this] { okGraficar(); }));
    form_.setEnabled(Control::Graficar, false);

    pintarEntradas();

    setKeyboardTraversal();
    setAccessibleNames();
    if (master == nullptr) {
        Principal->installEventFilter(new QuitOnClose(Principal.get()));
    }
    Principal->show();
}

GraficaApp::~GraficaApp() = default;

void GraficaApp::buildMenus() {
    QMenuBar* bar = Principal->menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("File"));
    QAction* save = file->addAction(QStringLiteral("Save"));
    save->setShortcut(QKeySequence::Save);
    QObject::connect(save, &QAction::triggered, save, guarded([this] { onSave(); }));
    QAction* exit = file->addAction(QStringLiteral("Exit"));
    exit->setShortcut(QKeySequence::Quit);
    QObject::connect(exit, &QAction::triggered, exit, guarded([] { QCoreApplication::quit(); }));

    QMenu* help = bar->addMenu(QStringLiteral("help"));
    QAction* about = help->addAction(QStringLiteral("About"));
    QObject::connect(about, &QAction::triggered, about, guarded([this] { About(); }));
}

void GraficaApp::pintarEntradas() {
    form_.setEnabled(Control::PHvalue, false);

    framepksvalues = groovedPanel(frame7, "framepksvalues");
    placeWithSize(framepksvalues, 35, 100, {250, 200});
    labelpKa = makeLabel(framepksvalues, "labelpKa", QStringLiteral("Enter the pKa values here"));
    place(labelpKa, 0, 0);

    for (std::size_t k = 0; k < pKaFieldCount; ++k) {
        const int x = k % 2 == 0 ? 0 : 125;
        const int y = 30 + 40 * static_cast<int>(k / 2);
        const QString number = QString::number(k + 1);
        label[k] = makeLabel(framepksvalues, "label", QStringLiteral("pKa%1=").arg(number));
        // "label5" is already the pH values caption.
        label[k]->setObjectName(QStringLiteral("label[%1]").arg(k));
        place(label[k], x, y);
        Entrada[k] = makeEntry(framepksvalues, QStringLiteral("Entrada%1").arg(k));
        placeWithWidth(Entrada[k], x + 50, y, 55);
        form_.setEnabled(corvane::Entrada(k), false);
    }

    botonOk = makeButton(framepksvalues, "botonOk", QStringLiteral("ok"));
    placeWithWidth(botonOk, 90, 150, 50);
    QObject::connect(botonOk, &QPushButton::clicked, botonOk, guarded([this] { okButton(); }));

    form_.setEnabled(Control::PHvalue, false);
    form_.setEnabled(Control::CuantosPH, false);
}

void GraficaApp::setKeyboardTraversal() {
    // The order a user fills the form in: count, pKa values row by row, confirm, mode, pH
    // inputs, compute, plot, then the results.
    std::vector<QWidget*> chain{frame7, numpKs};
    chain.insert(chain.end(), Entrada.begin(), Entrada.end());
    chain.insert(chain.end(), {botonOk, CuantosPH, PHvalue, pHini, pHend, phsteep, buttonEnviar,
                               Graficar, textResults});
    for (std::size_t i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
}

void GraficaApp::setAccessibleNames() {
    frame7->setAccessibleName(QStringLiteral("Corvane data entry and results"));
    numpKs->setAccessibleName(QStringLiteral("Number of pKa values"));
    label32->setBuddy(numpKs);
    framepksvalues->setAccessibleName(QStringLiteral("pKa values"));
    for (std::size_t k = 0; k < pKaFieldCount; ++k) {
        Entrada[k]->setAccessibleName(QStringLiteral("pKa%1").arg(k + 1));
        label[k]->setBuddy(Entrada[k]);
    }
    botonOk->setAccessibleName(QStringLiteral("Confirm the pKa values"));
    CuantosPH->setAccessibleName(QStringLiteral("pH input mode"));
    label5->setBuddy(CuantosPH);
    PHvalue->setAccessibleName(QStringLiteral("Single pH value"));
    label40->setBuddy(PHvalue);
    frame9->setAccessibleName(QStringLiteral("pH range"));
    pHini->setAccessibleName(QStringLiteral("Minimum pH"));
    label42->setBuddy(pHini);
    pHend->setAccessibleName(QStringLiteral("Maximum pH"));
    label43->setBuddy(pHend);
    phsteep->setAccessibleName(QStringLiteral("pH step"));
    label44->setBuddy(phsteep);
    buttonEnviar->setAccessibleName(QStringLiteral("Compute the species fractions"));
    Graficar->setAccessibleName(QStringLiteral("Plot the species distribution"));
    textResults->setAccessibleName(QStringLiteral("Results"));
    labelresult->setBuddy(textResults);
}

QString GraficaApp::numpksA() const {
    return numpKs->currentText();
}
QString GraficaApp::ValormenuCuantosPH() const {
    return CuantosPH->currentText();
}

QWidget* GraficaApp::control(Control control) const {
    switch (control) {
    case Control::Entrada0:
    case Control::Entrada1:
    case Control::Entrada2:
    case Control::Entrada3:
    case Control::Entrada4:
    case Control::Entrada5:
        return Entrada[static_cast<std::size_t>(control) -
                       static_cast<std::size_t>(Control::Entrada0)];
    case Control::numpKs:
        return numpKs;
    case Control::botonOk:
        return botonOk;
    case Control::CuantosPH:
        return CuantosPH;
    case Control::PHvalue:
        return PHvalue;
    case Control::label41:
        return label41;
    case Control::label42:
        return label42;
    case Control::label43:
        return label43;
    case Control::label44:
        return label44;
    case Control::pHini:
        return pHini;
    case Control::pHend:
        return pHend;
    case Control::phsteep:
        return phsteep;
    case Control::buttonEnviar:
        return buttonEnviar;
    case Control::Graficar:
        return Graficar;
    case Control::textResults:
        return textResults;
    }
    throw std::logic_error("unknown control");
}

} // namespace corvane
