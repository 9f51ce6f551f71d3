// The experiment's display settings: completing and checking a stored dictionary, the tab loaded
// and written back, the cascade of the three pop-ups, the geometry fields and the expected
// luminance of the background.
#include "app/sheets/ExperimentDisplaySettings_p.h"
#include "widgets/forms/SheetForm.h"
#include "model/files/Log.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>

using namespace tp;
using namespace tp::test;
using namespace tp::displaytab;

namespace {

// Each fragment carries its own line break, tab and closing semicolon, so an expected message is
// the heading followed by the fragments in the order the checks report them.
const QString lineUpdated = QStringLiteral("\n\t- missing resolution information was updated;");
const QString lineNoCalibration = QStringLiteral("\n\t- cannot default to missing calibration;");

// The smallest stored mode, with numbers held as strings. It names no calibration and no geometry,
// so a test adds just the keys it is about. With display 0 it matches kMode1024.
Dictionary storedMode(int display = 0)
{
    return Dictionary{{"DisplayIndex", QString::number(display)},
                      {"ResolutionIndex", "0"},
                      {"DisplayWidth", "1024"},
                      {"DisplayHeight", "768"},
                      {"DisplayBitsPerPixel", "32"},
                      {"DisplayFrameRate", "60"}};
}

// The calibration with its square measured on the screen: the calibration dates it as its side is
// typed. A square never measured gives the geometry nothing.
Dictionary& measured(Dictionary& calibration)
{
    // Writes into the nested dictionary in place and hands back the same calibration, so the call
    // can wrap addCalibration directly.
    calibration.dictionaryValue("GeometryCalibration").setValue("Date", QDateTime::currentDateTimeUtc());
    return calibration;
}

// The settings object is declared last because it is built from the form and the workstation, and
// its callback appends to warnings; those members have to outlive it.
class ExperimentDisplaySettingsTest : public ::testing::Test {
protected:
    float number(const Dictionary& properties, const char* key) const
    {
        return properties.stringValue(QLatin1String(key)).toFloat();
    }

    LogCapture log;
    FakeDisplayWorkstation workstation;
    SheetForm form;
    QStringList warnings;
    ExperimentDisplaySettings settings{form, workstation, [this](const QString& line) { warnings << line; }};
};

}  // namespace

TEST_F(ExperimentDisplaySettingsTest, TheStoredSettingsAreCompletedAndCheckedAsThePartSays)
{
    // One row is a workstation to prepare, a dictionary as stored, the whole message expected, and
    // a check of the dictionary after it was completed in place.
    struct Case {
        const char* what;
        std::function<void(FakeDisplayWorkstation&)> station;
        Dictionary stored;
        QString message;  // empty: none
        std::function<void(const Dictionary&)> check;
    };
    const QString lineNotFound = QStringLiteral(
        "\n\t- calibration named 'Elsewhere' not found for the specified display/resolution;");
    // The rows fall into three groups: missing keys that are filled in, stored geometry that is
    // kept or replaced, and disagreements that are reported while the stored value stays. Where a
    // calibration is not wrapped in measured, the size comes from the workstation's screen, 320 x
    // 240 mm unless the row changes it.
    const Case cases[] = {
        {"no display keys: the preferences' mode, the current calibration, the screen's geometry",
         [](FakeDisplayWorkstation& w) { w.current = w.addCalibration("Lab", 0, kMode1024); },
         Dictionary(),
         QStringLiteral("Some inconsistencies in display settings have been detected:") + lineUpdated,
         [](const Dictionary& p) {
             EXPECT_EQ(p.stringValue("DisplayWidth"), "1024");
             EXPECT_EQ(p.stringValue("DisplayFrameRate"), "60");
             EXPECT_EQ(p.stringValue("CalibrationName"), "Lab");
             // Values filled in are written with six decimals, which is why a completed 320
             // differs as text from a stored "320".
             EXPECT_EQ(p.stringValue("DisplayWidthMM"), "320.000000");
             EXPECT_EQ(p.stringValue("DisplayViewingDistance"), "570.000000");
             // The angle is twice the arctangent of half the width over the distance: 2 * atan(160
             // / 570) = 31.359 degrees.
             EXPECT_NEAR(p.stringValue("FOVWidthDeg").toFloat(), 31.359f, 0.001f);
             EXPECT_TRUE(p.contains("NyquistSF"));
             EXPECT_EQ(p.stringValue("DisplayBackgroundColor"), "0.500000;0.500000;0.500000;1.000000");
             EXPECT_EQ(p.stringValue("DisplayChromaticMode"), "RGB");
         }},
        {"no display keys and a current calibration of another mode",
         [](FakeDisplayWorkstation& w) { w.current = Dictionary{{"Name", "Elsewhere"}}; },
         Dictionary(),
         QStringLiteral("Some inconsistencies in display settings have been detected:") + lineUpdated + lineNotFound,
         [](const Dictionary& p) { EXPECT_EQ(p.stringValue("CalibrationName"), "Elsewhere"); }},
        {"an unknown screen size leaves the derived geometry absent",
         [](FakeDisplayWorkstation& w) { w.screen = QSizeF(0, 0); },
         Dictionary(),
         QStringLiteral("Some inconsistencies in display settings have been detected:") + lineUpdated
             + lineNoCalibration,
         [](const Dictionary& p) {
             // With a width of 0 there is nothing to derive from, so the keys are left out instead
             // of being stored as zero.
             EXPECT_FALSE(p.contains("NyquistSF"));
             EXPECT_FALSE(p.contains("FOVWidthDeg"));
         }},
        {"no calibration for the mode: undefined, the geometry removed",
         [](FakeDisplayWorkstation&) {},
         [] {
             Dictionary p = storedMode();
             // A leftover size with no calibration behind it; the check has to remove it, not keep
             // it beside an undefined calibration.
             p.setValue("DisplayWidthMM", "1.0");
             return p;
         }(),
         QStringLiteral("Some inconsistencies in display settings have been detected:") + lineNoCalibration,
         [](const Dictionary& p) {
             // The word is stored as if it were a name, so the next check of the same dictionary
             // looks for a calibration called "undefined" and reports that it is not found.
             EXPECT_EQ(p.stringValue("CalibrationName"), "undefined");
             EXPECT_FALSE(p.contains("DisplayWidthMM"));
         }},
        {"the first calibration of the mode, its measured geometry: 0.254 mm pixels at 570 mm",
         [](FakeDisplayWorkstation& w) {
             // Both calibrations fit the mode, and the one added first is chosen. Being measured,
             // it gives the size instead of the screen.
             measured(w.addCalibration("Lab", 0, kMode1024));
             w.addCalibration("Second", 0, kMode1024);
         },
         storedMode(),
         QStringLiteral("Some inconsistencies in display settings have been detected:"
                        "\n\t- missing calibration (set by default to 'Lab');"),
         [](const Dictionary& p) {
             EXPECT_EQ(p.stringValue("CalibrationName"), "Lab");
             // 1024 pixels of 0.254 mm make 260.096 mm, and 768 make 195.072 mm.
             EXPECT_NEAR(p.stringValue("DisplayWidthMM").toFloat(), 260.096f, 0.001f);
             EXPECT_NEAR(p.stringValue("DisplayHeightMM").toFloat(), 195.072f, 0.001f);
             // 2 * atan(130.048 / 570) = 25.705 degrees.
             EXPECT_NEAR(p.stringValue("FOVWidthDeg").toFloat(), 25.705f, 0.001f);
             EXPECT_NEAR(p.stringValue("FOVHeightDeg").toFloat(), 19.420f, 0.001f);
             // Two pixels make one cycle. A pixel of 0.254 mm at 570 mm covers 0.02553 degrees, so
             // the highest frequency is 1 / (2 * 0.02553) = 19.583 cycles per degree.
             EXPECT_NEAR(p.stringValue("NyquistSF").toFloat(), 19.583f, 0.001f);
         }},
        {"a dictionary that agrees with this screen is left as it is",
         [](FakeDisplayWorkstation& w) { w.addCalibration("Lab", 0, kMode1024); },
         [] {
             // Sizes written without decimals and angles rounded to a few digits still agree with
             // the screen, so the comparison has to be numeric and with some tolerance.
             Dictionary p = storedMode();
             p.setValue("CalibrationName", "Lab");
             p.setValue("DisplayWidthMM", "320");
             p.setValue("DisplayHeightMM", "240");
             p.setValue("DisplayViewingDistance", "570");
             p.setValue("FOVWidthDeg", "31.35905");
             p.setValue("FOVHeightDeg", "23.7773");
             p.setValue("NyquistSF", "15.9174");
             return p;
         }(),
         QString(),
         [](const Dictionary& p) {
             // Exact text is compared here to show that the values were left alone, not rewritten
             // as "320.000000".
             EXPECT_EQ(p.stringValue("DisplayWidthMM"), "320");
             EXPECT_EQ(p.stringValue("FOVWidthDeg"), "31.35905");
             EXPECT_EQ(p.stringValue("NyquistSF"), "15.9174");
         }},
        {"a size stored from another screen or a calibration removed since gives way to this screen's",
         [](FakeDisplayWorkstation& w) { w.addCalibration("Lab", 0, kMode1024); },
         [] {
             // The stored size and angles belong together but not to this 320 x 240 mm screen.
             // They are replaced without any message, while the distance, which does not depend on
             // the screen, is kept.
             Dictionary p = storedMode();
             p.setValue("CalibrationName", "Lab");
             p.setValue("DisplayWidthMM", "341.5");
             p.setValue("DisplayHeightMM", "192");
             p.setValue("DisplayViewingDistance", "600");
             p.setValue("FOVWidthDeg", "31.770939");
             p.setValue("FOVHeightDeg", "18.18");
             p.setValue("NyquistSF", "7.0");
             return p;
         }(),
         QString(),
         [](const Dictionary& p) {
             EXPECT_EQ(p.stringValue("DisplayWidthMM"), "320.000000");
             EXPECT_EQ(p.stringValue("DisplayHeightMM"), "240.000000");
             EXPECT_EQ(p.stringValue("DisplayViewingDistance"), "600") << "the experimenter's own";
             // The new width at the kept distance: 2 * atan(160 / 600) = 29.8628 degrees.
             EXPECT_NEAR(p.stringValue("FOVWidthDeg").toFloat(), 29.8628f, 0.0001f);
             EXPECT_NE(p.stringValue("NyquistSF"), "7.0");
         }},
        {"a calibration named but not found sizes nothing: the screen does",
         [](FakeDisplayWorkstation& w) { w.addCalibration("Lab", 0, kMode1024); },
         [] {
             Dictionary p = storedMode();
             // No calibration has this name, and the existing "Lab" is not taken in its place. The
             // size therefore comes from the screen, and the stored 480 x 270 mm is dropped.
             p.setValue("CalibrationName", "Removed");
             p.setValue("DisplayWidthMM", "480");
             p.setValue("DisplayHeightMM", "270");
             p.setValue("DisplayViewingDistance", "630");
             return p;
         }(),
         QStringLiteral("Some inconsistencies in display settings have been detected:"
                        "\n\t- calibration named 'Removed' not found for the specified display/resolution;"),
         [](const Dictionary& p) {
             EXPECT_EQ(p.stringValue("DisplayWidthMM"), "320.000000");
             EXPECT_EQ(p.stringValue("DisplayViewingDistance"), "630");
             // 2 * atan(160 / 630) = 28.5001 degrees.
             EXPECT_NEAR(p.stringValue("FOVWidthDeg").toFloat(), 28.5001f, 0.0001f);
         }},
        {"a display named otherwise than the calibration expects",
         [](FakeDisplayWorkstation& w) { w.addCalibration("Lab", 0, kMode1024); },
         [] {
             Dictionary p = storedMode();
             p.setValue("CalibrationName", "Lab");
             p.setValue("DisplayName", "Other Monitor");
             return p;
         }(),
         QStringLiteral("Some inconsistencies in display settings have been detected:"
                        "\n\t- the calibration configuration 'Lab' does not apply to this display (expected display "
                        "named 'Other Monitor');"),
         [](const Dictionary& p) { EXPECT_TRUE(p.contains("NyquistSF")); }},
        {"a stored distance keeps and the missing angles and frequency follow this screen's size",
         [](FakeDisplayWorkstation& w) { w.addCalibration("Lab", 0, kMode1024, false); },
         [] {
             Dictionary p = storedMode();
             p.setValue("CalibrationName", "Lab");
             // This is the size that pixels of 0.254 mm would give, while the screen says 320 mm.
             // The stored angle of 25.7 therefore gives way too, and the missing height angle and
             // frequency are computed from the same screen.
             p.setValue("DisplayWidthMM", "260.096");
             p.setValue("DisplayHeightMM", "195.072");
             p.setValue("DisplayViewingDistance", "570");
             p.setValue("FOVWidthDeg", "25.7");
             return p;
         }(),
         QString(),
         [](const Dictionary& p) {
             EXPECT_EQ(p.stringValue("DisplayViewingDistance"), "570");
             EXPECT_NEAR(p.stringValue("FOVWidthDeg").toFloat(), 31.3590f, 0.0001f);
             EXPECT_NEAR(p.stringValue("FOVHeightDeg").toFloat(), 23.7773f, 0.0001f);
             EXPECT_NEAR(p.stringValue("NyquistSF").toFloat(), 15.9174f, 0.0001f);
         }},
        {"a mode made on another screen that no display here offers",
         [](FakeDisplayWorkstation& w) { w.addCalibration("Lab", 0, "1366 x 768  32 bits  60 Hz"); },
         [] {
             Dictionary p = storedMode();
             // The calibration exists for exactly this mode, so the one complaint left is that no
             // display offers it.
             p.setValue("DisplayWidth", "1366");
             p.setValue("CalibrationName", "Lab");
             return p;
         }(),
         QStringLiteral("Some inconsistencies in display settings have been detected:"
                        "\n\t- the display mode 1366 x 768  32 bits  60 Hz of display 0 is not available on this "
                        "computer's displays;"),
         [](const Dictionary& p) { EXPECT_EQ(p.stringValue("DisplayWidth"), "1366"); }},
        {"a mode that only another display offers",
         [](FakeDisplayWorkstation& w) { w.addCalibration("Lab", 0, "1920 x 1080  32 bits  60 Hz"); },
         [] {
             Dictionary p = storedMode();
             // Display 1 offers this mode but the dictionary says display 0. The message names the
             // display that has it, and the stored index stays 0.
             p.setValue("DisplayWidth", "1920");
             p.setValue("DisplayHeight", "1080");
             p.setValue("CalibrationName", "Lab");
             return p;
         }(),
         QStringLiteral("Some inconsistencies in display settings have been detected:"
                        "\n\t- the display mode 1920 x 1080  32 bits  60 Hz is not available on display 0 (display "
                        "1 offers it);"),
         [](const Dictionary& p) { EXPECT_EQ(p.stringValue("DisplayIndex"), "0"); }},
        {"a display without identification data has no name to differ",
         [](FakeDisplayWorkstation& w) {
             w.addCalibration("Lab", 0, kMode1024);
             // With an empty name there is nothing to compare the stored DisplayName with, so no
             // line is reported and the stored name is kept.
             w.displayName = QString();
         },
         [] {
             Dictionary p = storedMode();
             p.setValue("CalibrationName", "Lab");
             p.setValue("DisplayName", "Other Monitor");
             return p;
         }(),
         QString(),
         [](const Dictionary& p) { EXPECT_EQ(p.stringValue("DisplayName"), "Other Monitor"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own workstation and form, so calibrations and error marks from one row
        // cannot affect the next.
        FakeDisplayWorkstation station;
        c.station(station);
        SheetForm caseForm;
        ExperimentDisplaySettings caseSettings(caseForm, station, [](const QString&) {});
        // The check writes into the dictionary it is given; const protects only the variable, not
        // the contents. The deep copy keeps the row's own dictionary as it was.
        const Dictionary properties = c.stored.deepMutableCopy();
        const std::optional<QString> message = caseSettings.setDefaultExperimentDisplaySettings(properties);
        // No message and an empty one both compare as the empty string, which is how a row states
        // that nothing is reported.
        EXPECT_EQ(message.value_or(QString()), c.message);
        c.check(properties);
    }
}

TEST_F(ExperimentDisplaySettingsTest, AnUndefinedCalibrationIsReportedAtEveryLaterCheck)
{
    const Dictionary properties = storedMode();
    // The first call finds no calibration name and stores "undefined". The calls below then meet a
    // name that matches nothing, so their line differs from the one the first call gives.
    settings.setDefaultExperimentDisplaySettings(properties);
    for (int check = 0; check < 2; ++check)
        EXPECT_EQ(settings.setDefaultExperimentDisplaySettings(properties).value_or(QString()),
                  QStringLiteral("Some inconsistencies in display settings have been detected:\n\t- calibration named "
                                 "'undefined' not found for the specified display/resolution;"));
    // The check itself updates the form: the tab was not loaded in this test.
    EXPECT_TRUE(form.isVisible(calibrationError));
    EXPECT_TRUE(form.isEnabled(calibrationReset));
}

TEST_F(ExperimentDisplaySettingsTest, TheLoadedTabShowsTheSettingsAndWritesThemBack)
{
    // Measured, so the geometry comes from pixels of 0.254 mm: 260.096 mm wide, and 25.7046
    // degrees at 570 mm.
    measured(workstation.addCalibration("Lab", 0, kMode1024));
    Dictionary properties = storedMode();
    properties.setValue("CalibrationName", "Lab");
    // A stored value that differs from the pop-up's title: it selects "Side by Side Stereo", and
    // that title is what gets written back.
    properties.setValue("DisplayRendering", "Stereo");
    properties.setValue("DisplayChromaticMode", "Mono Bits++");
    properties.setValue("UseGPU", true);
    // The order matters: this call fills in the missing geometry keys in the dictionary, and
    // loading then shows them.
    settings.setDefaultExperimentDisplaySettings(properties);
    settings.loadDisplayTab(properties);

    EXPECT_FALSE(form.isVisible(useGPU)) << "the GPU box is shown only with the user default GLSL";
    EXPECT_EQ(form.titleOfSelectedItem(rendering), "Side by Side Stereo");
    EXPECT_EQ(form.text(backgroundLuminance), "???") << "no luminance model for the Bits++ modes";
    EXPECT_EQ(form.items(displays), QStringList({"Main/Internal (0)", "External (1)"}));
    EXPECT_EQ(form.items(resolutions), QStringList({kMode1024, "1280 x 1024  32 bits  75 Hz"}));
    EXPECT_EQ(form.markOf(resolutions, 0), ItemMark::Plain);
    EXPECT_EQ(form.markOf(resolutions, 1), ItemMark::Red) << "a mode without calibration";
    EXPECT_EQ(form.titleOfSelectedItem(calibrationName), "Lab");
    EXPECT_EQ(form.text(nyquist), "19.58") << "an angle or a frequency reads to a hundredth";
    EXPECT_EQ(form.text(widthFOV), "25.70");

    // Starts empty, so every key found in it below was put there by the write.
    const Dictionary written;
    settings.writeDisplayTab(written);
    EXPECT_EQ(written.stringValue("DisplayRendering"), "Side by Side Stereo");
    EXPECT_EQ(written.value("UseGPU"), Value(true)) << "written from the hidden box's state";
    EXPECT_EQ(written.stringValue("DisplayWidth"), "1024");
    EXPECT_EQ(written.stringValue("DisplayFrameRate"), "60");
    EXPECT_EQ(written.stringValue("ResolutionIndex"), "0");
    EXPECT_EQ(written.stringValue("CalibrationName"), "Lab");
    // The size reads as a reader writes it, and is stored exact, as the keys are: "%f".
    EXPECT_EQ(form.text(widthMM), "260.1");
    EXPECT_NEAR(written.stringValue("DisplayWidthMM").toFloat(), 260.096f, 1e-4f);
    // The fields show rounded text, such as 25.70 for 25.7046. Equal strings here prove that the
    // write does not read the rounded text back, so loading and confirming a sheet loses no
    // precision.
    for (const char* key : {"DisplayWidthMM", "DisplayHeightMM", "DisplayViewingDistance", "FOVWidthDeg",
                            "FOVHeightDeg", "NyquistSF"})
        EXPECT_EQ(written.stringValue(key), properties.stringValue(key)) << key;
}

TEST_F(ExperimentDisplaySettingsTest, AModeMissingOnTheStoredDisplayMovesOrFallsBackToThePreferences)
{
    // 1920 x 1080 is offered by display 1 only.
    Dictionary onOne = storedMode(0);
    onOne.setValue("DisplayWidth", "1920");
    onOne.setValue("DisplayHeight", "1080");
    settings.loadDisplayTab(onOne);
    // The mode decides, not the stored display number: the tab moves to the display that offers
    // the mode, marks the display as wrong and warns.
    EXPECT_EQ(form.indexOfSelectedItem(displays), 1);
    EXPECT_TRUE(form.isVisible(displaysError));
    EXPECT_TRUE(warnings.last().startsWith("Warning: The requested display number is not available."));

    Dictionary nowhere = storedMode(1);
    // Only the width changes, giving 640 x 768, which no display offers. With nowhere to move to,
    // the tab takes both display and mode from the preferences, although the stored display was 1.
    nowhere.setValue("DisplayWidth", "640");
    settings.loadDisplayTab(nowhere);
    EXPECT_EQ(form.indexOfSelectedItem(displays), 0);
    EXPECT_EQ(form.titleOfSelectedItem(resolutions), kMode1024);
    EXPECT_TRUE(form.isVisible(resolutionError));
    EXPECT_TRUE(warnings.join(u'\n').contains(
        "(640 x 768  32 bits  60 Hz) is not available for the specified display (1)"));
    EXPECT_FALSE(warnings.join(u'\n').contains("have been reset")) << "loading the tab changes no setting";
}

// An experiment made on another screen (a laptop's 1366 x 768) whose sheet is confirmed here takes
// all of this screen's settings: its mode, its calibration, its size and the angles at the
// experiment's own distance; never the old screen's size with the new mode.
TEST_F(ExperimentDisplaySettingsTest, ASheetConfirmedOnANewScreenTakesThatScreensSize)
{
    workstation.addCalibration("Default", 0, kMode1024, false);
    // Replaces the 320 x 240 mm screen, so that the sizes expected below can come only from this
    // one.
    workstation.screen = QSizeF(400, 300);
    Dictionary laptop = storedMode(0);
    laptop.setValue("DisplayWidth", "1366");
    // The name exists on both computers, but here it belongs to the 1024 mode and not to the
    // stored 1366 one.
    laptop.setValue("CalibrationName", "Default");
    laptop.setValue("DisplayWidthMM", "347");
    laptop.setValue("DisplayHeightMM", "195");
    laptop.setValue("DisplayViewingDistance", "600");
    laptop.setValue("FOVWidthDeg", "32.256214");
    laptop.setValue("FOVHeightDeg", "18.459770");
    // The check keeps the 1366 mode and reports it; the load then falls back to the mode of the
    // preferences, and the geometry has to follow that one.
    settings.setDefaultExperimentDisplaySettings(laptop);
    settings.loadDisplayTab(laptop);
    EXPECT_EQ(form.titleOfSelectedItem(resolutions), kMode1024);
    EXPECT_EQ(form.titleOfSelectedItem(calibrationName), "Default");
    EXPECT_TRUE(form.isVisible(resolutionError));
    EXPECT_TRUE(form.isEnabled(calibrationReset)) << "Use Display Preferences";
    EXPECT_EQ(form.text(widthMM), "400");
    EXPECT_EQ(form.text(heightMM), "300");
    EXPECT_EQ(form.text(viewingDistance), "600");
    // 2 * atan(200 / 600) = 36.87 degrees: the new width at the experiment's own distance.
    EXPECT_EQ(form.text(widthFOV), "36.87");
    EXPECT_TRUE(form.isEnabled(viewingDistance));

    // Written over a copy that still holds the laptop's values, so a key the write missed would
    // show up as an old value.
    const Dictionary written = laptop.deepMutableCopy();
    settings.writeDisplayTab(written);
    EXPECT_EQ(written.stringValue("DisplayWidth"), "1024");
    EXPECT_EQ(written.stringValue("DisplayWidthMM"), "400.000000");
    EXPECT_EQ(written.stringValue("DisplayHeightMM"), "300.000000");
    EXPECT_NEAR(written.stringValue("FOVWidthDeg").toFloat(), 36.8699f, 0.0001f);
    EXPECT_NEAR(written.stringValue("FOVHeightDeg").toFloat(), 28.0725f, 0.0001f);
    // An empty optional means that nothing is left to report, so confirming the sheet once is
    // enough.
    EXPECT_FALSE(settings.setDefaultExperimentDisplaySettings(written)) << "consistent once confirmed";
}

TEST_F(ExperimentDisplaySettingsTest, ChoosingADisplayCascadesToItsFirstModeCalibrationAndGeometry)
{
    const QString hd = QStringLiteral("1920 x 1080  32 bits  60 Hz");
    Dictionary& achromatic = measured(workstation.addCalibration("Booth", 1, hd));
    // The chromatic mode the calibration was made for; choosing the calibration is expected to
    // select this mode on the tab.
    achromatic.setValue("GammaCalibration", Dictionary{{"ChromaticMode", "Achromatic"}});
    workstation.addCalibration("Old", 1, hd);
    workstation.expired.insert("Old");
    settings.loadDisplayTab(storedMode(0));

    // Selecting an item from code does not start the cascade. The call after it does, and its
    // sender says from which pop-up downwards the others are refilled.
    form.selectItemAtIndex(displays, 1);
    settings.changeExperimentDisplaySettings(ExperimentDisplaySettings::Sender::Display);
    EXPECT_EQ(form.titleOfSelectedItem(resolutions), hd);
    EXPECT_EQ(form.items(calibrationName), QStringList({"Booth", "Old"}));
    EXPECT_EQ(form.markOf(calibrationName, 1), ItemMark::Red) << "an expired calibration";
    EXPECT_EQ(form.titleOfSelectedItem(calibrationName), "Booth");
    // The pixel size of the measured calibration times the new mode's width: 1920 * 0.254 = 487.68
    // mm.
    EXPECT_NEAR(form.text(widthMM).toFloat(), 1920 * 0.254f, 0.01f);
    EXPECT_TRUE(form.isEnabled(nyquist));
    EXPECT_EQ(form.titleOfSelectedItem(chromaticMode), "Achromatic");

    // Leaves no resolution selected on display 0, which has no calibrations here. The cascade then
    // ends in a warning and an error mark instead of a calibration.
    form.selectItemAtIndex(resolutions, -1);
    form.selectItemAtIndex(displays, 0);
    settings.changeExperimentDisplaySettings(ExperimentDisplaySettings::Sender::Resolution);
    EXPECT_EQ(warnings.last(), "Warning: There is no calibration for the specified display/resolution!");
    EXPECT_TRUE(form.isVisible(calibrationError));
}

TEST_F(ExperimentDisplaySettingsTest, AnEditedGeometryFieldWinsAndTheOthersFollow)
{
    // The viewing distance is the quantity the others are solved for: whichever field is edited,
    // the tab works out a distance and derives the remaining fields from it.
    struct Case {
        const char* field;
        const char* typed;
        float distance;
    };
    // On the 320 x 240 mm screen of 1024 pixels.
    const Case cases[] = {
        {widthFOV, "25", 721.713f},
        {nyquist, "20", 716.197f},
        {viewingDistance, "570", 570.0f},
    };
    workstation.addCalibration("Lab", 0, kMode1024, false);
    Dictionary stored = storedMode();
    stored.setValue("CalibrationName", "Lab");
    settings.setDefaultExperimentDisplaySettings(stored);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Reloading brings back the stored geometry, so each edit starts from 570 mm and not from
        // the previous row's result.
        settings.loadDisplayTab(stored);
        form.setText(c.field, c.typed);
        EXPECT_TRUE(settings.geometryFieldDidEndEditing(c.field));
        const Dictionary written;
        settings.writeDisplayTab(written);
        // Read from the written dictionary, because the field shows a rounded distance.
        EXPECT_NEAR(written.floatValue("DisplayViewingDistance"), c.distance, 0.001f);
        EXPECT_EQ(form.text(c.field), c.typed) << "the edited value stays";
        // The first geometry row is the width: no edit may change the size of the screen.
        EXPECT_EQ(written.floatValue(QLatin1String(ExperimentDisplaySettings::geometryRows()[0].key)), 320.0f);
    }
    // State left by the last row, 570 mm: 2 * atan(120 / 570) = 23.78 degrees, and 15.92 cycles
    // per degree for pixels of 0.3125 mm.
    EXPECT_EQ(form.text(heightFOV), "23.78");
    EXPECT_EQ(form.text(nyquist), "15.92");
    // The size is given by the screen or the calibration, so its field is not one whose editing is
    // handled.
    EXPECT_FALSE(settings.geometryFieldDidEndEditing(widthMM));
}

// A field confirmed as it shows (Return, or the focus passing through it) changes nothing: the
// distance typed is stored as typed, not the one its rounded angle gives back.
TEST_F(ExperimentDisplaySettingsTest, ATypedDistanceIsStoredAsTypedThroughTheFieldsAfterIt)
{
    workstation.addCalibration("Default", 0, kMode1024, false);
    Dictionary stored = storedMode();
    stored.setValue("CalibrationName", "Default");
    settings.setDefaultExperimentDisplaySettings(stored);
    settings.loadDisplayTab(stored);
    form.setText(viewingDistance, "620");
    settings.geometryFieldDidEndEditing(viewingDistance);
    // Leaves each field with its shown text unchanged. The width angle reads 28.94 for 28.9406;
    // solving the distance from the rounded angle would give about 620.01 instead of 620.
    for (const char* next : {widthFOV, heightFOV, nyquist})
        settings.geometryFieldDidEndEditing(next);
    const Dictionary written;
    settings.writeDisplayTab(written);
    EXPECT_EQ(written.stringValue("DisplayViewingDistance"), "620.000000");
    EXPECT_NEAR(written.floatValue("FOVWidthDeg"), 28.9406f, 0.0001f);

    // Typed, then OK pressed at once: confirmed on the way.
    settings.loadDisplayTab(stored);
    form.setText(viewingDistance, "631.5");
    const Dictionary direct;
    // No end of editing was reported for the field, so the write itself has to take up the pending
    // text before it stores the geometry.
    settings.writeDisplayTab(direct);
    EXPECT_EQ(direct.stringValue("DisplayViewingDistance"), "631.500000");
}

// The experiment's calibration was removed: its sheet shows no calibration chosen, with its warning,
// and a distance typed there is kept all the same; what gives no geometry is refused with its reason.
TEST_F(ExperimentDisplaySettingsTest, ADistanceTypedWithoutACalibrationIsKeptOrRefusedWithItsReason)
{
    workstation.addCalibration("Default", 0, kMode1024, false);
    Dictionary stored = storedMode();
    // Names a calibration the workstation does not have; the check leaves the name in place, and
    // the pop-up then has nothing to select.
    stored.setValue("CalibrationName", "Removed");
    stored.setValue("DisplayWidthMM", "480");
    stored.setValue("DisplayHeightMM", "270");
    stored.setValue("DisplayViewingDistance", "600");
    settings.setDefaultExperimentDisplaySettings(stored);
    settings.loadDisplayTab(stored);
    EXPECT_EQ(form.indexOfSelectedItem(calibrationName), -1);
    EXPECT_TRUE(form.isVisible(calibrationError));
    EXPECT_EQ(form.text(widthMM), "320") << "this screen's size, not the removed calibration's";

    // Text that is no number, zero and a negative number: none of them gives a distance from which
    // an angle could be computed.
    for (const char* refused : {"abc", "0", "-5"}) {
        SCOPED_TRACE(refused);
        form.setText(viewingDistance, refused);
        settings.geometryFieldDidEndEditing(viewingDistance);
        EXPECT_EQ(form.text(viewingDistance), "600") << "the distance in force is shown again";
        EXPECT_TRUE(warnings.last().startsWith(
            QStringLiteral("Warning: the viewing distance (mm) typed on the Display tab, '%1', ").arg(refused)));
    }
    // At 180 degrees the half angle is 90, whose tangent has no finite value, so no distance
    // belongs to it. The width angle thus has an upper limit of its own.
    form.setText(widthFOV, "180");
    settings.geometryFieldDidEndEditing(widthFOV);
    EXPECT_TRUE(warnings.last().contains("is not below 180 degrees: the tab keeps"));

    // A valid value is accepted after the refusals, which shows that they left the tab usable: 2 *
    // atan(160 / 630) = 28.50 degrees.
    form.setText(viewingDistance, "630");
    settings.geometryFieldDidEndEditing(viewingDistance);
    EXPECT_EQ(form.text(widthFOV), "28.50");
    // The copy holds the name "Removed". With nothing selected in the pop-up the write must leave
    // that name alone, neither clearing it nor putting "Default" there.
    const Dictionary written = stored.deepMutableCopy();
    settings.writeDisplayTab(written);
    EXPECT_EQ(written.stringValue("CalibrationName"), "Removed") << "no calibration was chosen";
    EXPECT_EQ(written.stringValue("DisplayViewingDistance"), "630.000000");
    EXPECT_NEAR(written.floatValue("FOVWidthDeg"), 28.5001f, 0.0001f);
}

TEST_F(ExperimentDisplaySettingsTest, TheBackgroundLuminanceFollowsTheChromaticMode)
{
    // One gun measured from 0.5 to 100.5. The luminance expected below is linear between the two:
    // 0.5 + 0.5 * (100.5 - 0.5) = 50.5 for a level of 0.5. The fit has to be present, but its
    // exponent does not bend this result.
    const Dictionary channel{{"FitData", Dictionary{{"FitParams", "2.2"}}},
                             {"Correction", Dictionary{{"MinLum", 0.5}, {"MaxLum", 100.5}}}};
    Dictionary& lab = workstation.addCalibration("Lab", 0, kMode1024);
    lab.setValue(
        "GammaCalibration",
        Dictionary{{"ReadingSets", Dictionary{{"R", channel}, {"G", channel}, {"B", channel}, {"RGB", channel}}}});
    Dictionary properties = storedMode();
    properties.setValue("CalibrationName", "Lab");
    properties.setValue("DisplayBackgroundColor", "0.5;0.5;0.5;1.0");
    struct Case {
        const char* mode;
        const char* shown;
    };
    // Achromatic uses the single RGB reading set, 50.5. RGB adds the three guns, 3 * 50.5 = 151.5.
    // The other two modes have no luminance model.
    const Case cases[] = {
        {"Achromatic", "50.500001"}, {"RGB", "151.500000"}, {"Mono Bits++", "???"}, {"Color Bits#", "???"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        properties.setValue("DisplayChromaticMode", c.mode);
        settings.loadDisplayTab(properties);
        // If the pop-up did not take the wanted mode, nothing is left selected, so that the
        // luminance of some other mode is not mistaken for this one's.
        if (form.titleOfSelectedItem(chromaticMode) != QLatin1String(c.mode))
            form.selectItemAtIndex(chromaticMode, -1);
        settings.backgroundColorChanged();
        EXPECT_NEAR(form.text(backgroundLuminance).toDouble(), QString(c.shown).toDouble(), 1e-4);
        EXPECT_EQ(form.text(backgroundLuminance) == "???", QLatin1String(c.shown) == QLatin1String("???"));
        EXPECT_EQ(form.toolTip(backgroundLuminance).isEmpty(), QLatin1String(c.shown) != QLatin1String("???"))
            << "a luminance shown has no tip";
    }
    properties.setValue("DisplayChromaticMode", "Mono 9.6 bits Bit-Stealing");
    settings.loadDisplayTab(properties);
    // The tolerance is wide because this mode's result is only near the 151.5 of three equal guns.
    EXPECT_NEAR(form.text(backgroundLuminance).toDouble(), 151.5, 1.0) << "about the grey of the three guns";
}

// A luminance the sheet cannot show is explained on the log by what the calibration lacks.
TEST_F(ExperimentDisplaySettingsTest, AnUnknownLuminanceSaysWhatTheCalibrationLacks)
{
    const Dictionary fitted{{"FitData", Dictionary{{"FitParams", "2.2"}}},
                            {"Correction", Dictionary{{"MinLum", 0.5}, {"MaxLum", 100.5}}}};
    // Has the measured range but no fit, so a gun with this entry counts as measured and still
    // gives no luminance.
    const Dictionary measuredOnly{{"Correction", Dictionary{{"MinLum", 0.5}, {"MaxLum", 100.5}}}};
    workstation.addCalibration("Unmeasured", 0, kMode1024);
    // R is fitted, G and B are only measured, and there is no RGB set at all. The same calibration
    // therefore fails for different reasons in RGB and in Achromatic mode.
    workstation.addCalibration("Lab", 0, kMode1024)
        .setValue("GammaCalibration",
                  Dictionary{{"ReadingSets", Dictionary{{"R", fitted}, {"G", measuredOnly}, {"B", measuredOnly}}}});
    struct Case {
        const char* calibration;
        const char* mode;
        const char* line;
    };
    // The reasons go from the general to the particular: no gamma data at all, the reading sets
    // that lack a fit for the chosen mode, and a mode that has no model whatever the calibration
    // holds.
    const Case cases[] = {
        {"Unmeasured", "RGB", "the calibration 'Unmeasured' holds no gamma measurement"},
        {"Lab", "RGB", "the calibration 'Lab' holds no gamma fit of G, B"},
        {"Lab", "Achromatic", "the calibration 'Lab' holds no gamma fit of RGB"},
        {"Lab", "Mono Bits++", "the chromatic mode 'Mono Bits++' has no luminance model"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.calibration) + " " + c.mode);
        Dictionary properties = storedMode();
        properties.setValue("CalibrationName", c.calibration);
        properties.setValue("DisplayChromaticMode", c.mode);
        settings.loadDisplayTab(properties);
        // Cleared after loading, so that the line found below was logged by the call that follows
        // and not by the load.
        log.clear();
        settings.backgroundColorChanged();
        EXPECT_EQ(form.text(backgroundLuminance), "???");
        // The list is searched for a whole line equal to this one, not for a part of it, so the
        // full wording is fixed.
        EXPECT_TRUE(log.lines().contains(QStringLiteral("The expected background luminance is unknown: %1")
                                             .arg(QLatin1String(c.line))))
            << qPrintable(log.lines().join(u'\n'));
        // "???" alone says nothing: its tip says why.
        EXPECT_EQ(form.toolTip(backgroundLuminance),
                  QStringLiteral("The expected luminance is unknown: %1.").arg(QLatin1String(c.line)));
    }
}

TEST_F(ExperimentDisplaySettingsTest, AWorkstationWithoutDisplayModesKeepsTheStoredMode)
{
    // With no modes the display and resolution pop-ups have nothing to offer. Writing the tab must
    // then keep the stored mode, not overwrite it from an empty selection.
    workstation.modes.clear();
    Dictionary properties = storedMode(1);
    settings.loadDisplayTab(properties);
    // Writes into the dictionary that was loaded, so a key the write wrongly changed would show
    // below.
    settings.writeDisplayTab(properties);
    EXPECT_EQ(properties.stringValue("DisplayIndex"), "1");
    EXPECT_EQ(properties.stringValue("ResolutionIndex"), "0");
    EXPECT_EQ(properties.stringValue("DisplayWidth"), "1024");
}

TEST_F(ExperimentDisplaySettingsTest, TheBitsSharpModesAreOfferedAtSixAndSeven)
{
    // The argument asks for the two Bits# modes. Their positions in the list are checked as well
    // as their names, so another entry placed before them fails this test.
    settings.initModePopUps(true);
    const QStringList modes = form.items(chromaticMode);
    EXPECT_EQ(modes.at(6), "Mono Bits#");
    EXPECT_EQ(modes.at(7), "Color Bits#");
    EXPECT_EQ(modes.size(), 11);
}

TEST_F(ExperimentDisplaySettingsTest, TheControlsTakeTheDisplayPreferencesWithoutTouchingTheDictionary)
{
    settings.initModePopUps(false);
    // A mode that display 1 does offer, so the tab loads it without falling back. The controls
    // then really differ from the preferences set further down.
    Dictionary properties = storedMode(1);
    properties.setValue("DisplayWidth", "1920");
    properties.setValue("DisplayHeight", "1080");
    properties.setValue("DisplayBackgroundColor", "0.100000;0.200000;0.300000;1.000000");
    properties.setValue("DisplayChromaticMode", "RGB");
    properties.setValue("DisplayRendering", "Red-Cyan Anaglyph");
    settings.loadDisplayTab(properties);
    // Taken after loading and as a deep copy, so the comparison at the end covers only what the
    // preferences call does.
    const Dictionary before = properties.deepMutableCopy();

    // The preferences are changed only after the tab was loaded, so the new values can reach the
    // controls only through the call below.
    workstation.display = 0;
    workstation.resolution = QStringLiteral("1280 x 1024  32 bits  75 Hz");
    workstation.chromaticMode = QStringLiteral("Achromatic");
    workstation.rendering = QStringLiteral("2D");
    settings.setDefaultExperimentDisplaySettingsGUI();

    EXPECT_EQ(form.indexOfSelectedItem(displays), 0);
    EXPECT_EQ(form.titleOfSelectedItem(resolutions), workstation.resolution);
    // Not set in this test: the fake workstation's own background, which has to replace the colour
    // loaded from the dictionary.
    EXPECT_EQ(form.text(backgroundColor), workstation.background);
    EXPECT_EQ(form.titleOfSelectedItem(chromaticMode), "Achromatic");
    EXPECT_EQ(form.titleOfSelectedItem(rendering), "2D");
    EXPECT_EQ(properties, before) << "only the controls change";
}
