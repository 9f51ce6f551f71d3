/*
 * Checks the record that describes a display and the conversions between pixels and degrees of
 * visual angle that rest on it. InitPsychDisplay() builds a record from the pixel size and viewing
 * distance in millimetres, and DegToPix() and PixToDeg() then read it, giving 0 when there is
 * none. The tests also cover the process-wide pointer thePsychDisplay, which other threads may
 * read while it is replaced. Tests that set that pointer empty it again at the end, so that no
 * record is carried into the next test.
 */
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <limits>
#include <numbers>
#include <thread>

using namespace tp;

namespace {

// Builds a record with no colour matrices and no reference white, for tests that need only the
// geometry.
std::unique_ptr<PsychDisplay> displayAt(float pixelSize, float distance, int width = 1024,
                                        int height = 768)
{
    return InitPsychDisplay(0, width, height, pixelSize, distance, nullptr, nullptr, nullptr,
                            nullptr, nullptr);
}

}  // namespace

TEST(PsychDisplay, OneDegreeAt570mmWithQuarterMillimetrePixels)
{
    const auto display = displayAt(0.25f, 570.0f);
    // One degree spans 2 * 570 * tan(0.5°) = 9.948 mm, and at 0.25 mm a pixel that is 39.79
    // pixels.
    const float perDegree = DegToPix(1.0f, display);
    EXPECT_NEAR(perDegree, 2.0 * 570.0 * std::tan(0.5 * std::numbers::pi / 180.0) / 0.25, 1e-3);
    EXPECT_NEAR(perDegree, 39.79f, 0.005f);
    EXPECT_NEAR(PixToDeg(perDegree, display), 1.0f, 1e-5f);
}

TEST(PsychDisplay, AngleConversionEdges)
{
    const auto display = displayAt(0.25f, 570.0f);
    EXPECT_EQ(DegToPix(0.0f, display), 0.0f);
    EXPECT_EQ(DegToPix(-2.0f, display), -DegToPix(2.0f, display));
    // Half of 180 degrees is 90, where the tangent has no finite value, so angles from there on
    // give the largest float instead of infinity or a negative size.
    EXPECT_EQ(DegToPix(180.0f, display), 3.4028235e38f);
    EXPECT_EQ(DegToPix(360.0f, display), std::numeric_limits<float>::max());
    EXPECT_TRUE(std::isfinite(DegToPix(179.9f, display)));
    for (float degrees : {0.1f, 5.0f, 30.0f, 90.0f, 170.0f})
        EXPECT_NEAR(PixToDeg(DegToPix(degrees, display), display), degrees, degrees * 1e-5f);

    EXPECT_EQ(DegToPix(1.0f, nullptr), 0.0f);
    EXPECT_EQ(PixToDeg(100.0f, nullptr), 0.0f);
}

TEST(PsychDisplay, RecordHoldsSizesInDegreesAndPrivateMatrixCopies)
{
    // These arrays are not const because the test changes them later, to show that the record does
    // not follow its caller's data.
    double lms[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    double white[3] = {0.95, 1.0, 1.09};
    const auto display = InitPsychDisplay(2, 1024, 768, 0.3f, 500.0f, lms, nullptr, nullptr,
                                          nullptr, white);
    ASSERT_TRUE(display);
    EXPECT_EQ(display->displayIndex, 2);
    EXPECT_FLOAT_EQ(display->pixelsPerMm * display->pixelSize, 1.0f);
    // Half the width is 512 * 0.3 = 153.6 mm; seen from 500 mm that is 17.08 degrees, doubled to
    // 34.15.
    EXPECT_NEAR(display->widthDeg, 2.0 * std::atan(153.6 / 500.0) * 180.0 / std::numbers::pi, 1e-4);
    EXPECT_NEAR(display->widthDeg, 34.15f, 0.01f);
    EXPECT_FLOAT_EQ(display->heightDeg, PixToDeg(768.0f, display));

    lms[0] = 100.0;
    white[1] = 7.0;
    ASSERT_TRUE(display->LMStoRGB && display->XYZref);
    EXPECT_EQ((*display->LMStoRGB)[0], 1.0);
    EXPECT_EQ((*display->XYZref)[1], 1.0);
    EXPECT_FALSE(display->XYZtoRGB);
    EXPECT_FALSE(display->RGBtoLMS);
    EXPECT_FALSE(display->RGBtoXYZ);
}

TEST(PsychDisplay, ReplacementThroughTheProcessWidePointer)
{
    EXPECT_FALSE(FreePsychDisplay(nullptr));
    // FreePsychDisplay() returns an empty pointer, and assigning it back leaves the process
    // without a display.
    thePsychDisplay = FreePsychDisplay(std::move(thePsychDisplay));
    EXPECT_FALSE(thePsychDisplay);
    EXPECT_EQ(DegToPix(1.0f, thePsychDisplay), 0.0f);
    thePsychDisplay = displayAt(0.25f, 570.0f);
    EXPECT_GT(DegToPix(1.0f, thePsychDisplay), 39.0f);
    thePsychDisplay = FreePsychDisplay(std::move(thePsychDisplay));
    EXPECT_FALSE(thePsychDisplay);
}

TEST(PsychDisplay, MissingGeometryConvertsToZeroWithOneLoggedError)
{
    const struct {
        const char* name;
        float pixelSize, distance;
    } cases[] = {{"pixel size 0", 0.0f, 570.0f},
                 {"distance 0", 0.25f, 0.0f},
                 {"negative pixel size", -0.25f, 570.0f},
                 {"pixel size not a number", std::nanf(""), 570.0f}};
    for (const auto& c : cases) {
        // The capture covers both the construction and the conversions, so the single line
        // expected below also shows that the conversions log nothing themselves.
        LogCapture log;
        const auto display = displayAt(c.pixelSize, c.distance);
        ASSERT_TRUE(display) << c.name;
        EXPECT_EQ(display->pixelsPerMm, 0.0f) << c.name;
        EXPECT_EQ(display->widthDeg, 0.0f) << c.name;
        // 200 degrees is included because a usable display gives the largest float there; without
        // geometry the answer must still be 0.
        for (float degrees : {1.0f, 200.0f})
            EXPECT_EQ(DegToPix(degrees, display), 0.0f) << c.name;
        EXPECT_EQ(PixToDeg(100.0f, display), 0.0f) << c.name;
        ASSERT_EQ(log.lines().size(), 1) << c.name;
        EXPECT_TRUE(log.lines()[0].startsWith("Error in InitPsychDisplay: the display has no usable geometry"))
            << c.name << ": " << log.lines()[0].toStdString();
    }
}

TEST(PsychDisplay, LogWritesTheRecord)
{
    const double lms[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double white[3] = {0.9505, 1.0, 1.089};
    const auto display = InitPsychDisplay(1, 800, 600, 0.25f, 570.0f, lms, lms, nullptr, nullptr, white);
    LogCapture log;
    PsychDisplayLog(display.get());
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0], "PsychDisplay:");
    EXPECT_EQ(lines[1], "\tDisplay Index (for multi-display setup): 1");
    EXPECT_EQ(lines[2], "\tNumber of pixel per mm: 4.000000");
    EXPECT_EQ(lines[5], "\tDisplay width in pixels: 800");
    EXPECT_EQ(lines[9], "\tLMS to RGB matrix: 1.000000\t0.000000\t0.000000");
    EXPECT_EQ(lines[12], "\tXYZ to RGB matrix: 1.000000\t0.000000\t0.000000");
    EXPECT_EQ(lines[15], "\tReference White: 0.950500\t1.000000\t1.089000");

    log.clear();
    PsychDisplayLog(displayAt(0.25f, 570.0f).get());
    EXPECT_TRUE(log.contains("\tLMS to RGB matrix: none"));
    EXPECT_TRUE(log.contains("\tReference White: none"));
}

TEST(PsychDisplay, AReaderKeepsItsRecordWhileTheCurrentOneIsReplaced)
{
    thePsychDisplay = displayAt(0.25f, 570.0f);
    const CurrentPsychDisplay::Record held = thePsychDisplay.load();

    // A thread that has read the display sees the one that replaces it at its next reading.
    std::latch readFirst(1), replaced(1);
    float before = 0.0f, after = 0.0f;
    std::thread reader([&] {
        before = thePsychDisplay.load()->pixelSize;
        readFirst.count_down();
        replaced.wait();
        after = thePsychDisplay.load()->pixelSize;
    });
    readFirst.wait();
    thePsychDisplay = displayAt(0.5f, 570.0f);
    replaced.count_down();
    reader.join();
    EXPECT_EQ(before, 0.25f);
    EXPECT_EQ(after, 0.5f);

    EXPECT_EQ(held->pixelSize, 0.25f) << "a replaced record lives while it is held";
    EXPECT_EQ(thePsychDisplay.load()->pixelSize, 0.5f);
    // Pixels twice as large halve the number in a degree, so twice the new count equals that of
    // the held record.
    EXPECT_FLOAT_EQ(DegToPix(1.0f, thePsychDisplay) * 2.0f, DegToPix(1.0f, held.get()));
    thePsychDisplay = FreePsychDisplay(thePsychDisplay);
    EXPECT_FALSE(thePsychDisplay);
}
