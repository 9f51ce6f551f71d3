// The display, response and sound preferences chosen in the real application, kept through a quit
// and a new start, and brought back to their defaults by a reset.
#include "app/devices/ResponsePage.h"
#include "app/display/DisplayPane.h"
#include "app/display/DisplayPreferences.h"
#include "app/preferences/Preferences.h"
#include "app/preferences/PreferencesWindow.h"
#include "app/shell/App.h"
#include "app/shell/AppVersion.h"
#include "app/sound/SoundPage.h"
#include "app/sound/SoundPreferences.h"
#include "model/files/UserDefaults.h"
#include "model/services/AppServices.h"
#include "presentation/input/InputDeviceTable.h"
#include "support/TestEnvironment.h"
#include "support/app/ApplicationRun.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

using namespace tp;
using Field = DisplayPreferences::Field;

TEST(PreferencePagesRoundTripTest, ChoicesSurviveAQuitAndAResetBringsTheDefaults)
{
    test::TemporaryHome home;
    // The workstation's sound goes to ALSA's null device.
    home.writeFile(".asoundrc", "pcm.!default {\n  type null\n}\n");
    {
        UserDefaults prefs;
        prefs.setObject(getAppFullVersion(), QLatin1String(App::versionKey));
        prefs.synchronize();
    }

    QString chosenResolution;
    int deviceCount = 0;
    bool firstDeviceEnabled = true;
    const int first = test::runApplication([&](App& app) {
        PreferencesWindow& window = app.preferencesWindow();
        auto* pane = window.findChild<DisplayPane*>();
        ASSERT_NE(pane, nullptr);
        QComboBox* resolutions = pane->resolutionComboBox();
        resolutions->setFocus();
        QTest::keyClick(resolutions, Qt::Key_End);
        chosenResolution = app.displayPreferences().selectedResolution();
        EXPECT_EQ(chosenResolution, resolutions->currentText());

        QLineEdit* distance = pane->field(int(Field::ViewingDistance));
        distance->setFocus();
        distance->selectAll();
        QTest::keyClicks(distance, "750");
        QTest::keyClick(distance, Qt::Key_Return);
        EXPECT_EQ(app.displayPreferences().viewingDistance(), 750.0f);

        auto* sound = window.findChild<SoundPage*>();
        ASSERT_NE(sound, nullptr);
        sound->maxOutputVolume()->setValue(250);
        sound->maxInputVolume()->setValue(750);

        auto* response = window.findChild<ResponsePage*>();
        ASSERT_NE(response, nullptr);
        deviceCount = response->inputDevicesTableView()->rowCount();
        if (deviceCount > 0) {
            response->inputDevicesTableView()->item(0, 3)->setCheckState(Qt::Unchecked);
            firstDeviceEnabled = inputDeviceTable().entries().at(0).toDictionary().boolValue("DeviceEnabled");
        }
        app.terminate();
    });
    ASSERT_EQ(first, 0);
    EXPECT_FALSE(firstDeviceEnabled);
    {
        const UserDefaults saved;
        EXPECT_EQ(saved.objectForKey("Resolution").toString(), chosenResolution);
        EXPECT_EQ(saved.objectForKey("ViewingDistance").toDouble(), 750.0);
        EXPECT_NEAR(saved.objectForKey("MaxOutputVolume").toDouble(), 0.25, 1e-6);
        EXPECT_NEAR(saved.objectForKey("MaxInputVolume").toDouble(), 0.75, 1e-6);
        EXPECT_EQ(saved.objectForKey("inputDevices").toArray().count(), deviceCount);
    }

    const int second = test::runApplication([&](App& app) {
        DisplayPreferences& display = app.displayPreferences();
        EXPECT_EQ(display.selectedResolution(), chosenResolution);
        EXPECT_EQ(display.viewingDistance(), 750.0f);
        EXPECT_EQ(display.fieldText(Field::ViewingDistance), "750");
        EXPECT_EQ(app.preferencesWindow().findChild<DisplayPane*>()->resolutionComboBox()->currentText(),
                  chosenResolution);
        EXPECT_NEAR(app.soundPreferences().maxOutputVolume(), 0.25f, 1e-3f);
        EXPECT_NEAR(app.soundPreferences().maxInputVolume(), 0.75f, 1e-3f);
        if (deviceCount > 0) {
            EXPECT_FALSE(inputDeviceTable().entries().at(0).toDictionary().boolValue("DeviceEnabled"));
        }
        EXPECT_GT(appServices().displayHZ(), 0);

        app.preferences().resetPrefs();
        app.preferences().setDefaultPrefs();
        EXPECT_EQ(display.viewingDistance(), 600.0f);
        EXPECT_EQ(display.displaySelection(), 0);
        EXPECT_EQ(display.resolutionSelection(), 0);
        EXPECT_FLOAT_EQ(app.soundPreferences().maxOutputVolume(), 1.0f);
        app.terminate();
    });
    EXPECT_EQ(second, 0);
}
