// SPDX-License-Identifier: GPL-3.0-or-later
#include "captured_errors.h"
#include "desktop/chart_tools.h"
#include "desktop/chart_view.h"
#include "desktop/dialogs.h"
#include "model/failure.h"
#include "pointer_events.h"
#include "two_axis_chart.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace corvane {
namespace {

using namespace corvane::test;
using testing::CapturedErrors;
using testing::TwoAxisChart;

// The two-axis chart with the shared tools on a toolbar and a readout of "x y".
class ChartToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialogs functions keep their queued answers and recorded requests outside the
        // fixture, so they are reset before and after a test; otherwise a message from an earlier
        // test could satisfy or break a later check.
        dialogs::resetSeam();
        // The callback counts resets in the fixture. Passing the window as parent leaves the
        // deletion to it, so the fixture has no delete.
        tools_ = new ChartTools(
            chart_.view(), [this] { ++resets_; }, &chart_.window());
        tools_->addTo(*chart_.window().addToolBar(QStringLiteral("Tools")));
        readout_ = new QLabel(&chart_.window());
        chart_.window().statusBar()->addWidget(readout_, 1);
    }
    void TearDown() override { dialogs::resetSeam(); }

    // Called by the tests that want plain numbers, not by SetUp, because another test installs a
    // readout that throws.
    void readPlainly() {
        tools_->showReadoutIn(*readout_, [](QPointF value) {
            return QStringLiteral("%1 %2").arg(value.x()).arg(value.y());
        });
    }

    TwoAxisChart chart_;
    ChartTools* tools_ = nullptr; // children of the window
    QLabel* readout_ = nullptr;
    int resets_ = 0;
};

TEST_F(ChartToolsTest, ZoomAndPanAreExclusiveAndEitherMayBeOff) {
    struct Case {
        const char* name;
        std::vector<const char*> triggered; // "zoom" or "pan", in order
        ChartView::Tool tool;
    };
    const std::vector<Case> cases{
        {"zoom", {"zoom"}, ChartView::Tool::Zoom},
        {"pan takes over from zoom", {"zoom", "pan"}, ChartView::Tool::Pan},
        {"zoom again switches it off", {"zoom", "zoom"}, ChartView::Tool::None},
        {"pan, zoom, zoom", {"pan", "zoom", "zoom"}, ChartView::Tool::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh chart for the case, so a tool left switched on by the previous one cannot change
        // the result.
        TwoAxisChart other;
        // Has no parent and is declared after the chart, so it is destroyed before the view it
        // drives.
        ChartTools tools(other.view(), [] {});
        for (const char* name : c.triggered) {
            (std::string_view(name) == "zoom" ? tools.zoomAction() : tools.panAction()).trigger();
        }
        // The view and both buttons must agree. In "pan, zoom, zoom" the tool goes Pan, Zoom,
        // None: switching zoom off does not bring pan back.
        EXPECT_EQ(other.view().tool(), c.tool);
        EXPECT_EQ(tools.zoomAction().isChecked(), c.tool == ChartView::Tool::Zoom);
        EXPECT_EQ(tools.panAction().isChecked(), c.tool == ChartView::Tool::Pan);
    }
}

TEST_F(ChartToolsTest, ResetCallsTheWindowsReset) {
    tools_->resetAction().trigger();
    tools_->resetAction().trigger();
    EXPECT_EQ(resets_, 2);
}

TEST_F(ChartToolsTest, TheReadoutShowsThePrimaryValuesAndClearsOutsideThePlot) {
    readPlainly();
    // Half way across x 0 ... 10, a quarter down the left axis 0 ... 1.
    moveTo(chart_.viewport(), chart_.at(0.5, 0.25));
    // The text is "5 0.75": a quarter down from the top of 0 ... 1 is 1 - 0.25. arg writes six
    // significant digits by default, hence the tolerance of 1e-4.
    const QStringList words = readout_->text().split(QLatin1Char(' '));
    ASSERT_EQ(words.size(), 2) << readout_->text().toStdString();
    EXPECT_NEAR(words[0].toDouble(), 5.0, 1e-4);
    EXPECT_NEAR(words[1].toDouble(), 0.75, 1e-4);
    moveTo(chart_.viewport(), QPointF(2, 2)); // the margin outside the plot area
    EXPECT_EQ(readout_->text(), "");
}

TEST_F(ChartToolsTest, AReadoutThatFailsShowsAndReportsTheFailure) {
    // The exception starts inside a mouse event, and Qt does not support exceptions passing
    // through its event handling, so the tools have to turn it into text themselves.
    tools_->showReadoutIn(
        *readout_, [](QPointF) -> QString { throw Failure(FailureKind::Range, "no value here"); });
    // Must exist before the pointer moves, since the failure is reported while that event is
    // handled.
    CapturedErrors errors;
    moveTo(chart_.viewport(), chart_.at(0.5, 0.5));
    EXPECT_EQ(readout_->text(), "range error: no value here");
    EXPECT_EQ(errors.text(), "range error: no value here\n");
}

TEST_F(ChartToolsTest, SaveFigureSuggestsTheWindowsNameAndWritesTheFigure) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    tools_->setFigureName(QStringLiteral("titration.png"));
    const QString fileName = directory.filePath(QStringLiteral("figure.png"));
    // Queued before the trigger, because the save action asks for the name while it runs.
    dialogs::setNextFileName(fileName);
    tools_->saveAction().trigger();
    ASSERT_TRUE(dialogs::lastSaveRequest().has_value());
    EXPECT_EQ(dialogs::lastSaveRequest()->suggestedPath, "titration.png");
    EXPECT_EQ(dialogs::lastSaveRequest()->caption, "Save figure");
    EXPECT_FALSE(dialogs::lastMessage().has_value());
    // An image that cannot be loaded is null and has size 0 x 0, so this also proves that a
    // readable file was written. The figure has one pixel for each viewport pixel.
    EXPECT_EQ(QImage(fileName).size(), chart_.view().viewport()->size());
}

TEST_F(ChartToolsTest, AFailedSaveIsReportedOnStandardErrorAndInAWarningBox) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // The folders do not exist in the new temporary directory, so the file cannot be created.
    const QString fileName = directory.filePath(QStringLiteral("no/such/folder/figure.svg"));
    dialogs::setNextFileName(fileName);
    // Answers the warning box in advance, so the test does not wait for a click.
    dialogs::setNextAnswer(QMessageBox::Ok);
    CapturedErrors errors;
    tools_->saveAction().trigger();
    const std::optional<dialogs::MessageShown> box = dialogs::lastMessage();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->icon, QMessageBox::Warning);
    EXPECT_EQ(box->title, "Save figure");
    // Just the start is compared; the rest of the message is left open.
    EXPECT_TRUE(box->text.startsWith("file error: could not save")) << box->text.toStdString();
    // Both reports must carry the same text, with a line end added on standard error.
    EXPECT_EQ(errors.text(), box->text.toStdString() + "\n");
    EXPECT_FALSE(QFile::exists(fileName));
}

// Two charts in one window, each with its own tools: each set drives only its own view.
TEST_F(ChartToolsTest, EachSetOfToolsDrivesItsOwnChart) {
    TwoAxisChart second;
    ChartTools secondTools(second.view(), [] {});
    secondTools.zoomAction().trigger();
    EXPECT_EQ(second.view().tool(), ChartView::Tool::Zoom);
    EXPECT_EQ(chart_.view().tool(), ChartView::Tool::None);
    tools_->panAction().trigger();
    // Zoom and pan exclude each other within one set of tools, so pan on the first chart must
    // leave zoom on here.
    EXPECT_EQ(second.view().tool(), ChartView::Tool::Zoom);
    EXPECT_EQ(chart_.view().tool(), ChartView::Tool::Pan);
}

} // namespace
} // namespace corvane
