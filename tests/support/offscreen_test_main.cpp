// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every window suite: Qt's offscreen platform, so that ctest needs no display,
// and one QApplication for the run. Listing the tests (ctest's discovery) needs no
// application at all.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
