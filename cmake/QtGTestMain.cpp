// Test entry for programs that need a QApplication: widget tests on the offscreen platform, OpenGL tests on a
// real display (Xvfb with Mesa).
#include <QApplication>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <memory>

// Qt's platform plugins and Mesa's driver keep allocations until exit; the leak checker would report them as
// ours. Leak checking stays on for the libraries without Qt.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#if defined(CN_TEST_OFFSCREEN)
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setStyle("Fusion");
#endif
    // Listing the tests (CTest's discovery) must work without a display.
    std::unique_ptr<QApplication> app;
    if (!::testing::GTEST_FLAG(list_tests)) {
        app = std::make_unique<QApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
