// SPDX-License-Identifier: GPL-3.0-or-later
// A handler that fails must not take the event loop down: the report goes to the standard
// error stream and the window goes on working.

#include "desktop/handler_boundary.h"
#include "window_fixture.h"

namespace corvane {
namespace {

using testing::CapturedErrors;
using testing::WindowTest;

using HandlerBoundary = WindowTest;

TEST_F(HandlerBoundary, AFailedComputeIsReportedAndTheWindowKeepsWorking) {
    enterPkas("1 pKa", {"not a number"});
    computeOneValue("4.76");
    EXPECT_EQ(errors.text(), "value error: Not a float\n"
                             "  caused by conversion error: could not convert text to a number: "
                             "\"not a number\"\n");
    EXPECT_TRUE(results().empty());

    type(app.Entrada[0], "4.76");
    click(app.buttonEnviar);
    EXPECT_EQ(results(), "pH\tf0\t\tf1\t\t\n4.76\t5.000E-01\t\t5.000E-01\t\t\n");
    EXPECT_TRUE(app.Graficar->isEnabled());
}

TEST(Guarded, CatchesAnythingAHandlerThrowsAndPassesTheSignalsArguments) {
    CapturedErrors errors;
    QComboBox dropDown;
    dropDown.addItems({"a", "b", "c"});
    std::vector<int> seen;
    QObject::connect(&dropDown, &QComboBox::activated, &dropDown, guarded([&](int index) {
        seen.push_back(index);
        if (index == 1) {
            throw 42; // not even a std::exception
        }
    }));
    emit dropDown.activated(1);
    emit dropDown.activated(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(errors.text(), "unexpected error: an exception of unknown type\n");
}

} // namespace
} // namespace corvane
