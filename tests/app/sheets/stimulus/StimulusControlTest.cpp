// The stimulus-control palette's logic over its real onset, offset and render views: which groups an
// event's dictionary switches on, the defaults a group receives, the order of the tabs, the
// read-back into the event, the trigger devices and their controllers, the palette's size and the
// preview background.
#include "app/sheets/stimulus/StimulusControl.h"
#include "app/sheets/stimulus/StimulusControlViewSet_p.h"
#include "editors/visual/RenderView.h"
#include "fakes/PlainDeviceController.h"
#include "model/files/Log.h"
#include "model/tree/ParentExperimentNode.h"
#include "model/values/ValueStrings.h"
#include "support/app/ExperimentTrees.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

using namespace tp;
using namespace tp::test;

namespace {

// Gives the palette a view of a size the test picks, so that the frame worked out from it can be
// checked. The widget is a member, so the pointer from widget() lives as long as the fake.
class FakePropertiesView : public DevicePropertiesView {
public:
    explicit FakePropertiesView(QSize size) : size(size) {}
    QSize defaultSize() const override { return size; }
    QWidget* widget() override { return &view; }

private:
    QSize size;
    QWidget view;
};

// A trigger device's controller that records what the palette hands it and answers it back.
class RecordingController : public PlainDeviceController {
public:
    explicit RecordingController(QSize viewSize = {320, 180}) : view(viewSize) {}
    Dictionary getEventProperties() override { return current; }
    void setEventProperties(const Dictionary& settings) override
    {
        // Copied deeply, so that later changes to the caller's Dictionary do not alter what was
        // recorded.
        current = settings.deepMutableCopy();
        received.append(current);
    }
    // A null view plays the device that has nothing to show in the trigger tab; withView chooses.
    DevicePropertiesView* getPropertiesView() override { return withView ? &view : nullptr; }

    FakePropertiesView view;
    bool withView = true;
    Dictionary current;
    QList<Dictionary> received;
};

class StimulusControlTest : public ::testing::Test {
protected:
    // Builds a tree of one experiment with four events, and beside it an event outside any
    // experiment. The services read the fixture's members when called, not when built, so a test
    // may list devices or change edited after the control exists.
    StimulusControlTest()
    {
        tree = SimpleTreeNode::treeFromDictionary(
            setOf({experimentEntry("Study", "00001",
                                   {leafEntry("Beep", "Multimedia"), leafEntry("Mix", "Composed Stimuli"),
                                    leafEntry("Dots", "Multi-Elements"), leafEntry("Bars", "Visual Stimulus")}),
                   leafEntry("Loose", "Visual Stimulus")}));
        properties(event("Beep")).setValue("MultimediaName", "Sound");
        properties(event("Dots")).setValue("MEName", "RDK");
        properties(event("Bars")).setValue("VisualName", "Advanced");
        edited = event("Bars");

        StimulusControl::Services services;
        services.ioDevices = [this] { return devices; };
        services.controllerFor = [this](const QString& name) -> IODeviceController* {
            const auto found = controllers.find(name);
            return found == controllers.end() ? nullptr : found->second;
        };
        services.editedNode = [this] { return edited; };
        services.experimentNode = [this] { return findParentExperimentNode(edited); };
        services.logWarning = [this](const QString& line) { warnings << line; };
        services.glslEnabled = [] { return true; };
        services.preferenceUseGPU = [] { return false; };
        services.defaultBackgroundColor = [] { return QStringLiteral("0.2;0.2;0.2;1.0"); };
        control = std::make_unique<StimulusControl>(std::move(services), views);
    }

    TreeNode::Ptr experiment() const { return tree->childAtIndex(0); }
    // Looks only inside the experiment and otherwise returns the second top-level node. That is
    // how "Loose" is found, and a misspelt name would end up there too.
    TreeNode::Ptr event(const QString& name) const
    {
        for (const TreeNode::Ptr& node : experiment()->children())
            if (simpleNodeData(node)->name() == name)
                return node;
        return tree->childAtIndex(1);
    }
    static Dictionary properties(const TreeNode::Ptr& node) { return simpleNodeData(node)->properties(); }
    // Devices keep the order in which they are listed, which gives the index for
    // selectTriggerDevice(). The controller is held as a plain pointer and stays the test's own;
    // null lists the device without one.
    void listDevice(const QString& name, bool enabled, IODeviceController* controller)
    {
        devices.append(Dictionary{{"Name", name}, {"IsEnabled", enabled}});
        if (controller)
            controllers[name] = controller;
    }
    // Returns the event as the palette leaves it. The argument shares its contents with the
    // caller's Dictionary, so a test that needs its stored one again passes a deep copy.
    Dictionary readBack(Dictionary event = {})
    {
        control->getStimuliControlProperties(event);
        return event;
    }
    // Lists the titles in the order of the table, not the order in which the boxes were clicked.
    QStringList checkedBoxes() const
    {
        QStringList boxes;
        for (const char* title : kControlGroupTitles)
            if (control->form().isChecked(QLatin1String(title)))
                boxes << QLatin1String(title);
        return boxes;
    }
    QString popUpTitle() const { return control->form().titleOfSelectedItem(stimuluscontrol::triggerPopUp); }

    TemporaryHome home;
    LogCapture log;
    std::shared_ptr<SimpleTreeNode> tree;
    TreeNode::Ptr edited;
    Array devices;
    std::map<QString, IODeviceController*> controllers;
    QStringList warnings;
    StimulusControlViewSet views;
    std::unique_ptr<StimulusControl> control;
};

// An event with every key of the palette's table set, plus VisualName, which the palette does not
// manage. Reading back over it shows which keys are removed.
Dictionary everyControlKey()
{
    Dictionary event{{"TriggerProperties", Dictionary{{"Code", "VISU"}}}, {"VisualName", "Advanced"}};
    for (const FormRow& row : controlKeyRows())
        event.setValue(QLatin1String(row.key), QStringLiteral("x"));
    return event;
}

}  // namespace

// Loading decides the boxes from the event's keys: Termination gives Offset, either KeepAsFixation
// or ClearScreen gives Onset, and RenderMode gives Rendering. The Onset tab comes first even where
// the offset key is named first. TextureMode alone switches nothing on.
TEST_F(StimulusControlTest, AnEventsKeysSwitchOnItsGroupsAndLayTheirTabsOutOnsetFirst)
{
    struct Case {
        const char* what;
        Dictionary event;
        QStringList boxes;
        QStringList tabs;
    };
    const Case cases[] = {
        {"no keys", {}, {}, {}},
        {"offset", {{"Termination", "Subject Input"}}, {"Offset"}, {"Offset"}},
        {"onset by any flag", {{"KeepAsFixation", "YES"}}, {"Onset"}, {"Onset"}},
        {"offset and onset", {{"Termination", "Duration"}, {"ClearScreen", "NO"}}, {"Onset", "Offset"}, {"Onset", "Offset"}},
        {"rendering", {{"RenderMode", "Add"}}, {"Rendering"}, {"Rendering"}},
        {"texture mode alone", {{"TextureMode", "GL_MODULATE"}}, {}, {}},
    };
    // One control serves every case, so each loading must also clear the boxes and tabs of the
    // case before.
    for (const Case& c : cases) {
        control->setStimuliControl(c.event);
        EXPECT_EQ(checkedBoxes(), c.boxes) << c.what;
        EXPECT_EQ(control->tabIdentifiers(), c.tabs) << c.what;
    }

    control->setStimuliControl(Dictionary());
    EXPECT_EQ(popUpTitle(), "none");
    EXPECT_FALSE(control->form().isEnabled(stimuluscontrol::triggerPopUp));
    // With all groups off, reading back strips the event down to what the palette does not manage,
    // here VisualName; TriggerProperties goes as well.
    const Dictionary confirmed = readBack(everyControlKey());
    EXPECT_EQ(confirmed.keys(), QStringList{"VisualName"}) << "every key of the table goes";

    control->setStimuliControl(std::nullopt);
    EXPECT_TRUE(checkedBoxes().isEmpty()) << "the wizard loads the palette empty";
}

// Clicked boxes append their tabs, so Offset stands before Onset here, unlike after loading, and
// the latest one is selected. Each group starts with its defaults; switching Offset off removes
// its tab and its keys.
TEST_F(StimulusControlTest, BoxesSwitchedOnAddTheirTabsInClickOrderWithTheirDefaults)
{
    control->setStimuliControl(Dictionary());
    control->setBoxChecked(ControlGroup::Offset, true);
    control->setBoxChecked(ControlGroup::Onset, true);
    EXPECT_EQ(control->tabIdentifiers(), (QStringList{"Offset", "Onset"}));
    EXPECT_EQ(control->selectedTab(), "Onset");

    const Dictionary confirmed = readBack();
    EXPECT_EQ(confirmed.stringValue("Termination"), "Duration");
    EXPECT_EQ(confirmed.stringValue("TerminationDevice"), "Keyboard");
    EXPECT_EQ(confirmed.stringValue("ClearScreen"), "NO");
    EXPECT_EQ(confirmed.stringValue("KeepAsFixation"), "NO");

    control->setBoxChecked(ControlGroup::Offset, false);
    EXPECT_EQ(control->tabIdentifiers(), QStringList{"Onset"});
    EXPECT_FALSE(readBack().contains("Termination"));
}

// The default clearing colour comes from the experiment of the edited event. "Loose" has no
// experiment above it, so its onset gets the middle grey of 0.5.
TEST_F(StimulusControlTest, TheOnsetClearsToTheExperimentsBackgroundOrMidGreyOutsideAnyExperiment)
{
    properties(experiment()).setValue("DisplayBackgroundColor", "0.0;0.0;0.0;1.0");
    struct Case {
        const char* what;
        QString event;
        RGBAColor colour;
    };
    const Case cases[] = {{"black experiment", "Bars", {0, 0, 0, 1}}, {"no experiment", "Loose", {0.5, 0.5, 0.5, 1}}};
    for (const Case& c : cases) {
        edited = event(c.event);
        control->setStimuliControl(Dictionary());
        control->setBoxChecked(ControlGroup::Onset, true);
        const RGBAColor shown = getRGBAfromString(readBack().stringValue("ClearColor"));
        EXPECT_NEAR(shown.red, c.colour.red, 1e-6) << c.what;
        EXPECT_NEAR(shown.green, c.colour.green, 1e-6) << c.what;
        EXPECT_NEAR(shown.alpha, c.colour.alpha, 1e-6) << c.what;
    }
}

// The multi-element event starts with its colours added to what is drawn (GL_ONE, GL_ONE), the
// visual stimulus by replacing it (GL_ONE, GL_ZERO: source x 1 + destination x 0). Both start at
// an Alpha of 100.
TEST_F(StimulusControlTest, RenderingDefaultsDependOnWhetherTheEventIsMultiElement)
{
    struct Case {
        const char* event;
        const char* mode;
        const char* source;
        const char* destination;
    };
    const Case cases[] = {{"Dots", "Custom", "GL_ONE", "GL_ONE"}, {"Bars", "Replace", "GL_ONE", "GL_ZERO"}};
    for (const Case& c : cases) {
        edited = event(c.event);
        control->setStimuliControl(properties(edited));
        control->setBoxChecked(ControlGroup::Rendering, true);
        const Dictionary confirmed = readBack();
        EXPECT_EQ(confirmed.stringValue("RenderMode"), c.mode) << c.event;
        EXPECT_EQ(confirmed.stringValue("SrcMode"), c.source) << c.event;
        EXPECT_EQ(confirmed.stringValue("DstMode"), c.destination) << c.event;
        EXPECT_EQ(confirmed.doubleValue("Alpha"), 100.0) << c.event;
    }
}

// The Rendering box stays off without a RenderMode, although the view still takes the texture
// mode. As the group is off, its key is taken out of the event on reading back.
TEST_F(StimulusControlTest, ATextureModeWithoutRenderModeShowsTransparentYetIsRemovedOnConfirming)
{
    control->setStimuliControl(Dictionary{{"TextureMode", "GL_MODULATE"}});
    EXPECT_FALSE(control->form().isChecked("Rendering"));
    EXPECT_EQ(views.renderView()->renderModePopUp()->currentText(), "Transparent");
    EXPECT_EQ(views.renderView()->getTextureMode(), "GL_MODULATE");
    Dictionary event{{"TextureMode", "GL_MODULATE"}};
    control->getStimuliControlProperties(event);
    EXPECT_FALSE(event.contains("TextureMode"));
}

// SrcMode and DstMode are not stored here; they follow from the mode "Add". Alpha is stored as the
// text "50" and read as a number, and the missing TerminationWaitRelease reads as false.
TEST_F(StimulusControlTest, StoredRenderingAndOffsetComeBackUnderTheEventsKeys)
{
    const Dictionary stored{{"RenderMode", "Add"},           {"Alpha", "50"},
                            {"Termination", "Subject Input"}, {"TerminationDevice", "Mouse"},
                            {"TerminationMouse", "Right Button"}};
    control->setStimuliControl(stored);
    const Dictionary confirmed = readBack();
    EXPECT_EQ(confirmed.stringValue("RenderMode"), "Add");
    EXPECT_EQ(confirmed.stringValue("SrcMode"), "GL_ONE");
    EXPECT_EQ(confirmed.stringValue("DstMode"), "GL_ONE");
    EXPECT_EQ(confirmed.doubleValue("Alpha"), 50.0);
    EXPECT_EQ(confirmed.stringValue("Termination"), "Subject Input");
    EXPECT_EQ(confirmed.stringValue("TerminationDevice"), "Mouse");
    EXPECT_EQ(confirmed.stringValue("TerminationMouse"), "Right Button");
    EXPECT_FALSE(confirmed.boolValue("TerminationWaitRelease"));
}

// The code follows the kind of the event: the sound gives AUDI, the composed stimulus STIM, and
// the visual and multi-element ones VISU. The label is the event's name.
TEST_F(StimulusControlTest, SwitchingTheTriggerOnHandsTheControllerTheEventsCodeAndName)
{
    RecordingController eeg;
    listDevice("EEG Link", true, &eeg);
    struct Case {
        const char* event;
        const char* code;
    };
    for (const Case& c : {Case{"Beep", "AUDI"}, Case{"Mix", "STIM"}, Case{"Bars", "VISU"}, Case{"Dots", "VISU"}}) {
        edited = event(c.event);
        // Emptied after the earlier event, so the count below covers this one alone: choosing the
        // device and switching the box on hand the settings over once in all.
        eeg.received.clear();
        control->setStimuliControl(properties(edited));
        EXPECT_EQ(popUpTitle(), "none");
        control->selectTriggerDevice(0);
        control->form().setChecked("Trigger", true);
        control->changeStimuliControl("Trigger");
        ASSERT_EQ(eeg.received.size(), 1) << c.event;
        EXPECT_EQ(eeg.received[0], (Dictionary{{"Duration", "[DURATION]"}, {"Code", c.code}, {"Label", c.event}}));
        EXPECT_EQ(control->tabIdentifiers().last(), "Trigger");
        // The fake view's 320 x 180 plus the palette's 46 and 106: 320 + 46 = 366 and 180 + 106 =
        // 286.
        EXPECT_EQ(control->paletteFrame().size(), QSize(366, 286)) << "the device view's size";
    }
    const Dictionary confirmed = readBack();
    EXPECT_EQ(confirmed.stringValue("TriggerDevice"), "EEG Link");
    EXPECT_EQ(confirmed.dictionaryValue("TriggerProperties").stringValue("Code"), "VISU");
}

// A stored trigger is handed over after the defaults, so its Code "B1" wins over "AUDI". Choosing
// another device replaces the tab and starts from the defaults; the first device's settings are
// not carried over.
TEST_F(StimulusControlTest, AStoredTriggerReachesItsControllerAndAnotherDeviceGetsTheDefaults)
{
    RecordingController eeg, box;
    listDevice("EEG Link", true, &eeg);
    listDevice("Pulse Box", true, &box);
    edited = event("Beep");
    const Dictionary stored{{"TriggerDevice", "EEG Link"}, {"TriggerProperties", Dictionary{{"Code", "B1"}}}};
    control->setStimuliControl(stored);
    EXPECT_EQ(checkedBoxes(), QStringList{"Trigger"});
    EXPECT_TRUE(control->form().isEnabled(stimuluscontrol::triggerPopUp));
    ASSERT_EQ(eeg.received.size(), 2) << "the defaults, then the stored settings";
    EXPECT_EQ(eeg.received[1].stringValue("Code"), "B1");
    EXPECT_EQ(readBack().dictionaryValue("TriggerProperties").stringValue("Code"), "B1");
    EXPECT_TRUE(warnings.isEmpty());

    control->selectTriggerDevice(1);
    EXPECT_EQ(control->tabIdentifiers(), QStringList{"Trigger"});
    EXPECT_EQ(control->triggerView(), &box.view);
    ASSERT_EQ(box.received.size(), 1);
    EXPECT_EQ(box.received[0].stringValue("Code"), "AUDI");
    EXPECT_EQ(readBack().stringValue("TriggerDevice"), "Pulse Box");

    control->setBoxChecked(ControlGroup::Trigger, false);
    EXPECT_FALSE(control->form().isEnabled(stimuluscontrol::triggerPopUp));
    const Dictionary off = readBack(stored.deepMutableCopy());
    EXPECT_FALSE(off.contains("TriggerDevice"));
    EXPECT_FALSE(off.contains("TriggerProperties"));
}

// A device that is not enabled is offered as a disabled item and warned about, but an event that
// already uses it keeps it: the controller gets the stored settings and reading back names the
// same device.
TEST_F(StimulusControlTest, ADisabledTriggerDeviceWarnsAndStillLoads)
{
    RecordingController eeg;
    listDevice("EEG Link", false, &eeg);
    control->setStimuliControl(Dictionary{{"TriggerDevice", "EEG Link"}, {"TriggerProperties", Dictionary{{"Code", "B1"}}}});
    EXPECT_FALSE(control->isTriggerItemEnabled(0));
    EXPECT_EQ(warnings, QStringList{"Warning: trigger device 'EEG Link' not enabled in IO Prefs or missing from "
                                    "Experiment settings!"});
    EXPECT_EQ(eeg.current.stringValue("Code"), "B1");
    EXPECT_EQ(readBack().stringValue("TriggerDevice"), "EEG Link");
}

TEST_F(StimulusControlTest, ADeviceMissingFromTheExperimentsDevicesIsOfferedDisabled)
{
    RecordingController eeg, box;
    listDevice("EEG Link", true, &eeg);
    listDevice("Pulse Box", true, &box);
    // The experiment's names carry a number in front, as in "#0: Pulse Box", and still match the
    // plain device names. Both devices are enabled, so only this list can disable EEG Link, whose
    // one entry is of type Keyboard.
    properties(experiment())
        .setValue("Devices", Array{Dictionary{{"Name", "#0: Pulse Box"}, {"Type", "Serial"}},
                                   Dictionary{{"Name", "#1: EEG Link"}, {"Type", "Keyboard"}}});
    control->setStimuliControl(Dictionary());
    EXPECT_FALSE(control->isTriggerItemEnabled(0)) << "listed only as a keyboard";
    EXPECT_TRUE(control->isTriggerItemEnabled(1));
    EXPECT_TRUE(control->isTriggerItemEnabled(2)) << "none";
}

// The pop-up gains a disabled item for the unlisted device, and the box is on. While the trigger
// is left alone, confirming keeps the stored keys; switching it off or choosing a listed device
// ends that.
TEST_F(StimulusControlTest, AnUnlistedTriggerDeviceKeepsItsStoredSettingsUntilTheExperimenterChanges)
{
    RecordingController box;
    listDevice("Pulse Box", true, &box);
    const Dictionary stored{{"TriggerDevice", "EEG Link"},
                            {"TriggerProperties", Dictionary{{"Code", "B1"}, {"Label", "target"}}},
                            {"Termination", "Duration"}};
    control->setStimuliControl(stored);
    EXPECT_EQ(warnings, QStringList{"Warning: trigger device 'EEG Link' not defined !"});
    EXPECT_EQ(popUpTitle(), "EEG Link");
    EXPECT_FALSE(control->isTriggerItemEnabled(control->form().indexOfSelectedItem(stimuluscontrol::triggerPopUp)));
    EXPECT_TRUE(control->form().isChecked("Trigger"));
    EXPECT_TRUE(box.received.isEmpty());

    Dictionary edited = stored.deepMutableCopy();
    edited.setValue("Termination", "Subject Input");
    control->getStimuliControlProperties(edited);
    EXPECT_EQ(edited.stringValue("TriggerDevice"), "EEG Link");
    EXPECT_EQ(edited.dictionaryValue("TriggerProperties"), stored.dictionaryValue("TriggerProperties"));

    control->setBoxChecked(ControlGroup::Trigger, false);
    EXPECT_FALSE(readBack(stored.deepMutableCopy()).contains("TriggerDevice")) << "switched off";

    // Loaded again, as the trigger was switched off just before. The newly chosen device gets the
    // defaults for "Bars", hence VISU instead of B1.
    control->setStimuliControl(stored);
    control->selectTriggerDevice(0);
    const Dictionary other = readBack(stored.deepMutableCopy());
    EXPECT_EQ(other.stringValue("TriggerDevice"), "Pulse Box");
    EXPECT_EQ(other.dictionaryValue("TriggerProperties").stringValue("Code"), "VISU");
}

// Without a view there is nothing to put into a tab, so switching on does not succeed: the device
// is logged and disabled, the pop-up falls back to "none" and no tab appears.
TEST_F(StimulusControlTest, ADeviceWithoutPropertiesViewIsDisabledAndNoneChosen)
{
    RecordingController plain;
    plain.withView = false;
    listDevice("Relay", true, &plain);
    control->setStimuliControl(Dictionary());
    control->selectTriggerDevice(0);
    control->setBoxChecked(ControlGroup::Trigger, true);
    EXPECT_TRUE(log.contains("changeStimuliControl Warning: no properties view available for device 'Relay'"));
    EXPECT_FALSE(control->isTriggerItemEnabled(0));
    EXPECT_EQ(popUpTitle(), "none");
    EXPECT_TRUE(control->tabIdentifiers().isEmpty());
}

// The content is the view plus fixed margins: 300 + 46 by 200 + 106. Changing the view resizes the
// frame, while its top left corner stays where it was.
TEST_F(StimulusControlTest, ThePaletteFitsItsViewAndKeepsItsTopEdge)
{
    EXPECT_EQ(StimulusControl::paletteContentSize({300, 200}), QSize(346, 306));
    control->setPaletteFrame(QRect(40, 70, 10, 10));
    control->setControlView({300, 200}, "Custom");
    EXPECT_EQ(control->paletteFrame(), QRect(40, 70, 346, 306));

    control->setStimuliControl(Dictionary{{"Termination", "Duration"}, {"RenderMode", "Replace"}});
    const QRect before = control->paletteFrame();
    control->didSelectControlTabViewItem("Offset");
    EXPECT_EQ(control->selectedTab(), "Offset");
    EXPECT_EQ(control->paletteFrame().topLeft(), before.topLeft());
    EXPECT_EQ(control->paletteFrame().size(),
              StimulusControl::paletteContentSize(views.viewDefaultSize(ControlGroup::Offset)));

    struct Case {
        int height, leading, trailing;
    };
    // The three cases fit the height less the leading part less 245, but not below 0: 600 - 100 -
    // 245 = 255, while 600 - 400 - 245 would be negative and gives 0.
    for (const Case& c : {Case{600, 400, 0}, Case{600, 100, 255}, Case{245, 0, 0}})
        EXPECT_EQ(StimulusControl::calculateDrawerOffsets(c.height, c.leading), c.trailing) << c.leading;
}

// Each case stores a red clearing colour, so the result shows which source won: red when the
// screen is cleared, else the experiment's blue, else the preference's grey of 0.2 for an event
// outside any experiment.
TEST_F(StimulusControlTest, PreviewsUseTheClearingColourTheExperimentsOrThePreference)
{
    properties(experiment()).setValue("DisplayBackgroundColor", "0.0;0.0;1.0;1.0");
    struct Case {
        const char* what;
        const char* event;
        const char* clearScreen;
        RGBAColor colour;
    };
    const Case cases[] = {{"clearing", "Bars", "YES", {1, 0, 0, 1}},
                          {"not clearing", "Bars", "NO", {0, 0, 1, 1}},
                          {"no experiment", "Loose", "NO", {0.2, 0.2, 0.2, 1}}};
    for (const Case& c : cases) {
        edited = event(c.event);
        control->setStimuliControl(Dictionary{{"ClearScreen", c.clearScreen}, {"ClearColor", "1.0;0.0;0.0;1.0"}});
        const RGBAColor shown = getRGBAfromString(control->getCurrentBackgroundColor());
        EXPECT_NEAR(shown.red, c.colour.red, 1e-6) << c.what;
        EXPECT_NEAR(shown.blue, c.colour.blue, 1e-6) << c.what;
    }
}

// The image list and the Advanced visual tab offer the texture mode; the sound list, the Basic and
// Ishihara tabs and the other sender do not.
TEST_F(StimulusControlTest, TheDisclosureButtonsOfferTheTextureModeByList)
{
    struct Case {
        StimulusControl::Disclosure sender;
        const char* visualTab;
        bool offered;
    };
    using D = StimulusControl::Disclosure;
    const Case cases[] = {{D::SoundList, "", false},   {D::ImageList, "", true},  {D::Visual, "Basic", false},
                          {D::Visual, "Ishihara", false}, {D::Visual, "Advanced", true}, {D::Other, "", false}};
    for (const Case& c : cases)
        EXPECT_EQ(StimulusControl::offersTextureMode(c.sender, c.visualTab), c.offered) << c.visualTab;

    control->toggleStimControlDrawer(D::SoundList);
    EXPECT_TRUE(control->isPaletteVisible());
    EXPECT_TRUE(views.renderView()->textureModePopUp()->isHidden());
    // The second toggle closes the palette although it comes from another list, yet it still
    // brings the texture pop-up in line with that list.
    control->toggleStimControlDrawer(D::ImageList);
    EXPECT_FALSE(control->isPaletteVisible());
    EXPECT_FALSE(views.renderView()->textureModePopUp()->isHidden());
}

// The switch is visible because the fixture reports GLSL as enabled. Once UseGPU is set on the
// experiment, the next lockChanged() disables the switch, even with false as its argument.
TEST_F(StimulusControlTest, TheGPUSwitchShowsWithTheGLSLDefaultAndFollowsTheLock)
{
    control->setStimuliControl(Dictionary{{"RenderMode", "Replace"}});
    EXPECT_TRUE(control->form().isVisible(stimuluscontrol::renderingUseGPU));
    EXPECT_TRUE(control->form().isEnabled(stimuluscontrol::renderingUseGPU));
    properties(experiment()).setValue("UseGPU", true);
    control->lockChanged(false);
    EXPECT_FALSE(control->form().isEnabled(stimuluscontrol::renderingUseGPU)) << "the experiment computes on it";
}

// There are two ways here to get no trigger tab: a controller without a view and a device without
// a controller. Unlike a device chosen by hand, a stored one keeps its place in the pop-up, and
// confirming returns the event unchanged.
TEST_F(StimulusControlTest, AStoredDeviceThatGivesNoTriggerTabKeepsItsSettings)
{
    RecordingController plain;
    plain.withView = false;
    listDevice("Relay", true, &plain);
    listDevice("Pulse Box", true, nullptr);
    for (const char* device : {"Relay", "Pulse Box"}) {
        const Dictionary stored{{"TriggerDevice", device}, {"TriggerProperties", Dictionary{{"Code", "R1"}}}};
        control->setStimuliControl(stored);
        EXPECT_TRUE(control->tabIdentifiers().isEmpty()) << device;
        EXPECT_EQ(popUpTitle(), device);
        Dictionary confirmed = stored.deepMutableCopy();
        control->getStimuliControlProperties(confirmed);
        EXPECT_EQ(confirmed, stored) << device;

        // Switching the box off counts as a change of the trigger, so the stored device is removed
        // even though it never had a tab.
        control->setBoxChecked(ControlGroup::Trigger, false);
        EXPECT_FALSE(readBack(stored.deepMutableCopy()).contains("TriggerDevice")) << device;
    }
}
