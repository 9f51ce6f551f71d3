#include "app/display/DisplayPane_p.h"
#include "app/display/DisplayPreferences_p.h"
#include "app/preferences/Preferences_p.h"
#include "model/settings/UserDefaults.h"
#include "presentation/display/DirectDisplay.h"
#include "support/TestEnvironment.h"
#include "support/presentation/FakeDisplayBackend.h"
#include "support/UserEdits.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

using namespace tp;
using Field = DisplayPreferences::Field;
using test::FakeDisplay;
using test::mode32;

namespace {

// A 400 x 300 mm main display with a 1024 x 768 mode reported at 0 Hz, beside a second display.
std::shared_ptr<test::FakeServer> labDisplays()
{
    auto server = std::make_shared<test::FakeServer>();
    FakeDisplay main;
    main.id = 7;
    main.modes = {mode32(1, 1024, 768, 0), mode32(2, 800, 600, 75), DisplayMode{3, 640, 480, 16, 60}};
    main.current = main.modes[0];
    main.widthMM = 400;
    main.heightMM = 300;
    main.isMain = true;
    FakeDisplay second;
    second.id = 8;
    second.modes = {mode32(4, 1920, 1080, 60), mode32(5, 1280, 720, 60)};
    second.current = second.modes[0];
    second.widthMM = 520;
    second.heightMM = 290;
    server->screens = {main, second};
    return server;
}

class DisplayPreferencesTest : public ::testing::Test {
protected:
    explicit DisplayPreferencesTest(std::shared_ptr<test::FakeServer> server = labDisplays())
        : server(server), list(std::make_unique<test::FakeDisplayBackend>(server)), display(list)
    {
        display.resetDisplay(false);
    }

    std::shared_ptr<test::FakeServer> server;
    DirectDisplay list;
    DisplayPreferences display;
};

}  // namespace

TEST_F(DisplayPreferencesTest, DisplaysAndTheirModesFillThePopUps)
{
    EXPECT_EQ(display.displayItems(), (QStringList{"Main/Internal (0)", "External (1)"}));
    EXPECT_EQ(display.displaymodesArray().first(), "0;1;1024;768;32;60");
    // The 0 Hz mode is listed at 60 Hz; the 16-bit mode is not listed.
    EXPECT_EQ(display.resolutionItems(), (QStringList{"1024 x 768  32 bits  60 Hz", "800 x 600  32 bits  75 Hz"}));
    EXPECT_EQ(display.selectedResolution(), "1024 x 768  32 bits  60 Hz");
    EXPECT_EQ(display.displayWidth(), 1024);
    EXPECT_EQ(display.displayHeight(), 768);
    EXPECT_EQ(display.displayBPP(), 32);
    EXPECT_EQ(display.displayHZ(), 60);
    EXPECT_EQ(display.getMainDisplayIndex(), 0);
    EXPECT_EQ(display.getMainDisplayInfo().intValue("Width"), 1024);
    EXPECT_TRUE(display.modesInfo().contains("Display #1:"));
    EXPECT_TRUE(display.modesInfo().contains("640  x  480"));

    display.chooseDisplayItem(1);
    display.selectStimulusDisplay(true);
    EXPECT_EQ(display.selectedDisplayIndex(), 1);
    EXPECT_EQ(display.resolutionItems(), (QStringList{"1920 x 1080  32 bits  60 Hz", "1280 x 720  32 bits  60 Hz"}));
    EXPECT_EQ(display.displayWidth(), 1920);
    // Choosing by hand recomputes the geometry from that display's size.
    EXPECT_EQ(display.fieldText(Field::Width), "520");
}

TEST_F(DisplayPreferencesTest, GeometryOfAThousandPixelsOnFortyCentimetres)
{
    display.updateFOVinfo(std::nullopt);
    EXPECT_EQ(display.screenSize(), QSizeF(400, 300));
    EXPECT_EQ(display.fieldText(Field::Width), "400");
    EXPECT_EQ(display.fieldText(Field::WidthFOV), "36.87");
    EXPECT_EQ(display.fieldText(Field::Nyquist), "13.40");

    // Typing the field of view sets the distance.
    display.setFieldText(Field::ViewingDistance, "1000");
    display.setViewingDist();
    ASSERT_EQ(display.viewingDistance(), 1000.0f);
    display.setFieldText(Field::WidthFOV, "36.87");
    display.setWidthFOVCal();
    EXPECT_EQ(display.viewingDistance(), 600.0f);
    EXPECT_EQ(display.fieldText(Field::ViewingDistance), "600");
    EXPECT_EQ(display.fieldText(Field::Nyquist), "13.40");

    // A width edit alone changes nothing derived ...
    display.setFieldText(Field::Width, "200");
    display.setWidthCal();
    EXPECT_EQ(display.fieldText(Field::WidthFOV), "36.87");
    EXPECT_EQ(display.fieldText(Field::Nyquist), "13.40");
    // ... and the Nyquist field reads the width field as it stands, confirmed or not.
    display.setFieldText(Field::Width, "400");
    display.setFieldText(Field::Nyquist, "13.4");
    display.setNyquistSF();
    EXPECT_EQ(display.viewingDistance(), 600.0f);
    display.setFieldText(Field::Width, "800");
    display.setNyquistSF();
    EXPECT_EQ(display.viewingDistance(), 1200.0f);
}

TEST_F(DisplayPreferencesTest, AMeasuredGeometryCalibrationSetsThePixelSize)
{
    Dictionary square{{"SquarePixelSize", "100"}, {"SquareUnitSize", "4"}, {"Unit", "cm"}};
    // The square a calibration starts with was never measured: the display's own size stands.
    display.updateFOVinfo(Dictionary{{"GeometryCalibration", square}});
    EXPECT_EQ(display.screenSize(), QSizeF(400, 300));
    EXPECT_EQ(display.fieldText(Field::HeightFOV), "28.07");

    square.setValue("Date", QDateTime::currentDateTimeUtc());
    display.updateFOVinfo(Dictionary{{"GeometryCalibration", square}});
    EXPECT_NEAR(display.screenSize().width(), 409.6, 1e-3);
    EXPECT_NEAR(display.screenSize().height(), 307.2, 1e-3);
    EXPECT_EQ(display.fieldText(Field::HeightFOV), "28.72");

    // A calibration missing a measurement measures nothing: the display's own size again.
    display.updateFOVinfo(Dictionary{{"GeometryCalibration", Dictionary{{"SquarePixelSize", "100"}, {"Unit", "cm"},
                                                                        {"Date", QDateTime::currentDateTimeUtc()}}}});
    EXPECT_EQ(display.screenSize(), QSizeF(400, 300));
    EXPECT_EQ(display.fieldText(Field::Nyquist), "13.40");
}

// The calibration of the display and mode changes (measured, removed, replaced): the size a measured
// square gave goes with it, at once; a calibration that says what it said before changes nothing,
// and a size typed here stays until a calibration measures another.
TEST_F(DisplayPreferencesTest, TheScreenSizeFollowsTheMeasuredSquareAndGoesWithIt)
{
    display.updateFOVinfo(std::nullopt);
    Dictionary square{{"SquarePixelSize", "100"}, {"SquareUnitSize", "2.5"}, {"Unit", "cm"}};
    const Dictionary fresh{{"GeometryCalibration", square.deepMutableCopy()}};
    square.setValue("Date", QDateTime::currentDateTimeUtc());
    const Dictionary measured{{"GeometryCalibration", square}};
    display.followCalibration(fresh);
    EXPECT_EQ(display.screenSize(), QSizeF(400, 300));
    display.followCalibration(measured);
    EXPECT_NEAR(display.screenSize().width(), 256.0, 1e-3);
    EXPECT_EQ(display.fieldText(Field::Width), "256");
    EXPECT_EQ(display.fieldText(Field::Height), "192");
    // Removed, or replaced by one never measured: the display's own size again.
    display.followCalibration(std::nullopt);
    EXPECT_EQ(display.screenSize(), QSizeF(400, 300));
    EXPECT_EQ(display.fieldText(Field::WidthFOV), "36.87");
    display.followCalibration(measured);
    display.followCalibration(fresh);
    EXPECT_EQ(display.screenSize(), QSizeF(400, 300));

    display.setFieldText(Field::Width, "390");
    display.setWidthCal();
    display.followCalibration(fresh);
    display.followCalibration(std::nullopt);
    EXPECT_EQ(display.screenSize(), QSizeF(390, 300)) << "a typed size outlives calibrations that measure nothing";
    display.followCalibration(measured);
    EXPECT_NEAR(display.screenSize().width(), 256.0, 1e-3);
}

TEST_F(DisplayPreferencesTest, ADisplayOfUnknownSizeLeavesTheDerivedFieldsEmpty)
{
    server->screens[0].widthMM = 0;
    server->screens[0].heightMM = 0;
    testing::internal::CaptureStdout();
    display.updateFOVinfo(std::nullopt);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(display.fieldText(Field::Width), "0");
    EXPECT_EQ(display.fieldText(Field::WidthFOV), "");
    EXPECT_EQ(display.fieldText(Field::HeightFOV), "");
    EXPECT_EQ(display.fieldText(Field::Nyquist), "");
    // Nothing is computed from the empty fields either.
    display.setWidthFOVCal();
    display.setNyquistSF();
    EXPECT_EQ(display.viewingDistance(), 600.0f);
}

TEST_F(DisplayPreferencesTest, TheStoredChoicesComeBackAndAVanishedDisplaySelectsTheFirst)
{
    test::TemporaryHome home;
    UserDefaults defaults;
    defaults.setObject("External (1)", "Display");
    defaults.setObject("1280 x 720  32 bits  60 Hz", "Resolution");
    defaults.setObject(750.0, "ViewingDistance");
    Preferences preferences(defaults);
    preferences.setDefaultPrefs();
    display.setPreferences(&preferences);
    display.applyPreferences();
    EXPECT_EQ(display.selectedDisplayIndex(), 1);
    EXPECT_EQ(display.selectedResolution(), "1280 x 720  32 bits  60 Hz");
    EXPECT_EQ(display.viewingDistance(), 750.0f);

    display.chooseResolutionItem(0);
    display.selectResolution(true);
    preferences.savePrefs();
    EXPECT_EQ(defaults.objectForKey("Resolution").toString(), "1920 x 1080  32 bits  60 Hz");

    server->screens.pop_back();
    display.resetDisplay(true);
    EXPECT_EQ(display.selectedDisplay(), "Main/Internal (0)");
    EXPECT_EQ(display.selectedResolution(), "1024 x 768  32 bits  60 Hz");
}

// Each geometry field confirmed as it shows (Return, or the focus leaving it) keeps every value in
// force, though the field shows it rounded: at 5 m a field of view to a hundredth of a degree holds
// the distance to a few mm only.
TEST_F(DisplayPreferencesTest, AFieldConfirmedAsItShowsChangesNothing)
{
    const struct {
        Field field;
        void (DisplayPreferences::*action)();
    } fields[] = {
        {Field::Width, &DisplayPreferences::setWidthCal},
        {Field::Height, &DisplayPreferences::setHeightCal},
        {Field::ViewingDistance, &DisplayPreferences::setViewingDist},
        {Field::WidthFOV, &DisplayPreferences::setWidthFOVCal},
        {Field::HeightFOV, &DisplayPreferences::setHeightFOVCal},
        {Field::Nyquist, &DisplayPreferences::setNyquistSF},
    };
    // A screen of 400.4 x 300.3 mm: its fields show 400.4 and 300.3, the floats in force differ.
    server->screens[0].widthMM = 400;
    server->screens[0].heightMM = 300;
    display.updateFOVinfo(Dictionary{{"GeometryCalibration", Dictionary{{"SquarePixelSize", "1024"},
                                                                        {"SquareUnitSize", "40.04"},
                                                                        {"Unit", "cm"},
                                                                        {"Date", QDateTime::currentDateTimeUtc()}}}});
    display.setFieldText(Field::ViewingDistance, "5000");
    display.setViewingDist();
    const QSizeF screen = display.screenSize();
    ASSERT_NE(QString::number(screen.width(), 'f', 2).toDouble(), screen.width());
    QStringList shown;
    for (const auto& row : fields)
        shown << display.fieldText(row.field);
    for (const auto& row : fields) {
        display.setFieldText(row.field, display.fieldText(row.field));
        (display.*row.action)();
        EXPECT_EQ(display.screenSize(), screen) << int(row.field);
        EXPECT_EQ(display.viewingDistance(), 5000.0f) << int(row.field);
        QStringList now;
        for (const auto& other : fields)
            now << display.fieldText(other.field);
        EXPECT_EQ(now.join(u' ').toStdString(), shown.join(u' ').toStdString()) << int(row.field);
    }
}

// The screen's size does not follow the subject's seat: a new distance, confirmed, changes the
// angles and keeps the screen as it is, here the display's own 400 x 300 mm, whose pixels are not
// the square of 400 / 1024 mm that the calibration of the mode would give.
TEST_F(DisplayPreferencesTest, ANewDistanceChangesTheAnglesNotTheScreen)
{
    int synchronised = 0;
    display.setCalibrationSync([&synchronised] {
        ++synchronised;
        return std::optional<Dictionary>(Dictionary{
            {"GeometryCalibration", Dictionary{{"SquarePixelSize", "100"}, {"SquareUnitSize", "3.90625"}, {"Unit", "cm"}}}});
    });
    display.updateFOVinfo(std::nullopt);
    ASSERT_EQ(display.fieldText(Field::Height), "300");
    display.setFieldText(Field::ViewingDistance, "1000");
    display.setViewingDist();
    EXPECT_EQ(display.viewingDistance(), 1000.0f);
    EXPECT_EQ(display.screenSize(), QSizeF(400, 300));
    EXPECT_EQ(display.fieldText(Field::Height), "300");
    EXPECT_EQ(display.fieldText(Field::WidthFOV), "22.62");
    EXPECT_EQ(display.fieldText(Field::Nyquist), "22.34");
    EXPECT_EQ(synchronised, 0);

    // A typed height is kept through a new distance as well.
    display.setFieldText(Field::Height, "295");
    display.setHeightCal();
    display.setFieldText(Field::ViewingDistance, "800");
    display.setViewingDist();
    EXPECT_EQ(display.screenSize(), QSizeF(400, 295));
}

TEST_F(DisplayPreferencesTest, AntiAliasingSettingsLeaveOutWhatIsNotChosen)
{
    DisplayPreferences::AntiAliasingControls controls;
    controls.buffers = "1";
    controls.samples = "4";
    controls.techniques = {"Multisampling", "Supersampling"};
    display.setAntiAliasing(controls);
    EXPECT_EQ(display.getOpenGLFSAASettings(),
              (Dictionary{{"GL_ARB_multisample", true}, {"FSAABuffers", "1"}, {"FSAASamples", "4"}}));
    controls.technique = 1;
    controls.quality = 1;
    display.setAntiAliasing(controls);
    EXPECT_EQ(display.getOpenGLFSAASettings().stringValue("FSAATechniqueHint"), "Supersampling");
    EXPECT_EQ(display.getOpenGLFSAASettings().stringValue("FSAAQualityHint"), "GL_NICEST");
    controls.quality = -1;
    display.setAntiAliasing(controls);
    EXPECT_EQ(display.getOpenGLFSAASettings().stringValue("FSAAQualityHint"), "GL_FASTEST");
}

// The page as the user meets it: what is typed reaches the preferences key by key, so that a change
// of the preferences meanwhile keeps it; a confirmed field runs its action and the page shows what
// follows, a refused distance gives way to the one in force; choices and counts are stored.
TEST_F(DisplayPreferencesTest, ThePaneHandsTheUsersEditsToThePreferences)
{
    DisplayPreferences::AntiAliasingControls controls;
    controls.techniques = {"Multisampling", "Supersampling"};
    display.setAntiAliasing(controls);
    display.updateFOVinfo(std::nullopt);
    DisplayPane pane(display);
    pane.show();
    QLineEdit* distance = pane.field(int(Field::ViewingDistance));
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(pane.field(int(Field::WidthFOV))->text(), "36.87");

    distance->setFocus();
    distance->selectAll();
    QTest::keyClicks(distance, "1000");
    EXPECT_EQ(display.fieldText(Field::ViewingDistance), "1000");
    display.updateFOVinfo(std::nullopt);
    EXPECT_EQ(distance->text(), "1000");
    QTest::keyClick(distance, Qt::Key_Return);
    EXPECT_EQ(display.viewingDistance(), 1000.0f);
    EXPECT_EQ(pane.field(int(Field::WidthFOV))->text(), display.fieldText(Field::WidthFOV));
    EXPECT_NE(display.fieldText(Field::WidthFOV), "36.87");
    test::typeInto(distance, "0");
    EXPECT_EQ(display.viewingDistance(), 1000.0f);
    EXPECT_EQ(distance->text(), "1000");

    ASSERT_TRUE(test::chooseItem(pane.resolutionComboBox(), "800 x 600  32 bits  75 Hz"));
    EXPECT_EQ(display.selectedResolution(), "800 x 600  32 bits  75 Hz");
    ASSERT_TRUE(test::chooseItem(pane.displayComboBox(), "External (1)"));
    EXPECT_EQ(display.selectedDisplay(), "External (1)");
    EXPECT_EQ(pane.resolutionComboBox()->currentText(), display.selectedResolution());

    auto* buffers = pane.findChild<QLineEdit*>("nbBuffersFSAA");
    ASSERT_NE(buffers, nullptr);
    test::typeInto(buffers, "x4");
    EXPECT_EQ(display.antiAliasing().buffers, "4");
    ASSERT_TRUE(test::chooseItem(pane.findChild<QComboBox*>("techniqueHintFSAA"), "Supersampling"));
    auto* quality = pane.findChild<QSlider*>("qualityHintFSAA");
    quality->setFocus();
    QTest::keyClick(quality, Qt::Key_End);
    EXPECT_EQ(display.antiAliasing().technique, 1);
    EXPECT_EQ(display.antiAliasing().quality, 1);
    EXPECT_EQ(display.antiAliasing().buffers, "4");
}

namespace {

// The first display offers no 32-bit mode: only the second has items.
std::shared_ptr<test::FakeServer> firstWithoutDeepModes()
{
    auto server = labDisplays();
    server->screens[0].modes = {DisplayMode{3, 640, 480, 16, 60}};
    return server;
}

class DisplayWithoutDeepModesTest : public DisplayPreferencesTest {
protected:
    DisplayWithoutDeepModesTest() : DisplayPreferencesTest(firstWithoutDeepModes()) {}
};

}  // namespace

TEST_F(DisplayWithoutDeepModesTest, TheDisplayIsTheOneItsTitleNames)
{
    EXPECT_EQ(display.displayItems(), QStringList{"External (1)"});
    display.selectStimulusDisplay(false);
    EXPECT_EQ(display.selectedDisplayIndex(), 1);
    EXPECT_EQ(display.displayWidth(), 1920);
}
