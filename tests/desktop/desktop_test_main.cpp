// The chart tools need one QApplication for the whole run, on Qt's offscreen platform so
// that every machine behaves alike and no window flashes on anyone's screen.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
