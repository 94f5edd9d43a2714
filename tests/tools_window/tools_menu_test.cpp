// SPDX-License-Identifier: GPL-3.0-or-later
// The "Tools" menu: its place and items, the shortcuts, one window of each kind, and the
// program's end with a tool window open.

#include "tools_fixture.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace corvane {
namespace {

using testing::ToolsTest;

// Drives the main window's menu bar and its shortcuts and checks which windows come out. The
// fixture adds the tools menu while it is built, so its tests read the bar or send keys without
// further setup. The shortcut test runs once per table row and asks `tools` for the window again
// after every key press. The last test owns its application instead, because it runs the event
// loop and then destroys the program while watching the windows.
class ToolsMenu : public ToolsTest {};

QStringList texts(const QList<QAction*>& actions) {
    QStringList out;
    for (const QAction* action : actions) {
        out << action->text();
    }
    return out;
}

TEST_F(ToolsMenu, SitsBetweenFileAndHelpWithItsThreeItems) {
    const QList<QAction*> menus = app.Principal->menuBar()->actions();
    EXPECT_EQ(texts(menus), (QStringList{"File", "Tools", "help"}));
    // Stops the test before menus[1] and menus[2] are indexed; the text comparison above would
    // only record a failure and go on.
    ASSERT_EQ(menus.size(), 3);
    const QList<QAction*> items = menus[1]->menu()->actions();
    EXPECT_EQ(texts(items),
              (QStringList{"Acid library…", "Solution and titration…", "Complex equilibria…"}));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    EXPECT_EQ(items[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    EXPECT_EQ(items[2]->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    // The main window's own menus keep their items.
    EXPECT_EQ(texts(menus[0]->menu()->actions()), (QStringList{"Save", "Exit"}));
    EXPECT_EQ(texts(menus[2]->menu()->actions()), (QStringList{"About"}));
}

TEST_F(ToolsMenu, AddingItTwiceKeepsOneMenu) {
    // The fixture's member initializer made the first call, so this is the second one; equal
    // addresses mean it returned the existing object.
    EXPECT_EQ(&app.addTools(), &tools);
    EXPECT_EQ(app.Principal->menuBar()->actions().size(), 3);
}

struct Shortcut {
    const char* name;
    Qt::Key key;
    bool library; // which window the key opens
};

class ToolsShortcuts : public ToolsTest, public ::testing::WithParamInterface<Shortcut> {};

TEST_P(ToolsShortcuts, OpenTheirWindowOnceAndRaiseItAgain) {
    app.Principal->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.Principal.get()));
    // Evaluated anew at each call, so it gives null before the first key press. The casts bring
    // both branches to one pointer type.
    auto opened = [&]() -> QWidget* {
        return GetParam().library ? static_cast<QWidget*>(tools.library())
                                  : static_cast<QWidget*>(tools.titration());
    };
    EXPECT_EQ(opened(), nullptr);

    QTest::keyClick(app.Principal.get(), GetParam().key, Qt::ControlModifier);
    QWidget* first = opened();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());

    first->close();
    EXPECT_FALSE(first->isVisible());
    app.Principal->activateWindow();
    // Activation arrives asynchronously, and Qt matches a window's shortcut only while that window
    // is active, so the key press waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.Principal.get()));
    QTest::keyClick(app.Principal.get(), GetParam().key, Qt::ControlModifier);
    // The same address shows that closing only hid the window and the second press brought it
    // back.
    EXPECT_EQ(opened(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(errors.text().empty()) << errors.text();
}

INSTANTIATE_TEST_SUITE_P(Keys, ToolsShortcuts,
                         ::testing::Values(Shortcut{"CtrlL", Qt::Key_L, true},
                                           Shortcut{"CtrlT", Qt::Key_T, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolWindowsOfTheApp, CloseWithTheProgram) {
    auto app = std::make_unique<GraficaApp>();
    ToolWindows& tools = app->addTools();
    tools.openLibrary();
    tools.openTitration();
    // A QPointer turns null when its object is destroyed, so it can still be asked after
    // app.reset(), when a raw pointer would dangle.
    QPointer<QWidget> titration = tools.titration();
    QPointer<QWidget> library = tools.library();
    ASSERT_TRUE(titration->isVisible());
    EXPECT_FALSE(titration->testAttribute(Qt::WA_QuitOnClose));

    // Closing the main window ends the loop although the titration window is still open.
    QTimer::singleShot(0, app->Principal.get(), [&] { app->Principal->close(); });
    // If the loop does not end by itself, it exits with 99 after ten seconds and the comparison
    // with 0 fails.
    QTimer::singleShot(10'000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(app->run(), 0);

    app.reset();
    EXPECT_TRUE(titration.isNull());
    EXPECT_TRUE(library.isNull());
}

} // namespace
} // namespace corvane
