/*
 * Checks the survey that getCurrentCaps makes of the displays, together with the reports and
 * memory queries that read its results from the globals gDisplayCaps and gNumDisplays. The fixture
 * needs an X server and restores the display backend and both globals after each test, because one
 * test puts a fake server with two displays in place. On that fake server, single properties are
 * changed to see whether the survey is recognised as out of date. The last test stands apart from
 * the fixture and times buffer swaps in a window of its own.
 */
#include <epoxy/gl.h>

#include "presentation/display/GLCaps.h"

#include "model/files/Log.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/XRandRDisplayBackend.h"
#include "presentation/gl/GLXServices.h"
#include "presentation/gl/OffscreenGLContext.h"
#include "support/presentation/FakeDisplayBackend.h"
#include "support/presentation/PresentationStateFields.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QRegularExpression>
#include <QWindow>
#include <QtTest/QTest>

#include <cstdlib>

using namespace tp;

namespace {

class GLCapsSurveyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server";
    }
    void TearDown() override
    {
        // The backend belongs to a global object, so a fake one left here would serve the tests
        // that follow. GoogleTest calls TearDown even when SetUp has skipped the test.
        displays.setBackend(std::make_unique<XRandRDisplayBackend>());
        gDisplayCaps.reset();
        // The count goes back together with the array it measures, since the two are passed on as
        // a pair.
        gNumDisplays = 0;
    }
};

}  // namespace

TEST_F(GLCapsSurveyTest, TheVirtualScreenIsSurveyedThroughItsRenderer)
{
    getCurrentCaps();
    ASSERT_GE(gNumDisplays, 1u);
    const GLCaps& caps = gDisplayCaps[0];
    EXPECT_GT(caps.displayID, 0u);
    // The mask has one bit set at the display's index: 1 for the first display, 2 for the second
    // one in the fake server's test.
    EXPECT_EQ(caps.displayMask, 1u);
    EXPECT_GT(caps.boundsWidth, 0);
    EXPECT_EQ(caps.bitsPerPixel, 32);
    EXPECT_STRNE(caps.rendererName, "");
    EXPECT_EQ(caps.glVersion, glVersionFromString(caps.versionString));
    EXPECT_GE(caps.glVersion, 0x210);
    EXPECT_GT(caps.maxTextureSize, 0);
    EXPECT_GT(caps.maxTextureUnits, 0);
    EXPECT_TRUE(caps.features[16]);  // multitexture, core since 1.3
    // Holds in both directions: a size without the feature fails, and so does the feature without
    // a size.
    EXPECT_EQ(caps.maxRectTextureSize > 0, caps.features[kGLFeatureTextureRectangle]);

    const QList<StyledText> reports = initCapsStringArray(gDisplayCaps.get(), gNumDisplays);
    ASSERT_EQ(reports.size(), int(gNumDisplays));
    EXPECT_TRUE(reports[0].text.startsWith("RENDERER INFO FOR DISPLAY #0\n\n Renderer: "));
    EXPECT_TRUE(reports[0].text.contains("Multitexture (GL_ARB_multitexture or OpenGL 1.3+)"));

    RendererInfo renderer;
    // Some drivers do not tell their memory. The query must then give a null string, and the
    // checks on numbers below do not apply.
    if (!queryScreenRenderer(renderer)) {
        EXPECT_TRUE(availableTextureRAMForDisplay(0).isNull());
        return;
    }
    EXPECT_EQ(caps.videoMemory, renderer.videoMemory);
    const QString line = availableTextureRAMForDisplay(0);
    EXPECT_TRUE(QRegularExpression("^RAM for display device #0: \\d+/\\d+ MB$").match(line).hasMatch())
        << line.toStdString();
    // Shifting by 20 bits turns bytes into megabytes: 1073741824 >> 20 is 1024.
    EXPECT_EQ(textureVRAMForDisplay(0), QString::number(renderer.videoMemory >> 20));
    // totalVRAMForDisplay also prints the RAM line to the standard output, so the output is
    // captured around the call and compared with the line fetched before.
    testing::internal::CaptureStdout();
    EXPECT_EQ(totalVRAMForDisplay(0), QString::number(renderer.videoMemory >> 20));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), (line + "\n").toStdString());
    // The index equal to the count is the first one past the end and gives a null string.
    EXPECT_TRUE(availableTextureRAMForDisplay(gNumDisplays).isNull());
}

TEST_F(GLCapsSurveyTest, TheSurveyKeepsTheCallersContextCurrent)
{
    OffscreenGLContext own;
    // Without a current context of its own the comparison below would prove nothing about the
    // caller's context.
    ASSERT_TRUE(own.isCurrent());
    getCurrentCaps();
    EXPECT_EQ(QOpenGLContext::currentContext(), own.context());
}

TEST_F(GLCapsSurveyTest, MemoryQueriesSurveyFirstWhenNothingWasSurveyed)
{
    gDisplayCaps.reset();
    LogCapture log;
    textureVRAMForDisplay(0);
    EXPECT_TRUE(log.contains("Warning: gDisplayCaps were not initialized, they have been now!!!"));
    EXPECT_TRUE(gDisplayCaps);
}

TEST_F(GLCapsSurveyTest, ChangedDisplaysRebuildTheSurvey)
{
    auto server = test::twoDisplays();
    // The test keeps its handle on the server that the backend reads, so later writes through it
    // change what the displays report.
    displays.setBackend(std::make_unique<test::FakeDisplayBackend>(server));
    getCurrentCaps();
    ASSERT_EQ(gNumDisplays, 2u);
    EXPECT_EQ(gDisplayCaps[1].displayID, 0x42u);
    EXPECT_EQ(gDisplayCaps[1].displayMask, 2u);
    EXPECT_EQ(gDisplayCaps[0].boundsX, 1280);
    EXPECT_EQ(gDisplayCaps[0].refreshRate, 75);
    EXPECT_FALSE(HaveOpenGLCapsChanged(gDisplayCaps.get(), gNumDisplays));
    // No survey at all counts as changed.
    EXPECT_TRUE(HaveOpenGLCapsChanged(nullptr, 0));

    struct Change {
        const char* what;
        void (*apply)(test::FakeServer&);
    };
    // The rate of 74.4 rounds to 74 and so differs from the surveyed 75. The last entry keeps the
    // same displays and alters only their order.
    const Change changes[] = {
        {"mode", [](test::FakeServer& s) { s.find(0x43)->current = s.find(0x43)->modes[1]; }},
        {"rate", [](test::FakeServer& s) { s.find(0x43)->current.refreshRate = 74.4; }},
        {"move", [](test::FakeServer& s) { s.find(0x43)->bounds.y = 10; }},
        {"removal", [](test::FakeServer& s) { s.screens.pop_back(); }},
        {"order", [](test::FakeServer& s) { std::swap(s.screens[0], s.screens[1]); }},
    };
    for (const Change& change : changes) {
        // Each change is applied to a fresh pair and undone after its check, so that no entry
        // profits from an earlier one.
        auto changed = test::twoDisplays();
        change.apply(*changed);
        *server = *changed;
        EXPECT_TRUE(HaveOpenGLCapsChanged(gDisplayCaps.get(), gNumDisplays)) << change.what;
        *server = *test::twoDisplays();
    }

    server->find(0x43)->current.refreshRate = 74.6;  // still 75 once rounded
    EXPECT_FALSE(HaveOpenGLCapsChanged(gDisplayCaps.get(), gNumDisplays));
    server->screens.pop_back();
    // Only the address is kept for the comparison; nothing is read through it after the rebuild.
    const GLCaps* before = gDisplayCaps.get();
    getCurrentCaps();
    EXPECT_NE(gDisplayCaps.get(), before);
    EXPECT_EQ(gNumDisplays, 1u);
}

TEST(OpenGLRefreshInterval, SwapsAreTimedOverNMinusOneIntervals)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server";
    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    window.setFormat(format);
    window.resize(64, 64);
    window.show();
    // Qt defines buffer swaps only for an exposed window, so the timing has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QOpenGLContext context;
    context.setFormat(format);
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&window));

    // Impossible start values show that the function writes both results.
    double mean = -1.0, sd = -1.0;
    // Two swaps enclose one interval, at least as long as the 4 ms passed last. A single interval
    // has no spread, hence exactly 0.
    getOpenGLRefreshInterval(2, mean, sd, 1, 0, 0.004f);
    EXPECT_GE(mean, 0.004);
    EXPECT_EQ(sd, 0.0);

    getOpenGLRefreshInterval(6, mean, sd, 0, 0, 0.003f);
    EXPECT_GE(mean, 0.003);
    EXPECT_LT(mean, 0.5);
    EXPECT_GE(sd, 0.0);

    // One swap gives 1 - 1 = 0 intervals, and the results must be 0 instead of a division by zero.
    getOpenGLRefreshInterval(1, mean, sd, 1, 0, 0.0f);  // no interval to measure
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(sd, 0.0);
    context.doneCurrent();

    LogCapture log;
    // With no context current there is nothing to swap, and the call has to report that.
    getOpenGLRefreshInterval(4, mean, sd, 1, 0, 0.0f);
    EXPECT_TRUE(log.contains("Error in getOpenGLRefreshInterval"));
}
