// A run completes the experiment's settings first: inconsistent display settings are repaired from
// the Display preferences when the experimenter chooses to run (the question naming a stored mode
// that no display offers), a calibration named "Default" is confirmed, and a refused repair names
// the three ways to mend the settings.
#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/run/RunHandOff_p.h"
#include "app/sheets/ExperimentSheet_p.h"
#include "app/store/ExperimentsStore.h"
#include "model/files/Log.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/FakeDisplayWorkstation.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace tp;
using namespace tp::test;

namespace {

class RunDisplaySettingsTest : public ::testing::Test {
protected:
    RunDisplaySettingsTest()
    {
        designer.loadExperimentsAtSetUp();
        const auto set = SimpleTreeNode::treeFromDictionary(setOf({experimentEntry("Study")}));
        const TreeNode::List nodes = set->children();
        set->removeChildren();
        designer.experimentsStore().insertNodes(designer.treeData(), nodes, 0);
        experiment = designer.treeData()->childAtIndex(0);
        designer.setDisplayEnvironment(&workstation);
        designer.setCalibrationController(&workstation);
    }

    Dictionary properties() const { return simpleNodeData(experiment)->properties(); }

    TemporaryHome home;
    LogCapture log;
    ScriptedDesignerDialogs dialogs;
    FakeDisplayWorkstation workstation;
    AppController designer{dialogs};
    TreeNode::Ptr experiment;
};

}  // namespace

TEST_F(RunDisplaySettingsTest, AnExperimentWithoutCalibrationRunsWithTheDefaultOneOnceConfirmed)
{
    // The calibration manager made "Default" for the preferences' display and mode.
    workstation.current = workstation.addCalibration("Default", 0, "1024 x 768  32 bits  60 Hz");
    designer.runHandOff().startExperiment(experiment, true);

    EXPECT_EQ(dialogs.alertTitles(),
              QStringList({"Some inconsistencies in the experiment display settings have been detected!",
                           "Default Calibration Configuration in Use"}));
    EXPECT_EQ(dialogs.sessionSheets.size(), 1u) << "the run goes on to the session sheet";
    const Dictionary settings = properties();
    EXPECT_EQ(settings.stringValue("CalibrationName"), "Default");
    EXPECT_EQ(settings.stringValue("DisplayWidth"), "1024");
    // The preferences' screen: the square the calibration starts with was never measured.
    EXPECT_EQ(settings.stringValue("DisplayWidthMM"), "320.000000");
    EXPECT_EQ(settings.stringValue("DisplayHeightMM"), "240.000000");
    EXPECT_NEAR(settings.stringValue("NyquistSF").toFloat(), 15.917f, 0.01f);
    EXPECT_EQ(settings.stringValue("ExpTitle"), "Study");
    EXPECT_EQ(settings.stringValue("NextTrialTrigger"), "Automatic");
    EXPECT_FALSE(designer.experimentSheet()->setDefaultExperimentDisplaySettings(settings)) << "consistent now";
}

// Nothing ran, and the alert says so with the cause: the mode when no display offers it, the
// settings themselves, or the Display Preferences that could not complete them. Its buttons each
// open what they name, the experiment's settings those of the experiment that was to run, on the
// display tab, whatever the outline has chosen since.
TEST_F(RunDisplaySettingsTest, SettingsThatCannotBeRepairedStopTheRunWithTheWaysToMendThem)
{
    workstation.addCalibration("Lab", 0, "1366 x 768  32 bits  60 Hz");
    const Dictionary laptop{{"DisplayIndex", "0"},     {"ResolutionIndex", "0"},       {"DisplayWidth", "1366"},
                            {"DisplayHeight", "768"},  {"DisplayBitsPerPixel", "32"}, {"DisplayFrameRate", "60"},
                            {"CalibrationName", "Lab"}};
    struct Case {
        const char* what;
        Dictionary properties;
        std::deque<int> answers;  // the repair question, then the critical alert
        const char* title;
        const char* line;  // of the message shown
        const char* signal;
    };
    const Case cases[] = {
        {"Abort, then the calibration panel", Dictionary(), {1, 1},
         "The experiment was not run: its display settings are inconsistent",
         "- cannot default to missing calibration;", "calibrationPanelRequested"},
        {"Run without any calibration, then the display preferences", Dictionary(), {0, 2},
         "The experiment was not run: the Display Preferences do not complete its display settings",
         "- calibration named 'undefined' not found", "preferencesRequested"},
        {"Abort at a laptop's mode, then the experiment's settings", laptop, {1, 0},
         "The experiment was not run: its display mode 1366 x 768  32 bits  60 Hz is not available on this computer",
         "- the display mode 1366 x 768  32 bits  60 Hz of display 0 is not available on this computer's displays;",
         "propertiesSheetRequested"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simpleNodeData(experiment)->setProperties(c.properties.deepMutableCopy());
        dialogs.alerts.clear();
        dialogs.alertAnswers = c.answers;
        QSignalSpy calibration(&designer.runHandOff(), &RunHandOff::calibrationPanelRequested);
        QSignalSpy preferences(&designer.runHandOff(), &RunHandOff::preferencesRequested);
        QSignalSpy sheet(&designer.runHandOff(), &RunHandOff::propertiesSheetRequested);
        designer.designerLog().LogClean();

        designer.runHandOff().startExperiment(experiment, true);
        ASSERT_EQ(dialogs.alerts.size(), 2u);
        EXPECT_EQ(dialogs.alerts[1].title, c.title);
        EXPECT_TRUE(dialogs.alerts[1].message.contains(QLatin1String(c.line))) << dialogs.alerts[1].message.toStdString();
        EXPECT_FALSE(dialogs.alerts[1].title.contains("session")) << "no session was made";
        EXPECT_EQ(dialogs.alerts[1].buttons, QStringList({"Experiment Settings", "Calibration", "Display Prefs"}));
        EXPECT_TRUE(dialogs.sessionSheets.empty());
        EXPECT_TRUE(designer.designerLog().plainText().contains("Some inconsistencies in display settings"))
            << "the inconsistencies are in the designer log";
        const QLatin1String signal(c.signal);
        EXPECT_EQ(calibration.count(), signal == QLatin1String("calibrationPanelRequested") ? 1 : 0);
        EXPECT_EQ(preferences.count(), signal == QLatin1String("preferencesRequested") ? 1 : 0);
        ASSERT_EQ(sheet.count(), signal == QLatin1String("propertiesSheetRequested") ? 1 : 0);
        if (sheet.count() == 1) {
            EXPECT_EQ(sheet.at(0).at(0).value<TreeNode::Ptr>(), experiment);
            EXPECT_EQ(properties().stringValue("SettingsName"), "Display");
        }
    }
}

// The question before the run names the experiment's display mode when no display here offers it,
// as the alert after "Abort" does; other inconsistencies leave the question as it is.
TEST_F(RunDisplaySettingsTest, TheQuestionNamesAStoredModeThatNoDisplayOffers)
{
    const QString question = QStringLiteral("Would you prefer to run it with the settings from the Display "
                                            "Preferences and its default calibration, or abort to inspect the "
                                            "settings?");
    const auto stored = [](const char* width, const char* height) {
        return Dictionary{{"DisplayIndex", "0"},         {"ResolutionIndex", "0"},       {"DisplayWidth", width},
                          {"DisplayHeight", height},     {"DisplayBitsPerPixel", "32"}, {"DisplayFrameRate", "60"},
                          {"CalibrationName", "Lab"}};
    };
    workstation.addCalibration("Lab", 0, "1366 x 768  32 bits  60 Hz");
    workstation.addCalibration("Lab", 0, "1920 x 1080  32 bits  60 Hz");
    struct Case {
        const char* what;
        Dictionary properties;
        QString message;
    };
    const Case cases[] = {
        {"a mode made on a laptop, offered by no display here", stored("1366", "768"),
         QStringLiteral("The experiment's display mode 1366 x 768  32 bits  60 Hz of display 0 is not available on "
                        "this computer's displays.\n\n")
             + question},
        {"a mode that only another display offers", stored("1920", "1080"), question},
        {"no display settings at all", Dictionary(), question},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simpleNodeData(experiment)->setProperties(c.properties);
        dialogs.alerts.clear();
        dialogs.alertAnswers = {1, 2};
        designer.runHandOff().startExperiment(experiment, true);
        ASSERT_EQ(dialogs.alerts.size(), 2u);
        EXPECT_EQ(dialogs.alerts[0].title, "Some inconsistencies in the experiment display settings have been detected!");
        EXPECT_EQ(dialogs.alerts[0].message, c.message);
        EXPECT_EQ(dialogs.alerts[0].buttons, QStringList({"Run", "Abort"}));
    }
    EXPECT_TRUE(dialogs.sessionSheets.empty());
}
