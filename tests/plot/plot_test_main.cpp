// Plot tests need one QApplication for the whole run. They run on Qt's offscreen platform
// so that plain `ctest`, a CI machine and a desktop session all behave alike and no window
// flashes on anyone's screen.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
