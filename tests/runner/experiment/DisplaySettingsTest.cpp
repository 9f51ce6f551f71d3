// The display settings of a run: the geometry through which degrees become pixels, from a
// calibration or from the settings, the field-of-view check, and the modes read by name.

#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"
#include "support/runs/ExperimentSettings.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <limits>

namespace tp {
namespace {

using test::experimentNode;
using test::experimentSettings;

// A square measured on the screen: the calibration window dates it.
Dictionary geometryCalibration(const Value& pixels, const Value& units, const QString& unit)
{
    // The Date entry makes this a measured square. ASquareNeverMeasuredLeavesTheStoredSize gives a
    // square without a date, and the experiment's stored size then wins over it.
    return Dictionary{{"GeometryCalibration", Dictionary{{"SquarePixelSize", pixels}, {"SquareUnitSize", units},
                                                         {"Unit", unit}, {"Date", QDateTime::currentDateTimeUtc()}}}};
}

// Reads settings into one Experiment that can ask a fake source for calibrations. The source is
// declared before the run, so it is destroyed after it and the pointer attached in SetUp stays
// valid for the run's whole life.
class DisplaySettings : public ::testing::Test {
protected:
    void SetUp() override { run.attachCalibrationController(&calibrations); }

    // Gives 0 when the settings are accepted and 1 when they are refused; a refusal also puts the
    // run in error.
    int read(const Dictionary& properties) { return run.setDisplaySettings(experimentNode(properties)); }

    test::FakeCalibrationSource calibrations;
    Experiment run;
};

TEST_F(DisplaySettings, CalibratedGeometryGivesMillimetresPerPixelAndFieldOfView)
{
    struct Case {
        const char* unit;
        double side;
        double millimetresPerPixel;
    };
    // The square is 100 pixels wide in each case, so the expected size of a pixel is the side in
    // millimetres over 100: 2 in is 50.8 mm and gives 0.508, 2 cm is 20 mm and gives 0.2.
    const Case cases[] = {{"in", 2.0, 0.508}, {"cm", 2.0, 0.2}, {"mm", 1.5, 0.15}};
    for (const Case& c : cases) {
        calibrations.calibrations["Lab"] = geometryCalibration(100, c.side, c.unit);
        Dictionary settings = experimentSettings();
        settings.setValue("CalibrationName", "Lab");
        ASSERT_EQ(read(settings), 0) << c.unit;
        EXPECT_NEAR(run.getDisplayWidthMM() / 1920.0, c.millimetresPerPixel, 1e-6) << c.unit;
        EXPECT_NEAR(run.getDisplayHeightMM() / 1080.0, c.millimetresPerPixel, 1e-6) << c.unit;
        const double width = 1920.0 * c.millimetresPerPixel;
        // The viewing distance is 570 mm and 1140 is twice that: half the width over the distance
        // is the tangent of half the angle. At 0.2 mm per pixel the width is 384 mm, and 2 *
        // atan(384 / 1140) is about 37.2 degrees.
        EXPECT_NEAR(run.getFOVWidthDeg(), 2.0 * std::atan(width / 1140.0) * 180.0 / M_PI, 1e-3) << c.unit;
        // Half the number of pixels in one degree, since a cycle needs two pixels. At 0.2 mm per
        // pixel and 570 mm, a pixel covers about 0.0201 degrees, so there are about 49.7 pixels in
        // a degree and the limit is about 24.9 cycles per degree.
        EXPECT_NEAR(run.getDisplayNyquist(), M_PI / (360.0 * std::atan(c.millimetresPerPixel / 570.0)), 1e-3)
            << c.unit;
    }
    // A calibration is asked for by its name, the screen number and the text of the display mode,
    // joined by @. The double spaces belong to the mode text and must match exactly.
    EXPECT_EQ(calibrations.requests.last(), "Lab@0@1920 x 1080  32 bits  60 Hz");
}

TEST_F(DisplaySettings, WithoutACalibratedGeometryTheSettingsHold)
{
    // This record has a pixel size but neither a unit size nor a unit, so no millimetres can be
    // derived from it.
    calibrations.calibrations["Old"] = Dictionary{{"GeometryCalibration", Dictionary{{"SquarePixelSize", 100}}}};
    // Three ways to end up without a usable geometry: no name in the settings, a name the source
    // does not know, and a record that is incomplete. In each the reading succeeds with the stored
    // sizes and a warning.
    for (const Value& name : {Value(), Value("Unknown"), Value("Old")}) {
        Dictionary settings = experimentSettings();
        if (!name.isNull())
            settings.setValue("CalibrationName", name);
        LogCapture log;
        ASSERT_EQ(read(settings), 0);
        EXPECT_FLOAT_EQ(run.getDisplayWidthMM(), 520.0f);
        EXPECT_FLOAT_EQ(run.getFOVWidthDeg(), 49.0f);
        EXPECT_FLOAT_EQ(run.getFOVHeightDeg(), 28.6f);
        EXPECT_TRUE(log.contains("Warning: Some calibration information is missing; the geometry calibration may "
                                 "not be up-to-date!"));
        // The extra line belongs to the unknown name alone: without a name there is nothing to
        // look up, and "Old" is found although it is incomplete.
        EXPECT_EQ(log.contains("Calibration Information: no calibration 'Unknown' for display #0 at 1920 x 1080  32 "
                               "bits  60 Hz"),
                  name == Value("Unknown"))
            << qPrintable(log.lines().join(u'\n'));
        EXPECT_FALSE(log.contains("(null)"));
    }
}

// The square a new calibration starts with is made from the screen's width alone: the size the
// experiment stores (typed, or reported by the display) is run, as its sheet and report show it;
// only an experiment without one takes the square's.
TEST_F(DisplaySettings, ASquareNeverMeasuredLeavesTheStoredSize)
{
    // The sizes come as text here and are still read as numbers: 1.8072917 cm over 100 pixels is
    // 0.18072917 mm per pixel, which makes 1920 pixels 347 mm wide, well away from the stored 520
    // mm.
    calibrations.calibrations["Default"] = Dictionary{
        {"GeometryCalibration", Dictionary{{"SquarePixelSize", "100"}, {"SquareUnitSize", "1.8072917"}, {"Unit", "cm"}}}};
    Dictionary settings = experimentSettings();
    settings.setValue("CalibrationName", "Default");
    LogCapture log;
    ASSERT_EQ(read(settings), 0);
    EXPECT_FLOAT_EQ(run.getDisplayWidthMM(), 520.0f);
    EXPECT_FLOAT_EQ(run.getFOVWidthDeg(), 49.0f);
    EXPECT_FLOAT_EQ(run.getFOVHeightDeg(), 28.6f);
    // Nothing is missing from this square, so the warning stays away even though the stored size
    // is preferred.
    EXPECT_FALSE(log.contains("Warning: Some calibration information is missing"));

    // With the four stored sizes gone the square is the remaining source. The same run is read
    // again, so this also shows that the 520 mm of the first reading are not carried over.
    for (const char* key : {"DisplayWidthMM", "DisplayHeightMM", "FOVWidthDeg", "FOVHeightDeg"})
        settings.remove(QLatin1String(key));
    ASSERT_EQ(read(settings), 0);
    EXPECT_NEAR(run.getDisplayWidthMM(), 1920 * 0.18072917, 1e-3);
    EXPECT_NEAR(run.getDisplayHeightMM(), 1080 * 0.18072917, 1e-3);
}

TEST_F(DisplaySettings, FieldOfViewMustLieBetweenThreeAndNinetyDegrees)
{
    struct Case {
        double width;
        double height;
        int code;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // By these cases a reading is refused when both sides are above 90 or both are below 3, and
    // the limits themselves are accepted. So 100 x 2 passes with each side out of range, 3 x 1
    // passes on its width and 90 x 91 too. A NaN width is refused although the height of 20 would
    // do.
    const Case cases[] = {{100, 95, 1}, {2, 2.5, 1}, {100, 2, 0}, {49, 28.6, 0}, {3, 1, 0}, {90, 91, 0}, {nan, 20, 1}};
    for (const Case& c : cases) {
        // A new run for each case, because an error stays with the run and would make IsError true
        // for the accepted cases that follow. It has no calibration source attached, so the angles
        // checked are those of the settings.
        Experiment fresh;
        Dictionary settings = experimentSettings();
        settings.setValue("FOVWidthDeg", c.width);
        settings.setValue("FOVHeightDeg", c.height);
        EXPECT_EQ(fresh.setDisplaySettings(experimentNode(settings)), c.code) << c.width << " x " << c.height;
        EXPECT_EQ(fresh.IsError(), c.code != 0);
    }
}

TEST_F(DisplaySettings, ACalibrationOfZeroSizesFailsTheCheckInsteadOfPassingAsNaN)
{
    // Zero units over zero pixels is 0/0, a NaN, and a comparison with NaN is false; a range check
    // written as "too small or too large" would therefore let it through. The reading must end in
    // exactly one error.
    calibrations.calibrations["Empty"] = geometryCalibration(0, 0, "cm");
    Dictionary settings = experimentSettings();
    settings.setValue("CalibrationName", "Empty");
    EXPECT_EQ(read(settings), 1);
    EXPECT_EQ(run.errorCount(), 1);
}

TEST_F(DisplaySettings, ModesAreReadByName)
{
    struct Case {
        const char* rendering;
        long renderingCode;
        const char* chromatic;
        long chromaticCode;
    };
    // "2D" and "3D" share code 0, and a chromatic name that is not known falls back to 0, the code
    // of "RGB". The four cases go through one run, so the last also shows that the chromatic code
    // 3 of the case before is replaced.
    const Case cases[] = {{"2D", 0, "RGB", 0},
                          {"3D", 0, "Mono Bits#", 10},
                          {"Side by Side Stereo", 1, "Color Bits++", 3},
                          {"Magenta-Green Anaglyph", 16, "Something else", 0}};
    for (const Case& c : cases) {
        Dictionary settings = experimentSettings();
        settings.setValue("DisplayRendering", c.rendering);
        settings.setValue("DisplayChromaticMode", c.chromatic);
        ASSERT_EQ(read(settings), 0);
        EXPECT_EQ(run.getRenderingMode(), c.renderingCode) << c.rendering;
        EXPECT_EQ(run.getChromaticMode(), c.chromaticCode) << c.chromatic;
    }
}

TEST_F(DisplaySettings, TheRunLogDescribesTheDisplayOutsidePreviews)
{
    LogCapture log;
    ASSERT_EQ(read(experimentSettings()), 0);
    EXPECT_TRUE(log.contains("Display: 'Test Display' as Screen #0"));
    EXPECT_TRUE(log.contains("Field of View: 49.0 x 28.6 deg, Viewing distance: 570 mm"));
    // The pixel size comes from the stored width: 520 mm over 1920 pixels is 0.2708, printed with
    // two decimals.
    EXPECT_TRUE(log.contains("Resolution: 1920 x 1080 pixels, Pixel Size: 0.27 mm"));

    // Without this the line logged by the first reading would still be found and the check below
    // would fail.
    log.clear();
    run.setPreviewMode(true);
    ASSERT_EQ(read(experimentSettings()), 0);
    EXPECT_FALSE(log.contains("Field of View:"));
}

TEST_F(DisplaySettings, AnExperimentWithoutSettingsIsRefused)
{
    // An empty dictionary stands for settings that are absent; it is refused and not filled with
    // defaults.
    EXPECT_EQ(read(Dictionary()), 1);
    EXPECT_TRUE(run.IsError());
}

}  // namespace
}  // namespace tp
