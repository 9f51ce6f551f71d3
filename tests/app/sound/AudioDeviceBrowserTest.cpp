/*
 * Checks the audio device browser, the sound preferences built over an audio system, and the Sound
 * page that shows them, with no real hardware. A fake system hands out short-lived device objects
 * that share their state with the test, so a choice made through a menu or slider can be read
 * straight from that state, and a refusal or a vanished channel can be staged by changing it. The
 * first tests drive the browser alone, and the later ones go through the preferences and the
 * page's widgets. In these, the page is built first, the preferences are applied next, and the
 * page is shown last, because each step asks more of the sound system than the one before.
 */
#include "app/sound/AudioDeviceBrowser_p.h"
#include "app/sound/SoundPage_p.h"
#include "app/sound/SoundPreferences_p.h"
#include "support/Pictures.h"
#include "support/TestEnvironment.h"
#include "support/UserEdits.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QStandardItemModel>
#include <QTest>

#include <map>

using namespace tp;

namespace {

// Devices in memory: each has a name, output channels with volumes, optional data sources and one
// stream whose offered descriptions the test sets.
struct FakeDeviceState {
    // The defaults describe an output-only device with two channels, so a test that needs an input
    // must raise inputs itself.
    QString uid;
    QString name;
    int outputs = 2;
    int inputs = 0;
    QStringList sources;
    QString source;
    // A sample rate of 0 stands for any rate: the browser expands it into the rates that
    // supportsNominalSampleRate accepts.
    std::vector<AudioStreamDescription> offered{{0.0, 2, 32, true}};
    AudioStreamDescription current{44100.0, 2, 32, true};
    std::vector<double> nominalRates{44100.0, 48000.0, 96000.0};
    // Keyed by channel number, where 0 is the master and 1 and 2 are the first two channels. A
    // missing key means that the channel has no volume at all, so by default there is no master.
    std::map<int, float> volumes{{1, 0.5f}, {2, 0.5f}};
    // When set, setStreamDescription fails and leaves current untouched, as a device that rejects
    // a format would.
    bool refuseFormats = false;
    // Each rate asked of the device (a real one is opened for each).
    mutable int rateQuestions = 0;
};

// Holds nothing of its own but the shared state, and ignores the stream index, so every stream and
// both directions answer alike except for the channel counts.
class FakeAudioDevice : public AudioDevice {
public:
    explicit FakeAudioDevice(std::shared_ptr<FakeDeviceState> state) : state(std::move(state)) {}
    QString uid() const override { return state->uid; }
    QString name() const override { return state->name; }
    int channelCount(AudioDirection d) const override { return d == AudioDirection::Output ? state->outputs : state->inputs; }
    QStringList dataSources(AudioDirection) const override { return state->sources; }
    QString currentDataSource(AudioDirection) const override { return state->source; }
    bool canSetDataSource(AudioDirection) const override { return true; }
    bool setDataSource(AudioDirection, const QString& s) override
    {
        state->source = s;
        return true;
    }
    std::vector<AudioStreamDescription> streamDescriptions(AudioDirection, int) const override { return state->offered; }
    AudioStreamDescription currentStreamDescription(AudioDirection, int) const override { return state->current; }
    bool setStreamDescription(AudioDirection, int, const AudioStreamDescription& d) override
    {
        if (state->refuseFormats)
            return false;
        state->current = d;
        return true;
    }
    bool supportsNominalSampleRate(double rate) const override
    {
        // The count is mutable because the question is const; it lets tests prove when the formats
        // were asked for and when they were not.
        ++state->rateQuestions;
        return std::find(state->nominalRates.begin(), state->nominalRates.end(), rate) != state->nominalRates.end();
    }
    AudioVolumeInfo volumeInfo(int channel, AudioDirection) const override
    {
        const auto found = state->volumes.find(channel);
        // An unknown channel gives a default-made info, which the browser shows as a disabled
        // slider at 0.
        if (found == state->volumes.end())
            return {};
        return {true, true, found->second};
    }
    bool setVolume(int channel, AudioDirection, float volume) override
    {
        // Without this check the map's operator[] would create the missing channel, and a channel
        // the test erased would come back.
        if (!state->volumes.count(channel))
            return false;
        state->volumes[channel] = volume;
        return true;
    }
    // A simple straight line, not a real loudness curve, so that labels are easy to predict: 1.0
    // gives 0 dB, 0.5 gives -30 dB and 0 gives -60 dB.
    float volumeInDecibels(float volume, int, AudioDirection) const override { return (volume - 1.0f) * 60.0f; }
    // The copy shares the state rather than duplicating it, so a change made through either object
    // is seen by both and by the test.
    std::unique_ptr<AudioDevice> copy() const override { return std::make_unique<FakeAudioDevice>(state); }

    // Shared with the system's list and with the test, so it outlives any one device object.
    std::shared_ptr<FakeDeviceState> state;
};

class FakeAudioSystem : public AudioSystem {
public:
    // Returns the live state, so the test can go on shaping the device after it is added. The
    // order of the calls matters: it is the order of the device list, and it decides the default
    // device.
    std::shared_ptr<FakeDeviceState> add(const QString& uid, const QString& name)
    {
        auto state = std::make_shared<FakeDeviceState>();
        state->uid = uid;
        state->name = name;
        states.push_back(state);
        return state;
    }
    std::vector<std::unique_ptr<AudioDevice>> devices() const override
    {
        ++queries;
        std::vector<std::unique_ptr<AudioDevice>> list;
        for (const auto& state : states)
            list.push_back(std::make_unique<FakeAudioDevice>(state));
        return list;
    }
    std::unique_ptr<AudioDevice> defaultDevice(AudioDirection d) const override
    {
        ++queries;
        // The first device added that has channels in the wanted direction is the default. If none
        // has, the result is null, which is how tests stage a computer without an input or output.
        for (const auto& state : states)
            if ((d == AudioDirection::Output ? state->outputs : state->inputs) > 0)
                return std::make_unique<FakeAudioDevice>(state);
        return nullptr;
    }
    QString unavailableReason() const override
    {
        ++queries;
        return libraryFailure;
    }
    std::vector<std::shared_ptr<FakeDeviceState>> states;
    QString libraryFailure;
    // Each question asked of the system (a real one starts its library at the first).
    mutable int queries = 0;
};

}  // namespace

TEST(AudioDeviceBrowserTest, DevicesOfOneNameInARowAreNumbered)
{
    FakeAudioSystem system;
    // The uid takes the list's size before the device is added, so the five devices become uid-0
    // to uid-4 and stay distinct although four share a name.
    for (const char* name : {"A", "A", "A", "B", "A"})
        system.add(QStringLiteral("uid-%1").arg(system.states.size()), name);
    system.add("uid-in", "Microphone")->outputs = 0;
    AudioDeviceBrowser browser(system, 2);
    browser.setDirection(AudioDirection::Output);
    // Numbering counts only neighbours of the same name: B ends the run, so the last A starts
    // afresh without a number. The microphone has no output channels and is left out.
    EXPECT_EQ(browser.deviceNameMenu().items, (QStringList{"A", "A #2", "A #3", "B", "A"}));
    EXPECT_EQ(browser.deviceNameMenu().selected, 0);
    EXPECT_EQ(browser.deviceNameToolTip(), "Device UID = uid-0");

    browser.doDeviceMenu(3);
    EXPECT_EQ(browser.selectedDevice()->uid(), "uid-3");
    // A device that is not listed leaves the selection; one without output channels stands for
    // the system's default.
    auto elsewhere = std::make_shared<FakeDeviceState>();
    elsewhere->uid = "uid-elsewhere";
    elsewhere->name = "Elsewhere";
    const FakeAudioDevice unlisted(elsewhere);
    browser.selectDevice(&unlisted);
    EXPECT_EQ(browser.selectedDevice()->uid(), "uid-3");
    browser.selectDeviceByUID("uid-in");
    EXPECT_EQ(browser.selectedDevice()->uid(), "uid-0");
}

TEST(AudioDeviceBrowserTest, ADeviceWithoutDataSourcesShowsOneDisabledItem)
{
    FakeAudioSystem system;
    auto device = system.add("in", "Line");
    // The two default outputs remain, so this one device serves both directions and the
    // placeholder item's text can be compared between them.
    device->inputs = 2;
    AudioDeviceBrowser output(system, 2);
    output.setDirection(AudioDirection::Output);
    EXPECT_EQ(output.deviceSourceMenu().items, QStringList{"Audio Output"});
    EXPECT_FALSE(output.deviceSourceMenu().enabled);
    AudioDeviceBrowser input(system, 2);
    input.setDirection(AudioDirection::Input);
    EXPECT_EQ(input.deviceSourceMenu().items, QStringList{"Audio Input"});

    device->sources = {"Microphone", "Line In"};
    device->source = "Line In";
    FakeAudioSystem second;
    // The same device state is put in a second system, so the new browser meets the data sources
    // from its first listing.
    second.states = {device};
    AudioDeviceBrowser withSources(second, 2);
    withSources.setDirection(AudioDirection::Input);
    EXPECT_TRUE(withSources.deviceSourceMenu().enabled);
    EXPECT_EQ(withSources.deviceSourceMenu().selected, 1);
    withSources.doDeviceSourceMenu(0);
    EXPECT_EQ(device->source, "Microphone");
    EXPECT_EQ(withSources.deviceSourceMenu().selected, 0);
}

TEST(AudioDeviceBrowserTest, AFormatOfAnyRateExpandsIntoTheSupportedDefaultRatesOnce)
{
    FakeAudioSystem system;
    auto device = system.add("out", "Speakers");
    // The any-rate format comes twice and 48000 is also offered by itself, so plain expansion
    // would repeat entries. Only 44100, 48000 and 96000 are supported, and each must appear once.
    device->offered = {{0.0, 2, 32, true}, {48000.0, 2, 32, true}, {0.0, 2, 32, true}};
    AudioDeviceBrowser browser(system, 2);
    browser.setDirection(AudioDirection::Output);
    browser.probeFormats();
    const AudioDeviceBrowser::Menu& menu = browser.formatMenu(0);
    EXPECT_EQ(menu.items, (QStringList{AudioStreamDescription{44100.0, 2, 32, true}.text(),
                                       AudioStreamDescription{48000.0, 2, 32, true}.text(),
                                       AudioStreamDescription{96000.0, 2, 32, true}.text()}));
    EXPECT_EQ(menu.selected, 0);

    browser.doLogicalFormatMenu(2);
    EXPECT_EQ(device->current.sampleRate, 96000.0);
    EXPECT_EQ(browser.formatMenu(0).selected, 2);
    // A refused format is greyed and the menu shows the format in force.
    device->refuseFormats = true;
    // Item 1 is 48000, which the device now refuses, so 96000 stays in force and the selection
    // must return to item 2.
    browser.doLogicalFormatMenu(1);
    EXPECT_FALSE(browser.formatMenu(0).itemEnabled[1]);
    EXPECT_FALSE(browser.formatMenu(0).autoEnablesItems);
    EXPECT_EQ(browser.formatMenu(0).selected, 2);
}

TEST(AudioDeviceBrowserTest, SlidersFollowTheChannelsWithOrWithoutAMaster)
{
    FakeAudioSystem system;
    auto device = system.add("out", "Speakers");
    device->volumes = {{0, 1.0f}, {1, 0.25f}, {2, 0.75f}};
    AudioDeviceBrowser plain(system, 2);
    plain.setDirection(AudioDirection::Output);
    // Without a master slider, slider 0 stands for channel 1, so it shows 0.25 and not the
    // master's 1.0.
    EXPECT_FLOAT_EQ(plain.volumeControls()[0].value, 0.25f);
    EXPECT_TRUE(plain.volumeControls()[0].enabled);
    plain.doVolumeSlider(0, 0.5f);
    EXPECT_FLOAT_EQ(device->volumes[1], 0.5f);
    EXPECT_EQ(plain.volumeControls()[0].label, "-30.0 dB");

    AudioDeviceBrowser withMaster(system, 2);
    withMaster.setHasMasterVolumeSlider(true);
    withMaster.setDirection(AudioDirection::Output);
    withMaster.setHasMasterVolumeSlider(false);  // too late: the direction is set
    EXPECT_TRUE(withMaster.hasMasterVolumeSlider());
    // With a master slider the indices shift: slider 0 now drives channel 0, while the same call
    // on the plain browser changed channel 1.
    withMaster.doVolumeSlider(0, 0.1f);
    EXPECT_FLOAT_EQ(device->volumes[0], 0.1f);

    device->volumes.erase(2);
    // The browser keeps what it read earlier, so it has to be told before slider 1 can show that
    // channel 2 has lost its volume.
    plain.streamListDidChange();
    EXPECT_FALSE(plain.volumeControls()[1].enabled);
    EXPECT_EQ(plain.volumeControls()[1].value, 0.0f);
}

TEST(AudioDeviceBrowserTest, TheMaximumOutputVolumeSetsChannelsOneAndTwo)
{
    FakeAudioSystem system;
    auto device = system.add("out", "Speakers");
    // Channels 0 and 3 are there to show that the maximum leaves them alone: they must still hold
    // 1.0 and 0.5 at the end.
    device->volumes = {{0, 1.0f}, {1, 0.5f}, {2, 0.5f}, {3, 0.5f}};
    SoundPreferences sound(system);
    sound.applyPreferences();
    // Applying the preferences already sets the default maximum of 1, which raises the channel
    // from 0.5.
    EXPECT_FLOAT_EQ(device->volumes[1], 1.0f);
    sound.setMaxOutputVolume(0.3f);
    EXPECT_FLOAT_EQ(device->volumes[1], 0.3f);
    EXPECT_FLOAT_EQ(device->volumes[2], 0.3f);
    EXPECT_FLOAT_EQ(device->volumes[3], 0.5f);
    EXPECT_FLOAT_EQ(device->volumes[0], 1.0f);
    EXPECT_EQ(sound.outputSoundDevice()->uid(), "out");
    // No input device: its slider is disabled.
    EXPECT_FALSE(sound.isMaxInputVolumeEnabled());
}

TEST(AudioDeviceBrowserTest, TheSoundPageSaysWhyItIsEmpty)
{
    struct Case {
        const char* name;
        bool speakers;
        const char* libraryFailure;
        const char* said;
    };
    // When the library fails, its own reason is said instead of the missing device, with the
    // consequence added after it.
    const Case cases[] = {
        {"an output device", true, "", ""},
        {"no device", false, "", "No sound output device was found: sounds cannot be played."},
        {"no sound library", false, "The sound library (PortAudio) could not be opened (not installed).",
         "The sound library (PortAudio) could not be opened (not installed). Sounds cannot be played."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAudioSystem system;
        system.libraryFailure = QString::fromUtf8(c.libraryFailure);
        if (c.speakers)
            system.add("out", "Speakers");
        SoundPreferences sound(system);
        // Built before the preferences are applied, so the status line has to follow the change
        // rather than be read once at construction.
        SoundPage page(sound);
        sound.applyPreferences();
        EXPECT_EQ(sound.unavailableReason(), QString::fromUtf8(c.said));
        EXPECT_EQ(page.statusLine()->text(), QString::fromUtf8(c.said));
        EXPECT_EQ(page.statusLine()->isHidden(), !*c.said);
        page.show();
        page.resize(page.sizeHint());
        // Spaces become hyphens in the picture's name, so "no device" gives SoundPage-no-device.
        test::keepPicture(page, QStringLiteral("SoundPage-%1").arg(QString::fromUtf8(c.name).replace(u' ', u'-')));
    }
}

// The page is made with the preferences window, early in the start: the sound library is asked
// nothing until the preferences are applied, and the page then says why it is empty.
TEST(AudioDeviceBrowserTest, TheSoundPageAsksTheSoundSystemNothingUntilThePreferencesAreApplied)
{
    FakeAudioSystem system;
    system.libraryFailure = QStringLiteral("The sound library (PortAudio) could not be started.");
    SoundPreferences sound(system);
    SoundPage page(sound);
    // Listing devices, asking for a default and asking for the failure reason all raise this
    // count, so zero rules out all three.
    EXPECT_EQ(system.queries, 0);
    EXPECT_TRUE(page.statusLine()->isHidden());
    sound.applyPreferences();
    EXPECT_GT(system.queries, 0);
    EXPECT_EQ(page.statusLine()->text(),
              QStringLiteral("The sound library (PortAudio) could not be started. Sounds cannot be played."));
    EXPECT_FALSE(page.statusLine()->isHidden());
}

// The page as the user meets it: a chosen format reaches the device, a refused one is greyed with
// the format in force shown again, a channel's slider sets its volume and shows its level, and the
// input's maximum is off without an input device.
TEST(AudioDeviceBrowserTest, TheSoundPageHandsTheUsersChoicesToItsHalves)
{
    FakeAudioSystem system;
    auto device = system.add("out", "Speakers");
    device->offered = {{0.0, 2, 32, true}};
    SoundPreferences sound(system);
    SoundPage page(sound);
    sound.applyPreferences();
    // The format menu stays empty until the page is seen, so the choice below needs the page shown
    // first.
    page.show();
    const QString rate48 = AudioStreamDescription{48000.0, 2, 32, true}.text();
    const QString rate96 = AudioStreamDescription{96000.0, 2, 32, true}.text();
    auto* format = page.findChild<QComboBox*>("playbackFormat");
    ASSERT_NE(format, nullptr);
    ASSERT_TRUE(test::chooseItem(format, rate96));
    EXPECT_EQ(device->current.sampleRate, 96000.0);

    device->refuseFormats = true;
    ASSERT_TRUE(test::chooseItem(format, rate48));
    EXPECT_EQ(format->currentText(), rate96);
    // A combo box enables single items through its standard item model, hence the cast. Only the
    // refused rate may be greyed, so the one in force is checked too.
    EXPECT_FALSE(qobject_cast<QStandardItemModel*>(format->model())->item(format->findText(rate48))->isEnabled());
    EXPECT_TRUE(qobject_cast<QStandardItemModel*>(format->model())->item(format->findText(rate96))->isEnabled());

    auto* channel = page.findChild<QSlider*>("playbackVolume0");
    ASSERT_NE(channel, nullptr);
    channel->setFocus();
    // Home moves a slider to its minimum, so channel 1 drops from the applied maximum of 1.0 to 0,
    // and the level reads (0 - 1) * 60 = -60 dB.
    QTest::keyClick(channel, Qt::Key_Home);
    EXPECT_FLOAT_EQ(device->volumes[1], 0.0f);
    EXPECT_EQ(page.findChild<QLabel*>("playbackLevel0")->text(), "-60.0 dB");
    EXPECT_TRUE(page.maxOutputVolume()->isEnabled());
    EXPECT_FALSE(page.maxInputVolume()->isEnabled());
    EXPECT_FALSE(page.findChild<QComboBox*>("recordDevice")->isEnabled());
}

// The page is made at start, hidden: the devices are listed and their volumes shown then, but their
// formats are asked for only when the page is first seen. From then on a device chosen gets its
// formats at once.
TEST(AudioDeviceBrowserTest, TheSoundPageAsksForTheFormatsWhenItIsFirstSeen)
{
    FakeAudioSystem system;
    // Added first, so the speakers are the default output that the page starts on.
    auto speakers = system.add("out", "Speakers");
    auto headphones = system.add("phones", "Headphones");
    SoundPreferences sound(system);
    SoundPage page(sound);
    sound.applyPreferences();
    auto* format = page.findChild<QComboBox*>("playbackFormat");
    auto* device = page.findChild<QComboBox*>("playbackDevice");
    ASSERT_NE(format, nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->count(), 2);
    // The maximum output volume, 1 by default, is set on the default device at start.
    EXPECT_EQ(page.findChild<QLabel*>("playbackLevel0")->text(), "0.0 dB");
    EXPECT_EQ(speakers->rateQuestions, 0);
    EXPECT_EQ(format->count(), 0);
    EXPECT_FALSE(format->isEnabled());

    page.show();
    EXPECT_GT(speakers->rateQuestions, 0);
    EXPECT_EQ(format->currentText(), speakers->current.text());
    EXPECT_TRUE(format->isEnabled());
    // The single any-rate format becomes one entry for each of the three rates the fake supports.
    EXPECT_EQ(page.findChild<QComboBox*>("playbackHardwareFormat")->count(), 3);
    const int asked = speakers->rateQuestions;
    page.hide();
    page.show();
    // Hiding and showing the page again must not repeat the questions, since the formats are
    // already known.
    EXPECT_EQ(speakers->rateQuestions, asked);

    // Differs from the speakers' 44100, so the text checked below can only come from the
    // headphones.
    headphones->current = {48000.0, 2, 32, true};
    ASSERT_TRUE(test::chooseItem(device, "Headphones"));
    EXPECT_GT(headphones->rateQuestions, 0);
    EXPECT_EQ(format->currentText(), headphones->current.text());
}
