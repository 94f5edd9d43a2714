// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it opens: every control's place and size, the fixed client area, the menus,
// the start state, where typing goes, keyboard traversal and accessible names.

#include "window_fixture.h"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <set>

namespace corvane {
namespace {

using testing::WindowTest;

// Compares the freshly opened window with literal positions, sizes, texts and enabled states, then
// drives it with key presses. Placement runs through one table whose rows go to expectPlaced,
// which shifts the listed coordinates by the parent's border before comparing. Tests that depend
// on focus first wait for the window to become active, because until then the application has no
// focus widget. In the width and height columns, natural stands for the widget's own size hint; it
// is negative so that it cannot be mistaken for a real size.
constexpr int natural = -1;

class Layout : public WindowTest {
protected:
    // Table coordinates count from the inside of a panel's one pixel frame, while pos() counts
    // from its outer corner. So pKa1, listed at 50, 30 in framepksvalues, is expected at 51, 31,
    // and label31, listed at 95, 30 in the borderless frame7, at exactly 95, 30.
    int border(QWidget* parent) const { return parent == app.frame7 ? 0 : 1; }

    void expectPlaced(const char* name, QWidget* widget, QWidget* parent, int x, int y, int width,
                      int height) {
        SCOPED_TRACE(name);
        // A fatal assertion leaves only this helper, so a null widget is not dereferenced below
        // and the caller's loop still checks the remaining rows.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), parent);
        const int b = border(parent);
        EXPECT_EQ(widget->pos(), QPoint(x + b, y + b));
        // Width and height are resolved separately: label31 has a fixed width of 88 but takes its
        // height from the size hint.
        EXPECT_EQ(widget->width(), width == natural ? widget->sizeHint().width() : width);
        EXPECT_EQ(widget->height(), height == natural ? widget->sizeHint().height() : height);
        EXPECT_TRUE(widget->isVisible());
        // Both rectangles are in the parent's coordinates, and contentsRect leaves out the frame,
        // so covering the border fails too. In the 250 pixel wide framepksvalues the contents span
        // x 1 to 248; pKa2 starts at 175 + 1 = 176, is 55 wide and ends at 230.
        EXPECT_TRUE(parent->contentsRect().contains(widget->geometry()))
            << "sticks out of its parent";
    }
};

TEST_F(Layout, EveryControlSitsAtItsPlace) {
    QWidget* f7 = app.frame7;
    QWidget* pk = app.framepksvalues;
    QWidget* f9 = app.frame9;
    struct Row {
        const char* name;
        QWidget* widget;
        QWidget* parent;
        int x, y, width, height;
    };
    // The size of frame10 is derived from textResults, whose size depends on the font: one border
    // pixel on each side adds 2. The last row places textResults at 0, 0 inside it, so the area
    // must fill the panel's contents exactly.
    const std::vector<Row> table{
        {"label31", app.label31, f7, 95, 30, 88, natural},
        {"label32", app.label32, f7, 20, 60, natural, 20},
        {"numpKs", app.numpKs, f7, 240, 58, natural, natural},
        {"framepksvalues", app.framepksvalues, f7, 35, 100, 250, 200},
        {"label5", app.label5, f7, 60, 310, natural, natural},
        {"CuantosPH", app.CuantosPH, f7, 147, 305, natural, natural},
        {"label40", app.label40, f7, 50, 350, natural, natural},
        {"PHvalue", app.PHvalue, f7, 180, 350, 60, natural},
        {"buttonEnviar", app.buttonEnviar, f7, 275, 355, 50, natural},
        {"frame9", app.frame9, f7, 15, 385, 250, 80},
        {"Graficar", app.Graficar, f7, 280, 395, 60, natural},
        {"labelresult", app.labelresult, f7, 550, 30, natural, natural},
        {"frame10", app.frame10, f7, 370, 50, app.textResults->width() + 2,
         app.textResults->height() + 2},
        {"labelpKa", app.labelpKa, pk, 0, 0, natural, natural},
        {"pKa1 label", app.label[0], pk, 0, 30, natural, natural},
        {"pKa1", app.Entrada[0], pk, 50, 30, 55, natural},
        {"pKa2 label", app.label[1], pk, 125, 30, natural, natural},
        {"pKa2", app.Entrada[1], pk, 175, 30, 55, natural},
        {"pKa3 label", app.label[2], pk, 0, 70, natural, natural},
        {"pKa3", app.Entrada[2], pk, 50, 70, 55, natural},
        {"pKa4 label", app.label[3], pk, 125, 70, natural, natural},
        {"pKa4", app.Entrada[3], pk, 175, 70, 55, natural},
        {"pKa5 label", app.label[4], pk, 0, 110, natural, natural},
        {"pKa5", app.Entrada[4], pk, 50, 110, 55, natural},
        {"pKa6 label", app.label[5], pk, 125, 110, natural, natural},
        {"pKa6", app.Entrada[5], pk, 175, 110, 55, natural},
        {"botonOk", app.botonOk, pk, 90, 150, 50, natural},
        {"label41", app.label41, f9, 0, 0, natural, natural},
        {"pHini", app.pHini, f9, 15, 50, 60, natural},
        {"pHend", app.pHend, f9, 95, 50, 60, natural},
        {"phsteep", app.phsteep, f9, 175, 50, 60, natural},
        {"label42", app.label42, f9, 30, 28, natural, natural},
        {"label43", app.label43, f9, 110, 28, natural, natural},
        {"label44", app.label44, f9, 190, 28, natural, natural},
        {"textResults", app.textResults, app.frame10, 0, 0, app.textResults->width(),
         app.textResults->height()},
    };
    for (const Row& row : table) {
        expectPlaced(row.name, row.widget, row.parent, row.x, row.y, row.width, row.height);
    }
}

TEST_F(Layout, PanelsHaveOnePixelBordersAndCaptionsTheirTexts) {
    // This frame width is what border() assumes for every parent other than frame7. If a panel's
    // border changes, both places have to change together.
    for (QFrame* panel : {app.framepksvalues, app.frame9, app.frame10}) {
        EXPECT_EQ(panel->frameWidth(), 1) << panel->objectName().toStdString();
    }
    EXPECT_EQ(app.framepksvalues->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(app.frame9->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(app.frame10->frameShadow(), QFrame::Raised);

    const std::vector<std::pair<QLabel*, QString>> labels{
        {app.label31, "Data Entry"},  {app.label32, "Number of Acido Base Equilibria"},
        {app.label5, "pH values"},    {app.label40, "Single pH Value"},
        {app.labelresult, "Results"}, {app.labelpKa, "Enter the pKa values here"},
        {app.label42, "Min"},         {app.label43, "Max"},
        {app.label44, "Step"},        {app.label[0], "pKa1="},
        {app.label[1], "pKa2="},      {app.label[2], "pKa3="},
        {app.label[3], "pKa4="},      {app.label[4], "pKa5="},
        {app.label[5], "pKa6="},
    };
    for (const auto& [label, text] : labels) {
        EXPECT_EQ(label->text(), text);
    }
    // Only the presence of a text is required here, so rewording this caption does not break the
    // test.
    EXPECT_FALSE(app.label41->text().isEmpty());
    EXPECT_EQ(app.botonOk->text(), "ok");
    EXPECT_EQ(app.buttonEnviar->text(), "ok");
    EXPECT_EQ(app.Graficar->text(), "Grafica");

    // QFont::family() gives the requested family and not the font that was substituted for it, so
    // this holds on a machine without Arial.
    for (QLabel* bold : {app.label31, app.labelresult}) {
        EXPECT_EQ(bold->font().family(), "Arial");
        EXPECT_EQ(bold->font().pointSize(), 10);
        EXPECT_TRUE(bold->font().bold());
    }
    EXPECT_EQ(app.label32->font().family(), "Arial");
    EXPECT_EQ(app.label32->font().pointSize(), 10);
    EXPECT_FALSE(app.label32->font().bold());
}

TEST_F(Layout, DropDownsListTheBlankEntryFirst) {
    // Reads the texts by index, so the comparisons below cover the order and the number of
    // entries, including the blank one at index 0.
    auto entries = [](const QComboBox* dropDown) {
        QStringList texts;
        for (int i = 0; i < dropDown->count(); ++i) {
            texts << dropDown->itemText(i);
        }
        return texts;
    };
    EXPECT_EQ(entries(app.numpKs),
              (QStringList{"", "1 pKa", "2 pKas", "3 pKas", "4 pKas", "5 pKas", "6 pKas"}));
    EXPECT_EQ(entries(app.CuantosPH), (QStringList{"", "One pH value", "pH Range"}));
    // With the blank entry current, both accessors give an empty text and not the first real
    // choice.
    EXPECT_EQ(app.numpksA(), "");
    EXPECT_EQ(app.ValormenuCuantosPH(), "");
}

TEST_F(Layout, ClientAreaIsFixedAt730By500UnderTheMenuBar) {
    QMainWindow& window = *app.Principal;
    EXPECT_EQ(&app.mainwindow, app.Principal.get());
    EXPECT_EQ(window.windowTitle(), "Corvane, 1.1");
    EXPECT_EQ(window.centralWidget(), app.frame7);
    EXPECT_EQ(app.frame7->size(), QSize(730, 500));
    const QRect bar = window.menuBar()->geometry();
    // QRect::bottom() is top + height - 1, so the first row under the bar is bottom() + 1. A bar
    // 22 pixels high at the top ends at row 21, frame7 starts at y 22, and the window is 522 high.
    EXPECT_EQ(app.frame7->geometry(), QRect(0, bar.bottom() + 1, 730, 500));
    EXPECT_EQ(window.size(), QSize(730, bar.height() + 500));

    // Equal limits are what make the size fixed: resize() clamps to them. The two calls below try
    // growing and shrinking, since a missing maximum or minimum would show up in only one of them.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    const QSize before = window.size();
    window.resize(before + QSize(200, 100));
    EXPECT_EQ(window.size(), before);
    window.resize(before - QSize(200, 100));
    EXPECT_EQ(window.size(), before);
}

TEST_F(Layout, ResultsAreaIs40By24CharactersWithBothScrollBars) {
    QPlainTextEdit& area = *app.textResults;
    EXPECT_EQ(area.lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(area.isReadOnly());
    EXPECT_TRUE(area.toPlainText().isEmpty());

    const QFontMetrics metrics(area.font());
    const int margin = static_cast<int>(area.document()->documentMargin());
    const QRect text = area.viewport()->geometry();
    // The document margin lies inside the viewport on both sides and has to come off before
    // characters are counted. With a digit 8 pixels wide and a margin of 4, the viewport must be
    // 40 * 8 + 2 * 4 = 328 pixels wide.
    EXPECT_EQ(text.width() - 2 * margin, 40 * metrics.horizontalAdvance('0'));
    EXPECT_EQ(text.height() - 2 * margin, 24 * metrics.lineSpacing());

    const QScrollBar* vertical = area.verticalScrollBar();
    const QScrollBar* horizontal = area.horizontalScrollBar();
    ASSERT_TRUE(vertical->isVisible());
    ASSERT_TRUE(horizontal->isVisible());
    // A scroll area keeps its bars inside container widgets, so their own geometry() is relative
    // to those. Mapping to the area gives the coordinate system that the viewport rectangle
    // already uses.
    const QRect v(vertical->mapTo(&area, QPoint()), vertical->size());
    const QRect h(horizontal->mapTo(&area, QPoint()), horizontal->size());
    // QRect::right() is the last column inside the rectangle, so adding 1 demands that the bar
    // touches the text with no gap or overlap.
    EXPECT_EQ(v.left(), text.right() + 1) << "vertical bar at the right of the text";
    EXPECT_EQ(v.top(), text.top());
    EXPECT_EQ(h.top(), text.bottom() + 1) << "horizontal bar under the text";
    EXPECT_EQ(h.left(), text.left());
    EXPECT_EQ(h.width(), text.width());
}

TEST_F(Layout, MenusHoldTheirItemsInOrder) {
    const QList<QAction*> menus = app.Principal->menuBar()->actions();
    // Must be fatal, because the lines below index both entries.
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "File");
    EXPECT_EQ(menus[1]->text(), "help");
    auto items = [](QAction* menu) {
        QStringList texts;
        for (QAction* item : menu->menu()->actions()) {
            texts << item->text();
        }
        return texts;
    };
    EXPECT_EQ(items(menus[0]), (QStringList{"Save", "Exit"}));
    EXPECT_EQ(items(menus[1]), (QStringList{"About"}));
    EXPECT_FALSE(menus[0]->menu()->isTearOffEnabled());
    EXPECT_FALSE(menus[1]->menu()->isTearOffEnabled());
}

TEST_F(Layout, StartStateOpensOnlyTheCountThePanelOkAndTheResults) {
    // Together the two lists cover the input controls and the captions of the pH range, which are
    // closed along with their fields. A control that is added to the form has to be put into one
    // of them by hand.
    std::vector<QWidget*> open{app.numpKs, app.botonOk, app.textResults};
    std::vector<QWidget*> closed{app.CuantosPH, app.PHvalue,      app.label41, app.label42,
                                 app.label43,   app.label44,      app.pHini,   app.pHend,
                                 app.phsteep,   app.buttonEnviar, app.Graficar};
    closed.insert(closed.end(), app.Entrada.begin(), app.Entrada.end());
    for (QWidget* w : open) {
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    for (QWidget* w : closed) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    for (QLineEdit* entry : app.Entrada) {
        EXPECT_TRUE(entry->text().isEmpty());
    }
}

TEST_F(Layout, TypingAtStartGoesIntoTheResultsArea) {
    // Without an active window the focus widget is null and the next check would fail for a reason
    // unrelated to the start state.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.Principal.get()));
    EXPECT_EQ(QApplication::focusWidget(), app.textResults);
    // Through the window, as the keyboard would deliver it.
    for (char c : std::string("notes")) {
        QTest::keyClick(app.Principal->windowHandle(), c);
    }
    EXPECT_EQ(app.textResults->toPlainText(), "notes");
}

class Traversal : public WindowTest {
protected:
    // Returns the focus widget before the first press and after each one, so the result has
    // presses + 1 entries. The first is read back from the application and not copied from start,
    // which exposes a start widget that refused the focus, for instance because it is disabled.
    std::vector<QWidget*> tabFrom(QWidget* start, int presses,
                                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        start->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> visited{QApplication::focusWidget()};
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(app.Principal->windowHandle(), Qt::Key_Tab, modifiers);
            visited.push_back(QApplication::focusWidget());
        }
        return visited;
    }
};

TEST_F(Traversal, TabFollowsTheOrderTheFormIsFilledIn) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.Principal.get()));
    // Tab passes over disabled widgets, so everything the start state closes has to be opened
    // before the full order can be seen.
    for (Control c : {Control::CuantosPH, Control::PHvalue, Control::pHini, Control::pHend,
                      Control::phsteep, Control::buttonEnviar, Control::Graficar}) {
        app.form().setEnabled(c, true);
    }
    for (std::size_t k = 0; k < pKaFieldCount; ++k) {
        app.form().setEnabled(Entrada(k), true);
    }
    const std::vector<QWidget*> expected{
        app.numpKs,     app.Entrada[0],   app.Entrada[1], app.Entrada[2],
        app.Entrada[3], app.Entrada[4],   app.Entrada[5], app.botonOk,
        app.CuantosPH,  app.PHvalue,      app.pHini,      app.pHend,
        app.phsteep,    app.buttonEnviar, app.Graficar,   app.textResults};
    // The start is the first of the 16 expected entries, so 15 presses reach the last one. An
    // extra stop anywhere would shift the rest and fail the comparison.
    EXPECT_EQ(tabFrom(app.numpKs, static_cast<int>(expected.size()) - 1), expected);
}

TEST_F(Traversal, ClosedControlsAreSkippedAndCtrlTabLeavesTheResults) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.Principal.get()));
    // At the start only the count, the panel's ok button and the results accept focus among the
    // controls on this path, so two presses already arrive at the results.
    EXPECT_EQ(tabFrom(app.numpKs, 2),
              (std::vector<QWidget*>{app.numpKs, app.botonOk, app.textResults}));

    // Tab types a tab in the results; Ctrl+Tab moves on, round to the frame, then the count.
    QTest::keyClick(app.Principal->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(app.textResults->toPlainText(), "\t");
    EXPECT_EQ(tabFrom(app.textResults, 1, Qt::ControlModifier),
              (std::vector<QWidget*>{app.textResults, app.frame7}));
    // frame7 does not consume Tab as the text area does, so a plain press closes the circle.
    QTest::keyClick(app.Principal->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), app.numpKs);
    // Going backwards from the results skips the closed controls as well and lands on the nearest
    // open one before them.
    app.textResults->setFocus();
    QTest::keyClick(app.Principal->windowHandle(), Qt::Key_Tab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), app.botonOk);
}

TEST_F(Layout, InputControlsHaveDistinctAccessibleNames) {
    std::vector<QWidget*> controls{app.numpKs,   app.botonOk,    app.CuantosPH, app.PHvalue,
                                   app.pHini,    app.pHend,      app.phsteep,   app.buttonEnviar,
                                   app.Graficar, app.textResults};
    controls.insert(controls.end(), app.Entrada.begin(), app.Entrada.end());
    std::set<QString> names;
    for (QWidget* w : controls) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(accessible, nullptr);
        const QString name = accessible->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << w->objectName().toStdString();
        names.insert(name);
    }
    // A set drops duplicates: the 16 controls must leave 16 names, and one shared name would leave
    // 15. Both ok buttons show the same text, so their accessible names cannot simply repeat it.
    EXPECT_EQ(names.size(), controls.size()) << "two controls share a name";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(app.Entrada[2])->text(QAccessible::Name),
              "pKa3");
}

} // namespace
} // namespace corvane
