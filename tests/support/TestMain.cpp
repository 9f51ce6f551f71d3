// Test entry point: one application object for the whole run (fonts, images, windows and OpenGL
// contexts need one). Suites of the levels without widgets get a QGuiApplication, so they neither
// need nor link QtWidgets; TP_TEST_WIDGETS gives the others a QApplication. Only the gl, gui and
// xinput executables talk to the X server; the others use Qt's offscreen platform, so a busy
// server never fails them.
//
// No test may write into the files of the user who runs the tests (the display's saved gamma ramps,
// say, are what the program restores at its next start): each test process gets a temporary home,
// which the child processes a test starts with its environment keep. Mesa's shader cache stays
// where it was, so software OpenGL does not compile every shader afresh in each process.
//
// A fault of the program that the user's program logs and survives (a control asked for by a
// misspelt name) fails the test that reaches it.
//
// Nor may a test's outcome depend on the fonts the machine has: every test process, and every
// program it starts, sees the fixed font set of support/fonts.conf, or the one that TP_TEST_FONTS
// names for a run that checks another set.
#include <gtest/gtest.h>

#include "model/files/Log.h"
#include "model/files/ProgramFaults.h"
#include "support/TestEnvironment.h"

#ifdef TP_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <QByteArray>

#include <cstdlib>
#include <cstring>
#include <memory>

// This file is built without the tests' precompiled header: GoogleTest alone must have brought the
// project's printers (support/Printers.h), as it does for every test file.
#ifndef TP_TEST_PRINTERS
#error "GoogleTest does not include the project's printers: support/gtest-custom must come first on the include path"
#endif

namespace {

const char* const kProcessHomeVariable = "TP_TESTS_IN_TEMPORARY_HOME";

std::unique_ptr<tp::test::TemporaryHome> temporaryHomeUnlessInherited()
{
    if (std::getenv(kProcessHomeVariable))
        return nullptr;
    if (!std::getenv("MESA_SHADER_CACHE_DIR")) {
        const char* cache = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        if (cache && *cache)
            setenv("MESA_SHADER_CACHE_DIR", cache, 1);
        else if (home && *home)
            setenv("MESA_SHADER_CACHE_DIR", (QByteArray(home) + "/.cache").constData(), 1);
    }
    auto temporary = std::make_unique<tp::test::TemporaryHome>();
    setenv(kProcessHomeVariable, "1", 1);
    return temporary;
}

void failTheTestAtEachProgramFault()
{
    tp::setProgramFaultHandler([](const QString& operation, const QString& detail) {
        tp::logError(operation, detail);
        ADD_FAILURE() << "A fault of the program: Error in " << operation.toStdString() << ": "
                      << detail.toStdString();
    });
}

void useTheTestFonts()
{
    const char* chosen = std::getenv("TP_TEST_FONTS");
    setenv("FONTCONFIG_FILE", chosen && *chosen ? chosen : TP_TEST_FONTS_FILE, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))  // listing the tests needs no application
        return RUN_ALL_TESTS();
    const bool needsServer = std::strstr(argv[0], "_gl_tests") || std::strstr(argv[0], "_gui_tests") ||
                             std::strstr(argv[0], "_xinput_tests");
    if (!needsServer || !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto home = temporaryHomeUnlessInherited();
    useTheTestFonts();
    TestApplication app(argc, argv);
    failTheTestAtEachProgramFault();
    return RUN_ALL_TESTS();
}
