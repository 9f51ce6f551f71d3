// Test entry point: one application object for the whole run (fonts, images, windows and OpenGL
// contexts need one). Suites of the levels without widgets get a QGuiApplication, so they neither
// need nor link QtWidgets; TP_TEST_WIDGETS gives the others a QApplication. Only the gl, gui and
// xinput executables talk to the X server; the others use Qt's offscreen platform, so a busy
// server never fails them.
#include <gtest/gtest.h>

#ifdef TP_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))  // listing the tests needs no application
        return RUN_ALL_TESTS();
    const bool needsServer = std::strstr(argv[0], "_gl_tests") || std::strstr(argv[0], "_gui_tests") ||
                             std::strstr(argv[0], "_xinput_tests");
    if (!needsServer || !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
