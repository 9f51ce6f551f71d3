/*
 * Exercises the onset, offset, render and reaction time views by loading a property dictionary
 * into a view, editing its controls as a user would and reading the dictionary back. Where the
 * effect on a run matters, the result goes on through runSettingsOf(), which shows what the run
 * would read from it. Offset properties first pass through storedOffset(), because the view and
 * the stored event use different key names. The shared fixture installs the application services
 * that supply the input device list, and captures the log for the tests of values a view cannot
 * use.
 */
#include "editors/visual/DrawerTables.h"
#include "editors/visual/OffsetView.h"
#include "editors/visual/OnsetView.h"
#include "editors/visual/ReactionTimeView.h"
#include "editors/visual/RenderView.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/loop/PresentationInfo.h"
#include "support/Pictures.h"
#include "widgets/controls/ValueStepper.h"

#include "support/RecordingEvent.h"
#include "support/UserEdits.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace tp {
namespace {

// Gives a fixed device list, so the offset view's device pop-up has known entries: "Keyboard" at
// index 0, "Mouse" at 1, "Keypad" at 2.
class InputDevicesApp : public AppServices {
public:
    QStringList getValidInputDevicesList() const override
    {
        return {"Keyboard", "Mouse", "Keypad", "Gamepad", "Button Box"};
    }
};

class DrawerViewsTest : public ::testing::Test {
protected:
    // The services are installed as a bare pointer to a member of this fixture, so the destructor
    // has to clear it before that member is destroyed.
    DrawerViewsTest() { setAppServices(&app); }
    ~DrawerViewsTest() override { setAppServices(nullptr); }

    InputDevicesApp app;
    LogCapture log;
};

// What the run reads from an event holding these properties.
ControlSettingsInfo runSettingsOf(const Dictionary& event)
{
    // Both objects are new on each call, so a setting missing from the event shows its initial
    // value and nothing carries over from an earlier call.
    test::RecordingEvent recording;
    ControlSettingsInfo settings;
    setControlSettingsInfo(recording, settings, event);
    return settings;
}

// The offset view's dictionary under the event keys the designer stores it with.
Dictionary storedOffset(const Dictionary& view)
{
    // Only keys the view actually returned are copied, so a missing one stays missing instead of
    // being stored empty. The two sets of names differ: the view's "TerminationMouseEvents", for
    // example, is stored as "TerminationMouse".
    Dictionary event;
    for (const OffsetEventKey& key : kOffsetEventKeys)
        if (view.contains(QLatin1String(key.viewKey)))
            event.setValue(QLatin1String(key.eventKey), view.value(QLatin1String(key.viewKey)));
    return event;
}

// The view at its default size and at a small one, drawn for a look by eye.
void renderAtDefaultAndSmallSizes(QWidget& view, const QString& name)
{
    view.show();
    // The minimum comes last, so a caller's checks after this helper see the view at its small
    // size.
    for (const QSize size : {view.sizeHint(), view.minimumSizeHint()}) {
        view.resize(size);
        test::keepSizedPicture(view, name);
    }
}

// ---- Onset

TEST_F(DrawerViewsTest, OnsetLoadsShowsAndSavesItsKeys)
{
    // Each row gives the stored event and the expected state of the two boxes, the colour controls
    // and the saved flag. The boxes exclude each other, so a ticked one disables the other; with
    // both stored as "YES", clearing stays ticked and keeping is saved as "NO". The colour
    // controls are enabled just where clearing is ticked.
    const struct {
        const char* name;
        Dictionary event;
        bool clear, clearEnabled, keep, keepEnabled, colourEnabled;
        const char* savedKeep;
    } cases[] = {
        {"both on: clearing wins", Dictionary{{"ClearScreen", "YES"}, {"KeepAsFixation", "YES"}, {"ClearColor", "0.5;0.5;0.5;1"}},
         true, true, false, false, true, "NO"},
        {"both off", Dictionary{{"ClearScreen", "NO"}, {"KeepAsFixation", "NO"}, {"ClearColor", "0.5;0.5;0.5;1"}},
         false, true, false, true, false, "NO"},
        {"keep only", Dictionary{{"KeepAsFixation", "YES"}}, false, false, true, true, false, "YES"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnsetView view;
        view.setViewWithProperties(c.event);
        EXPECT_EQ(view.clearScreenBox()->isChecked(), c.clear);
        EXPECT_EQ(view.clearScreenBox()->isEnabled(), c.clearEnabled);
        EXPECT_EQ(view.keepAsFixationBox()->isChecked(), c.keep);
        EXPECT_EQ(view.keepAsFixationBox()->isEnabled(), c.keepEnabled);
        for (QWidget* control : {static_cast<QWidget*>(view.clearColorWell()),
                                 static_cast<QWidget*>(view.alphaTextFieldControl()),
                                 static_cast<QWidget*>(view.alphaSliderControl())})
            EXPECT_EQ(control->isEnabled(), c.colourEnabled);
        EXPECT_EQ(view.getViewProperties().stringValue("KeepAsFixation"), c.savedKeep);
    }
}

TEST_F(DrawerViewsTest, OnsetClearColourKeepsItsFourComponentsAndTakesOpacityFromTheSlider)
{
    OnsetView view;
    view.setViewWithProperties(Dictionary{{"ClearScreen", "YES"}, {"ClearColor", "0.2;0.4;0.6;0.5"},
                                          {"RemoveStandardFixation", "YES"}});
    // The fourth component is the opacity, shown as a percentage: 0.5 becomes 50 on the slider and
    // in the text field. Saving turns it back into a fraction and writes six decimals.
    EXPECT_EQ(view.alphaSliderControl()->value(), 50);
    EXPECT_EQ(view.alphaTextFieldControl()->text(), "50");
    Dictionary saved = view.getViewProperties();
    EXPECT_EQ(saved.stringValue("ClearColor"), "0.200000;0.400000;0.600000;0.500000");
    EXPECT_EQ(saved.stringValue("RemoveStandardFixation"), "YES");

    // The user drags the slider; the run clears with that opacity.
    view.alphaSliderControl()->setValue(25);
    EXPECT_EQ(view.alphaTextFieldControl()->text(), "25");
    saved = view.getViewProperties();
    EXPECT_EQ(saved.stringValue("ClearColor"), "0.200000;0.400000;0.600000;0.250000");
    const ControlSettingsInfo run = runSettingsOf(saved);
    EXPECT_TRUE(run.ClearScreen);
    EXPECT_TRUE(run.RemoveStandardFixation);
    ASSERT_TRUE(run.ClearColor);
    EXPECT_FLOAT_EQ((*run.ClearColor)[2], 0.6f);
    EXPECT_FLOAT_EQ((*run.ClearColor)[3], 0.25f);
}

TEST_F(DrawerViewsTest, OnsetBoxesExcludeEachOtherWhenClicked)
{
    OnsetView view;
    view.setViewWithProperties(Dictionary{{"ClearColor", "0.5;0.5;0.5;1"}});
    view.show();
    view.keepAsFixationBox()->click();
    EXPECT_TRUE(view.keepAsFixationBox()->isChecked());
    EXPECT_FALSE(view.clearScreenBox()->isEnabled());
    // Unticking is needed first: while keeping is ticked the clear box is disabled, and click()
    // does nothing on a disabled button.
    view.keepAsFixationBox()->click();
    view.clearScreenBox()->click();
    EXPECT_TRUE(view.clearScreenBox()->isChecked());
    EXPECT_FALSE(view.keepAsFixationBox()->isEnabled());
    EXPECT_TRUE(view.clearColorWell()->isEnabled());
    const Dictionary saved = view.getViewProperties();
    EXPECT_EQ(saved.stringValue("ClearScreen"), "YES");
    EXPECT_EQ(saved.stringValue("KeepAsFixation"), "NO");
    EXPECT_TRUE(runSettingsOf(saved).ClearScreen);
    EXPECT_FALSE(runSettingsOf(saved).KeepAsFixation);
    renderAtDefaultAndSmallSizes(view, "OnsetView");
}

// ---- Offset

Dictionary keypadEvent()
{
    // Events are filled in for other devices as well, so a view that read the wrong device's key
    // would show "Left Button" or "Button 1" instead of the keypad keys.
    return Dictionary{{"TerminationType", "Subject Input"},
                      {"TerminationDevice", "Keypad"},
                      {"TerminationMouseEvents", "Left Button"},
                      {"TerminationBBoxEvents", "Middle Button"},
                      {"TerminationGamingEvents", "Button 1"},
                      {"TerminationKeyboardEvents", "0_keypad,9_keypad"},
                      {"TerminationWaitRelease", "YES"}};
}

TEST_F(DrawerViewsTest, OffsetGroupsFollowTheType)
{
    const struct {
        const char* type;
        bool device, events, duration;
    } cases[] = {
        {"Duration", false, false, true},
        {"Subject Input", true, true, false},
        {"First that occurs", true, true, true},
    };
    OffsetView view;
    // isVisible() is true only inside a shown window, hence show() before the loop. One view
    // serves all rows, so each load must also hide the groups that the previous type had shown.
    view.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Dictionary event = keypadEvent();
        event.setValue("TerminationType", c.type);
        view.setViewWithProperties(event);
        EXPECT_EQ(view.deviceBox()->isVisible(), c.device);
        EXPECT_EQ(view.eventsPopUpMenuBox()->isVisible(), c.events);
        EXPECT_EQ(view.durationBox()->isVisible(), c.duration);
    }
}

QStringList entriesOf(const QComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

TEST_F(DrawerViewsTest, OffsetKeypadListsDifferBetweenLoadingAndChoosing)
{
    OffsetView view;
    view.setViewWithProperties(keypadEvent());
    EXPECT_EQ(entriesOf(view.devicePopUpMenu()), app.getValidInputDevicesList());
    // Loading puts the stored keys at the head of a short list of keypad entries, so a combination
    // that is no standard entry can still be shown as the current one.
    EXPECT_EQ(entriesOf(view.eventsPopUpInput()), (QStringList{"0_keypad,9_keypad", "enter_keypad", "period_keypad"}));
    EXPECT_EQ(view.eventsPopUpInput()->currentText(), "0_keypad,9_keypad");
    EXPECT_TRUE(view.deviceReleaseBox()->isChecked());

    // The run reads the stored keypad keys as a keyboard event of those keys.
    const ControlSettingsInfo run = runSettingsOf(storedOffset(view.getViewProperties()));
    EXPECT_EQ(run.terminate, 1);
    EXPECT_EQ(run.theDevice, 2);
    ASSERT_TRUE(run.keysEvent);
    EXPECT_EQ(run.theElements, "0_keypad,9_keypad");
    EXPECT_TRUE(run.waitRelease);

    view.show();
    // "Keypad" is already the current device, so setCurrentIndex() changes nothing and sends no
    // signal. The activated() emitted by hand is what makes the view rebuild the list, now with 17
    // entries, and replace the stored keys by the first of them.
    view.devicePopUpMenu()->setCurrentIndex(view.devicePopUpMenu()->findText("Keypad"));
    Q_EMIT view.devicePopUpMenu()->activated(view.devicePopUpMenu()->currentIndex());
    EXPECT_EQ(view.eventsPopUpInput()->count(), 17);
    EXPECT_EQ(view.eventsPopUpInput()->itemText(0), "a,z");
    EXPECT_EQ(view.eventsPopUpInput()->currentText(), "a,z");
}

TEST_F(DrawerViewsTest, OffsetWritesOneEventsTextUnderAllFourKeys)
{
    OffsetView view;
    view.setViewWithProperties(keypadEvent());
    // The view has one events field, so its text is written under the mouse, button box and gaming
    // keys as well, even though the device is the keypad.
    test::typeInto(view.eventsPopUpInput()->lineEdit(), "enter_keypad");
    const Dictionary stored = storedOffset(view.getViewProperties());
    for (const char* key : {"TerminationMouse", "TerminationBBox", "TerminationGaming", "TerminationKeys"})
        EXPECT_EQ(stored.stringValue(key), "enter_keypad") << key;
    EXPECT_EQ(stored.value("TerminationWaitRelease"), Value(true));
}

TEST_F(DrawerViewsTest, OffsetTypeChangeFromDurationUnticksTheRelease)
{
    OffsetView view;
    Dictionary event = keypadEvent();
    view.setViewWithProperties(event);
    event.setValue("TerminationType", "Duration");
    view.setViewWithProperties(event);
    ASSERT_TRUE(view.deviceReleaseBox()->isChecked());
    view.show();
    // Index 1 is "Subject Input". The activated() signal is emitted by hand because
    // setCurrentIndex() does not send it, and the view unticks the box in response to a choice by
    // the user, not to a load.
    view.typePopUpButton()->setCurrentIndex(1);
    Q_EMIT view.typePopUpButton()->activated(1);
    EXPECT_FALSE(view.deviceReleaseBox()->isChecked());
    EXPECT_TRUE(view.deviceBox()->isVisible());
    EXPECT_FALSE(view.durationBox()->isVisible());
}

TEST_F(DrawerViewsTest, OffsetUnknownDeviceIsLoggedAndKeepsTheText)
{
    OffsetView view;
    // A known event is loaded first so that the events field holds a text. The unknown device then
    // empties the list of choices, but the editable field keeps its text.
    view.setViewWithProperties(keypadEvent());
    Dictionary event = keypadEvent();
    event.setValue("TerminationDevice", "Trackball");
    view.setViewWithProperties(event);
    EXPECT_TRUE(log.contains("Device 'Trackball' not supported yet in OffsetView setViewWithProperties"));
    EXPECT_EQ(view.eventsPopUpInput()->count(), 0);
    EXPECT_EQ(view.eventsPopUpInput()->currentText(), "0_keypad,9_keypad");
    // The stored device is kept, not replaced by the first valid one.
    EXPECT_EQ(view.getViewProperties().stringValue("TerminationDevice"), "Trackball");
}

// The user sets the view by clicks to "First that occurs", "Mouse", "Any Button".
TEST_F(DrawerViewsTest, OffsetSetByClicksSavesWhatTheRunReads)
{
    OffsetView view;
    view.setViewWithProperties(Dictionary{{"TerminationType", "Duration"}, {"TerminationDevice", "Keyboard"},
                                          {"TerminationKeyboardEvents", "SB"}, {"TerminationWaitRelease", "NO"}});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Moves with the arrow keys, so the pop-up itself sends the signals of a user's choice. Each
    // entry passed on the way is chosen too; from "Keyboard" to "Mouse" it is one press of Down.
    // At most one of the two loops runs.
    const auto choose = [](QComboBox* box, const QString& title) {
        box->setFocus();
        const int target = box->findText(title);
        ASSERT_GE(target, 0) << title.toStdString();
        while (box->currentIndex() < target)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > target)
            QTest::keyClick(box, Qt::Key_Up);
    };
    choose(view.typePopUpButton(), "First that occurs");
    EXPECT_TRUE(view.durationBox()->isVisible());
    EXPECT_TRUE(view.deviceBox()->isVisible());
    EXPECT_TRUE(view.eventsPopUpMenuBox()->isVisible());
    choose(view.devicePopUpMenu(), "Mouse");
    EXPECT_EQ(entriesOf(view.eventsPopUpInput()),
              (QStringList{"Right Button", "Left Button", "Middle Button", "Any Button"}));
    choose(view.eventsPopUpInput(), "Any Button");
    // The release box is ticked last because changing the type away from "Duration" unticks it.
    QTest::mouseClick(view.deviceReleaseBox(), Qt::LeftButton);

    const Dictionary saved = view.getViewProperties();
    EXPECT_EQ(saved.stringValue("TerminationType"), "First that occurs");
    EXPECT_EQ(saved.stringValue("TerminationDevice"), "Mouse");
    EXPECT_EQ(saved.stringValue("TerminationMouseEvents"), "Any Button");
    const ControlSettingsInfo run = runSettingsOf(storedOffset(saved));
    EXPECT_EQ(run.terminate, 2);
    EXPECT_EQ(run.theDevice, 1);
    EXPECT_EQ(run.theMouseEvent, 31);
    EXPECT_TRUE(run.waitRelease);
    renderAtDefaultAndSmallSizes(view, "OffsetView");
}

// ---- Render

TEST_F(DrawerViewsTest, RenderFixedModesSaveTheirPairWhateverTheFactorPopUpsShow)
{
    RenderView view;
    view.setViewWithProperties(Dictionary{{"RenderMode", "Custom"}, {"SrcMode", "GL_DST_COLOR"}, {"DstMode", "GL_ZERO"},
                                          {"Alpha", "80"}, {"TextureMode", "GL_MODULATE"}});
    EXPECT_TRUE(view.srcModePopUp()->isEnabled());
    EXPECT_TRUE(view.dstModePopUp()->isEnabled());
    Dictionary saved = view.getViewProperties();
    EXPECT_EQ(saved.stringValue("SrcMode"), "GL_DST_COLOR");
    EXPECT_EQ(saved.stringValue("DstMode"), "GL_ZERO");
    EXPECT_EQ(saved.stringValue("TextureMode"), "GL_MODULATE");
    ControlSettingsInfo run = runSettingsOf(saved);
    // These are the OpenGL values of the stored names: GL_DST_COLOR is 0x306, GL_ZERO is 0 and
    // GL_MODULATE is 0x2100. Alpha is a percentage, so 80 is read as 0.8.
    EXPECT_EQ(run.SrcMode, 0x306u);
    EXPECT_EQ(run.DstMode, 0u);
    EXPECT_FLOAT_EQ(run.Alpha, 0.8f);
    EXPECT_EQ(run.TextMode, 0x2100u);

    // "Transparent" is chosen; the factor pop-ups are then set back to other factors by hand.
    ASSERT_TRUE(test::chooseItem(view.renderModePopUp(), "Transparent"));
    EXPECT_FALSE(view.srcModePopUp()->isEnabled());
    EXPECT_EQ(view.srcModePopUp()->currentText(), "GL_SRC_ALPHA");
    // The pop-ups are disabled now, but their items can still be set from code. The saved factors
    // must come from the mode, so both GL_ZERO choices are ignored and the "Transparent" pair is
    // written.
    ASSERT_TRUE(test::chooseItem(view.srcModePopUp(), "GL_ZERO"));
    ASSERT_TRUE(test::chooseItem(view.dstModePopUp(), "GL_ZERO"));
    saved = view.getViewProperties();
    EXPECT_EQ(saved.stringValue("SrcMode"), "GL_SRC_ALPHA");
    EXPECT_EQ(saved.stringValue("DstMode"), "GL_ONE_MINUS_SRC_ALPHA");
    run = runSettingsOf(saved);
    EXPECT_EQ(run.SrcMode, 0x302u);
    EXPECT_EQ(run.DstMode, 0x303u);
}

TEST_F(DrawerViewsTest, RenderOrientationAndAlphaFollowTheirFields)
{
    // The dial position is 90 minus the angle. 270 is first wrapped to 270 - 360 = -90, which
    // gives 90 + 90 = 180; 45 gives 45, and -30 gives 120.
    const struct {
        const char* typed;
        const char* shown;
        int dial;
    } orientations[] = {{"270", "-90", 180}, {"45", "45", 45}, {"-30", "-30", 120}};
    RenderView view;
    for (const auto& o : orientations) {
        SCOPED_TRACE(o.typed);
        view.setViewWithProperties(Dictionary{{"RenderMode", "Replace"}, {"TextureOrientation", o.typed}});
        EXPECT_EQ(view.orientationTextFieldControl()->text(), o.shown);
        EXPECT_EQ(view.orientationSliderControl()->value(), o.dial);
        EXPECT_TRUE(view.orientationSliderControl()->isEnabled());
    }
    // Turning the dial writes the angle of its position.
    view.orientationSliderControl()->setValue(0);
    EXPECT_EQ(view.orientationTextFieldControl()->text(), "90");

    // Bracketed names and expressions have no fixed number for a slider or dial to show, so these
    // are disabled and the text is saved exactly as stored. Loading a plain number afterwards
    // enables the slider again.
    view.setViewWithProperties(Dictionary{{"RenderMode", "Add"}, {"Alpha", "[a]"}, {"TextureOrientation", "[TIME]*90"}});
    EXPECT_FALSE(view.alphaSliderControl()->isEnabled());
    EXPECT_FALSE(view.orientationSliderControl()->isEnabled());
    const Dictionary saved = view.getViewProperties();
    EXPECT_EQ(saved.stringValue("Alpha"), "[a]");
    EXPECT_EQ(saved.stringValue("TextureOrientation"), "[TIME]*90");
    view.setViewWithProperties(Dictionary{{"RenderMode", "Add"}, {"Alpha", "40"}});
    EXPECT_TRUE(view.alphaSliderControl()->isEnabled());
    EXPECT_EQ(view.alphaSliderControl()->value(), 40);
}

TEST_F(DrawerViewsTest, RenderWithoutModeOrTextureModeShowsAndSavesNeither)
{
    RenderView view;
    // "Dissolve" is not a mode the pop-up offers, so its index falls to -1. The mode, factors,
    // alpha and texture mode are then left out on saving, while TextureScaling is written as "1.0"
    // although it was not given.
    view.setViewWithProperties(Dictionary{{"RenderMode", "Dissolve"}, {"UseGPU", "YES"}});
    EXPECT_EQ(view.renderModePopUp()->currentIndex(), -1);
    EXPECT_TRUE(view.getTextureMode().isNull());
    EXPECT_FALSE(view.textureModePopUp()->isEnabled());
    const Dictionary saved = view.getViewProperties();
    for (const char* key : {"RenderMode", "SrcMode", "DstMode", "Alpha", "TextureMode"})
        EXPECT_FALSE(saved.contains(key)) << key;
    EXPECT_EQ(saved.value("UseGPU"), Value(true));
    EXPECT_EQ(saved.stringValue("TextureScaling"), "1.0");

    view.enabledTextureMode(true);
    ASSERT_TRUE(test::chooseItem(view.textureModePopUp(), "GL_DECAL"));
    EXPECT_EQ(view.getTextureMode(), "GL_DECAL");
    view.showTextureMode(true, false, false, true);
    EXPECT_FALSE(view.renderModePopUp()->isEnabled());
    EXPECT_FALSE(view.alphaSliderControl()->isEnabled());
    EXPECT_TRUE(view.scalingTextFieldControl()->isEnabled());
}

TEST_F(DrawerViewsTest, RenderViewRenders)
{
    RenderView view;
    view.setViewWithProperties(Dictionary{{"RenderMode", "Custom"}, {"SrcMode", "GL_ONE"}, {"DstMode", "GL_ONE"},
                                          {"Alpha", "100.0"}, {"TextureMode", "GL_REPLACE"},
                                          {"TextureOrientation", "30"}, {"TextureScaling", "1.0"}});
    renderAtDefaultAndSmallSizes(view, "RenderView");
    // Checked after the helper's last resize, so the field must keep 40 pixels even at the view's
    // minimum size.
    EXPECT_GE(view.alphaTextFieldControl()->width(), 40);

    // The user types an orientation past 180 degrees.
    QLineEdit* orientation = view.orientationTextFieldControl();
    orientation->setFocus();
    // Selecting the old text makes the typed digits replace it, and Return ends the edit. The
    // field and the saved value then hold the wrapped angle -90, not the typed 270, and the dial
    // stands at 90 + 90 = 180.
    orientation->selectAll();
    QTest::keyClicks(orientation, "270");
    QTest::keyClick(orientation, Qt::Key_Return);
    EXPECT_EQ(orientation->text(), "-90");
    EXPECT_EQ(view.orientationSliderControl()->value(), 180);
    EXPECT_EQ(view.getViewProperties().stringValue("TextureOrientation"), "-90");
}

// ---- Reaction time

TEST_F(DrawerViewsTest, ReactionTimeDefaultsAndLocking)
{
    ReactionTimeView view;
    // An empty dictionary loads the defaults, so what is saved afterwards equals
    // getViewDefaultProperties(). With collecting off, the delay controls are filled in but
    // disabled.
    view.setViewWithProperties(Dictionary{});
    EXPECT_FALSE(view.collectRTBox()->isChecked());
    EXPECT_TRUE(view.typedelayRTRow(0)->isChecked());
    EXPECT_EQ(view.meandelayRTField()->text(), "0.500");
    EXPECT_EQ(view.rangedelayRTField()->text(), "0.250");
    EXPECT_FALSE(view.meandelayRTField()->isEnabled());
    EXPECT_FALSE(view.rangedelayRTStepperControl()->isEnabled());
    EXPECT_FALSE(view.typedelayRTRow(1)->isEnabled());
    EXPECT_EQ(view.getViewProperties(), ReactionTimeView::getViewDefaultProperties());

    view.setViewWithProperties(Dictionary{{"CollectRT", "Yes"}, {"RTdelayType", "Gaussian"}});
    EXPECT_TRUE(view.meandelayRTField()->isEnabled());
    EXPECT_EQ(view.getViewProperties().stringValue("RTdelayType"), "Gaussian");

    // Locked: disabled, still ticked.
    view.setEnabled(true, true);
    EXPECT_TRUE(view.collectRTBox()->isChecked());
    EXPECT_FALSE(view.collectRTBox()->isEnabled());
    EXPECT_FALSE(view.meandelayRTField()->isEnabled());
    // Unlocking finds the box still ticked, so the delay fields come back without a new load.
    view.setEnabled(true, false);
    EXPECT_TRUE(view.meandelayRTField()->isEnabled());
    // Off: unticked and disabled.
    view.setEnabled(false, false);
    // Switching off loses the tick, unlike locking, and so it changes what is saved: "CollectRT"
    // becomes "No".
    EXPECT_FALSE(view.collectRTBox()->isChecked());
    EXPECT_FALSE(view.collectRTBox()->isEnabled());
    EXPECT_FALSE(view.rangedelayRTField()->isEnabled());
    EXPECT_EQ(view.getViewProperties().stringValue("CollectRT"), "No");
}

TEST_F(DrawerViewsTest, ReactionTimeTypedDelayComesBackClampedToTheStepper)
{
    ReactionTimeView view;
    view.setViewWithProperties(Dictionary{{"CollectRT", "Yes"}});
    view.show();
    view.meandelayRTField()->setFocus();
    view.meandelayRTField()->selectAll();
    QTest::keyClicks(view.meandelayRTField(), "25");
    QTest::keyClick(view.meandelayRTField(), Qt::Key_Return);
    // 25 is above the stepper's range, so it is cut to the maximum and the field is rewritten with
    // three decimals. The limit is read from the stepper rather than written into the test.
    EXPECT_EQ(view.meandelayRTStepperControl()->value(), view.meandelayRTStepperControl()->maximum());
    EXPECT_EQ(view.meandelayRTField()->text(), QString::asprintf("%.3f", view.meandelayRTStepperControl()->maximum()));
    // setText() does not end an edit, so the sync is called directly. A value in range moves the
    // stepper and leaves the text as it was set, "0.3"; a step of the stepper then rewrites the
    // field with three decimals: 0.3 + 0.05 gives "0.350".
    view.rangedelayRTField()->setText("0.3");
    view.syncTextStepper(view.rangedelayRTField());
    EXPECT_EQ(view.rangedelayRTField()->text(), "0.3");
    EXPECT_DOUBLE_EQ(view.rangedelayRTStepperControl()->value(), 0.3);
    view.rangedelayRTStepperControl()->stepUp();
    EXPECT_EQ(view.rangedelayRTField()->text(), "0.350");
    EXPECT_EQ(view.getViewProperties().stringValue("RTdelayRange"), "0.350");
    renderAtDefaultAndSmallSizes(view, "ReactionTimeView");
}

TEST_F(DrawerViewsTest, ReactionTimeMixedStatesAreLoggedAndLeftOut)
{
    ReactionTimeView view;
    view.collectRTBox()->setTristate(true);
    view.collectRTBox()->setCheckState(Qt::PartiallyChecked);
    // An exclusive group does not let its ticked button be unticked, so exclusiveness is lifted
    // first. With no row ticked the selection is -1, the number in the log message; the 1 in the
    // other message is the value of Qt::PartiallyChecked.
    view.typedelayRTRow(0)->group()->setExclusive(false);
    view.typedelayRTRow(0)->setChecked(false);
    const Dictionary saved = view.getViewProperties();
    // A state that is neither on nor off is logged and its key left out, so a reader of the
    // dictionary must cope with a missing key.
    EXPECT_FALSE(saved.contains("CollectRT"));
    EXPECT_FALSE(saved.contains("RTdelayType"));
    EXPECT_TRUE(log.contains("Error in Selected CollectRT in [ReactionTimeView getViewProperties]: 1 does not exist!"));
    EXPECT_TRUE(log.contains("Error in Selected RTdelayType in [ReactionTimeView getViewProperties]: -1 does not exist!"));
}

}  // namespace
}  // namespace tp
