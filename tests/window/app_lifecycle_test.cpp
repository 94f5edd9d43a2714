// SPDX-License-Identifier: GPL-3.0-or-later
// The About box, and the two ways out of the event loop.

#include "modal_watch.h"
#include "window_fixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace corvane {
namespace {

using testing::WindowTest;

// Finds menu actions by their visible text, sets them off and checks what remains afterwards. Two
// tests hand a step to runWith, which queues it, enters the loop and returns the exit code: 0 when
// the step ended the loop, 99 when the watchdog did. The About test needs no runWith, since
// triggering its action blocks until the box closes; a watch installed beforehand reads the box
// and clicks it away.
class Lifecycle : public WindowTest {
protected:
    QAction* menuItem(const QString& menu, const QString& item) {
        for (QAction* title : app.Principal->menuBar()->actions()) {
            if (title->text() != menu) {
                continue;
            }
            for (QAction* action : title->menu()->actions()) {
                if (action->text() == item) {
                    return action;
                }
            }
        }
        // ADD_FAILURE records the failure but does not stop the test, so callers must check for
        // null before they trigger the action.
        ADD_FAILURE() << "no menu item " << item.toStdString();
        return nullptr;
    }

    // Runs the loop with `action` queued; fails instead of hanging if the loop never ends.
    int runWith(std::function<void()> action) {
        // A zero timer fires only once app.run() handles events, so the action happens inside the
        // loop and not before it.
        QTimer::singleShot(0, app.Principal.get(), std::move(action));
        // Being local, the watchdog is destroyed on return; one that has not fired cannot end the
        // loop of a later test.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(10'000);
        return app.run();
    }
};

TEST_F(Lifecycle, AboutShowsAModalInformationBoxUntilClosed) {
    struct Seen {
        QMessageBox::Icon icon{};
        QString title, text;
        int buttons = 0;
        bool modal = false;
    };
    // Stays empty if the watch never met a box, which default field values alone could not show.
    std::optional<Seen> seen;
    const testing::ModalWatch<QMessageBox> watch([&](QMessageBox& box) {
        // The values are copied while the box is open and compared after trigger() returns. The
        // click on Ok is what lets it return.
        seen = Seen{box.icon(), box.windowTitle(), box.text(),
                    static_cast<int>(box.buttons().size()), box.isModal()};
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    });

    QAction* about = menuItem("help", "About");
    ASSERT_NE(about, nullptr);
    about->trigger(); // returns once the box is closed

    ASSERT_TRUE(seen.has_value()) << "no box was shown";
    EXPECT_EQ(seen->icon, QMessageBox::Information);
    EXPECT_EQ(seen->buttons, 1);
    EXPECT_TRUE(seen->modal);
    EXPECT_TRUE(seen->title.contains("Corvane"));
    EXPECT_TRUE(seen->text.contains("Corvane"));
    // It tells what the program does now, not only the distribution diagram.
    for (const char* part : {"distribution diagram", "acid library", "titration",
                             "complex equilibria", "corvane-calc"}) {
        EXPECT_TRUE(seen->text.contains(QString::fromUtf8(part))) << part;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(errors.text().empty());
}

TEST_F(Lifecycle, ExitEndsTheLoopWhileOtherWindowsAreOpen) {
    // A visible widget without a parent is a window of its own, so Qt's quitting after the last
    // window closes cannot be what ends the loop here.
    QWidget plot;
    plot.show();
    QAction* exit = menuItem("File", "Exit");
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(runWith([exit] { exit->trigger(); }), 0);
}

TEST_F(Lifecycle, ClosingTheMainWindowEndsTheLoopWhileOtherWindowsAreOpen) {
    QWidget plot;
    plot.show();
    EXPECT_EQ(runWith([this] { app.Principal->close(); }), 0);
    EXPECT_FALSE(app.Principal->isVisible());
}

} // namespace
} // namespace corvane
