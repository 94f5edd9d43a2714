// SPDX-License-Identifier: GPL-3.0-or-later
// The enabling rules and the compute request as a user meets them: choices picked from the
// drop-downs, texts typed, buttons clicked.

#include "model/molar_fraction.h"
#include "model/results_block.h"
#include "window_fixture.h"

#include <QScrollBar>

namespace corvane {
namespace {

using testing::WindowTest;

// Plays a user's steps on the main form and checks after each which controls are enabled and what
// the results area holds. The state followed most closely is the plot button: a successful compute
// opens it, a mode choice or a failed request closes it, and a new count leaves it alone. Two
// helpers reduce the pKa fields and the range panel to values that compare in one step. The
// failing requests reuse the class with a table of inputs, and the last tests watch the scroll bar
// and the cursor during a request.
class FormFlow : public WindowTest {
protected:
    // One flag per field in the order of Entrada, so a single comparison covers the open fields
    // and the closed ones.
    std::vector<bool> pKaFieldsOpen() const {
        std::vector<bool> open;
        for (QLineEdit* entry : app.Entrada) {
            open.push_back(entry->isEnabled());
        }
        return open;
    }
    // True only if every control of the panel is in the expected state. With a half-open panel
    // both rangePanelOpen(true) and rangePanelOpen(false) are false, so the second is not the
    // negation of the first.
    bool rangePanelOpen(bool expected) const {
        for (Control c : rangePanelControls) {
            if (app.control(c)->isEnabled() != expected) {
                return false;
            }
        }
        return true;
    }
};

// The block for one pKa of 4.76 at pH 4.76. Where pH equals pKa both forms are equally present: 1
// / (1 + 10^0) = 0.5 for f0 and for f1.
const std::string shownBlock476 = "pH\tf0\t\tf1\t\t\n4.76\t5.000E-01\t\t5.000E-01\t\t\n";

TEST_F(FormFlow, ACountOpensThatManyFieldsAndALowerOneClosesTheRestKeepingTheirTexts) {
    choose(app.numpKs, "3 pKas");
    EXPECT_EQ(pKaFieldsOpen(), (std::vector<bool>{true, true, true, false, false, false}));
    type(app.Entrada[0], "4.76");
    type(app.Entrada[1], "7.2");
    type(app.Entrada[2], "12.35");

    choose(app.numpKs, "1 pKa");
    EXPECT_EQ(app.numpksA(), "1 pKa");
    EXPECT_EQ(pKaFieldsOpen(), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(app.Entrada[1]->text(), "7.2");
    EXPECT_EQ(app.Entrada[2]->text(), "12.35");

    // Only pKa1 is read.
    click(app.botonOk);
    computeOneValue("4.76");
    // The closed fields still hold 7.2 and 12.35, yet the block has only f0 and f1: the chosen
    // count decides what is computed, not the texts present.
    EXPECT_EQ(results(), shownBlock476);

    choose(app.numpKs, "");
    EXPECT_EQ(pKaFieldsOpen(), std::vector<bool>(6, false));
    EXPECT_EQ(app.numpksA(), "");
}

TEST_F(FormFlow, PanelOkBeforeAnyCountOpensTheModeAndComputesWithoutPkas) {
    click(app.botonOk);
    ASSERT_TRUE(app.CuantosPH->isEnabled());
    computeOneValue("7");
    // Without a pKa there is a single form, so its fraction is 1 at any pH. The typed 7 is printed
    // as 7.0.
    EXPECT_EQ(results(), "pH\tf0\t\t\n7.0\t1.000E+00\t\t\n");
    EXPECT_TRUE(app.Graficar->isEnabled());
}

TEST_F(FormFlow, ModeChoicesOpenTheirInputsAndAlwaysCloseThePlot) {
    enterPkas("1 pKa", {"4.76"});
    computeOneValue("4.76");
    ASSERT_TRUE(app.Graficar->isEnabled());

    // The same mode again still closes the plot until the next compute.
    choose(app.CuantosPH, "One pH value");
    EXPECT_FALSE(app.Graficar->isEnabled());
    EXPECT_TRUE(app.PHvalue->isEnabled());
    EXPECT_TRUE(app.buttonEnviar->isEnabled());

    choose(app.CuantosPH, "pH Range");
    EXPECT_EQ(app.ValormenuCuantosPH(), "pH Range");
    EXPECT_FALSE(app.PHvalue->isEnabled());
    EXPECT_EQ(app.PHvalue->text(), "4.76");
    EXPECT_TRUE(rangePanelOpen(true));
    EXPECT_TRUE(app.buttonEnviar->isEnabled());
    EXPECT_FALSE(app.Graficar->isEnabled());

    // The blank mode closes both kinds of input and the send button, but the drop-down itself must
    // stay enabled or no mode could be chosen again.
    choose(app.CuantosPH, "");
    EXPECT_FALSE(app.PHvalue->isEnabled());
    EXPECT_TRUE(rangePanelOpen(false));
    EXPECT_FALSE(app.buttonEnviar->isEnabled());
    EXPECT_FALSE(app.Graficar->isEnabled());
    EXPECT_TRUE(app.CuantosPH->isEnabled());
}

TEST_F(FormFlow, ACountAfterASuccessfulComputeLeavesThePlotOpen) {
    enterPkas("1 pKa", {"4.76"});
    computeOneValue("4.76");
    choose(app.numpKs, "2 pKas");
    // Unlike a mode choice, a new count does not close the plot of the last compute.
    EXPECT_TRUE(app.Graficar->isEnabled());
    EXPECT_TRUE(app.buttonEnviar->isEnabled());
}

TEST_F(FormFlow, TwoRequestsAppendTwoBlocksAfterTypedText) {
    app.textResults->setFocus();
    QTest::keyClicks(app.textResults, "my notes");
    QTest::keyClick(app.textResults, Qt::Key_Return);

    enterPkas("1 pKa", {"4.76"});
    computeOneValue("4.76");
    computeRange("3", "1", "1");

    // The expected block comes straight from the model, given the same 3, 1, 1 as the form.
    Molar_fraction model({4.76}, 3, 1, 1);
    const std::string range = resultsBlock(model.getvalues());
    // The bounds were entered high to low. The text after the first line break is the first data
    // row, and its "1.0" shows that the grid starts at the lower bound.
    ASSERT_EQ(range.substr(range.find('\n') + 1, 4), "1.0\t");
    // The blocks follow the notes and each other directly, with no separator; the line break after
    // the notes is the typed Return.
    EXPECT_EQ(results(), "my notes\n" + shownBlock476 + range);
    EXPECT_TRUE(app.Graficar->isEnabled());
}

struct FailingRequest {
    const char* name;
    const char* pKa1;
    const char* min;
    const char* max;
    const char* step;
    const char* report; // the start of the report on the standard error stream
};

class FailingRequests : public FormFlow, public ::testing::WithParamInterface<FailingRequest> {};

TEST_P(FailingRequests, LeaveTheAreaAsItWasAndThePlotClosed) {
    const FailingRequest& request = GetParam();
    enterPkas("1 pKa", {"4.76"});
    // A successful compute comes first, so that the area holds text to preserve and the plot is
    // open. Otherwise the checks below could pass without the failure having any effect.
    computeOneValue("4.76");
    ASSERT_TRUE(app.Graficar->isEnabled());
    const std::string before = results();

    type(app.Entrada[0], request.pKa1);
    computeRange(request.min, request.max, request.step);

    EXPECT_EQ(results(), before);
    EXPECT_FALSE(app.Graficar->isEnabled());
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the report free.
    EXPECT_EQ(errors.text().rfind(request.report, 0), 0u) << errors.text();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "busy cursor left behind";
}

// The rows cover texts that are no numbers, in a pKa field and in the step, and numbers that give
// no grid: from 0 to 1 a step of -0.5 leads away from the end, and a step of 0 never advances.
INSTANTIATE_TEST_SUITE_P(
    Window, FailingRequests,
    ::testing::Values(FailingRequest{"EmptyPka", "", "0", "1", "1",
                                     "value error: Not a float\n  caused by conversion error: "},
                      FailingRequest{
                          "LettersForStep", "4.76", "0", "1", "abc",
                          "conversion error: could not convert text to a number: \"abc\""},
                      FailingRequest{"EmptyGrid", "4.76", "0", "1", "-0.5", "empty grid: "},
                      FailingRequest{"ZeroStep", "4.76", "0", "1", "0", "division by zero: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormFlow, AppendingLeavesTheViewWhereItWas) {
    QString many;
    for (int i = 0; i < 300; ++i) {
        many += QStringLiteral("line %1\n").arg(i);
    }
    app.textResults->setPlainText(many);
    QScrollBar& bar = *app.textResults->verticalScrollBar();
    // The view must have room to scroll, or the bar would stay at 0 whatever the append did.
    ASSERT_GT(bar.maximum(), 0);

    // The user's cursor at the end, as after typing there.
    app.textResults->moveCursor(QTextCursor::End);
    enterPkas("1 pKa", {"4.76"});
    // Set after the pKa entry and right before the request, so the view is at the top while the
    // text cursor is at the end. An append that scrolled to the cursor would move the bar.
    bar.setValue(0);
    computeRange("0", "14", "0.1");
    QCoreApplication::processEvents(); // a deferred scroll would happen here
    EXPECT_EQ(bar.value(), 0);

    bar.setValue(bar.maximum());
    const int bottom = bar.value();
    // Sends the range still standing in the fields once more, now with the view at the very
    // bottom.
    click(app.buttonEnviar);
    QCoreApplication::processEvents();
    // Proves that text was added below; without it the unchanged position would mean nothing.
    EXPECT_GT(bar.maximum(), bottom);
    EXPECT_EQ(bar.value(), bottom) << "the view followed the new text";
}

TEST_F(FormFlow, ARequestRunsUnderABusyCursor) {
    std::vector<int> shapes;
    // The signal is emitted while the results text is being changed, so the slot samples the
    // cursor in the middle of the request. -1 stands for no override cursor.
    QObject::connect(app.textResults->document(), &QTextDocument::contentsChanged, app.textResults,
                     [&] {
                         const QCursor* cursor = QGuiApplication::overrideCursor();
                         shapes.push_back(cursor == nullptr ? -1 : cursor->shape());
                     });
    enterPkas("1 pKa", {"4.76"});
    computeOneValue("4.76");
    // Guards front(), which needs at least one recorded change.
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes.front(), Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace corvane
