/*
 * Keeps the chosen output and input devices with a maximum volume for each, and writes those
 * volumes to the devices' channels. It is the delegate of both its browsers, so a choice made in
 * either comes back through selectedDeviceDidChange, which replaces the held copy.
 * applyPreferences starts it all: stored volumes first, then the default devices, then the
 * browsers' directions.
 */
#include "app/sound/SoundPreferences_p.h"

#include "app/preferences/Preferences_p.h"
#include "model/files/Log.h"

#include <algorithm>

namespace tp {

namespace {

// The channels the maximum volumes set: the first two single channels.
constexpr int limitedChannels[] = {1, 2};

}  // namespace

SoundPreferences::SoundPreferences(AudioSystem& system, QObject* parent)
    : QObject(parent), system(system), playback(system, volumeControlsPerBrowser, this),
      record(system, volumeControlsPerBrowser, this)
{
    playback.setDelegate(this);
    record.setDelegate(this);
}

SoundPreferences::~SoundPreferences()
{
    // The device copies are declared after the browsers and so are destroyed before them. Clearing
    // the delegates keeps a late notice from a browser away from members that are already gone.
    playback.setDelegate(nullptr);
    record.setDelegate(nullptr);
}

void SoundPreferences::applyPreferences()
{
    if (prefs) {
        // A stored value outside the range is pulled in, so 1.7 becomes 1. Without preferences the
        // volumes keep their present values, initially 1.
        outputVolume = std::clamp(prefs->controlValue("MaxOutputVolume").toFloat(), 0.0f, 1.0f);
        inputVolume = std::clamp(prefs->controlValue("MaxInputVolume").toFloat(), 0.0f, 1.0f);
    }
    output = system.defaultDevice(AudioDirection::Output);
    if (output)
        changeMaxOutputVolume();
    input = system.defaultDevice(AudioDirection::Input);
    if (input)
        changeMaxInputVolume();
    // Setting a direction makes the browser select a device, which can replace the default device
    // taken above through the delegate call.
    playback.setDirection(AudioDirection::Output);
    record.setDirection(AudioDirection::Input);
    // Set before the final signal, so that a listener asking for unavailableReason then gets the
    // real answer.
    devicesLookedFor = true;
    appLog(QStringLiteral("Sound Init passed"));
    Q_EMIT changed();
}

void SoundPreferences::selectedDeviceDidChange(AudioDeviceBrowser& browser, const AudioDevice& device)
{
    // The browser's address tells the direction. The device is only lent for the call, so a copy
    // is kept.
    if (&browser == &record)
        input = device.copy();
    else if (&browser == &playback)
        output = device.copy();
    Q_EMIT changed();
}

void SoundPreferences::store(KnownPreference preference, float volume)
{
    if (prefs)
        prefs->setControlValue(preference, double(volume));
}

QString SoundPreferences::unavailableReason() const
{
    // Asking the library starts it: that waits for the devices to be looked for, so that making
    // the page starts nothing; the page hears of the answer through changed().
    if (output || !devicesLookedFor)
        return {};
    // The library's own failure takes precedence, as it explains why no device could be found.
    const QString library = system.unavailableReason();
    if (!library.isEmpty())
        return library + QStringLiteral(" Sounds cannot be played.");
    return QStringLiteral("No sound output device was found: sounds cannot be played.");
}

void SoundPreferences::setMaxOutputVolume(float volume)
{
    // The clamped value is what gets stored and applied: 1.2 is kept as 1.
    outputVolume = std::clamp(volume, 0.0f, 1.0f);
    store("MaxOutputVolume", outputVolume);
    changeMaxOutputVolume();
}

void SoundPreferences::setMaxInputVolume(float volume)
{
    inputVolume = std::clamp(volume, 0.0f, 1.0f);
    store("MaxInputVolume", inputVolume);
    changeMaxInputVolume();
}

void SoundPreferences::updateMaxVolume()
{
    // The opposite way round: the sliders take over what the devices report. Channel 1 speaks for
    // both limited channels, and nothing is written to the preferences.
    if (input)
        inputVolume = input->volumeInfo(1, AudioDirection::Input).volume;
    if (output)
        outputVolume = output->volumeInfo(1, AudioDirection::Output).volume;
    Q_EMIT changed();
}

void SoundPreferences::changeMaxOutputVolume()
{
    // Without a device the volume is merely remembered, and the signal still goes out so that the
    // slider is redrawn.
    if (output)
        for (int channel : limitedChannels)
            output->setVolume(channel, AudioDirection::Output, outputVolume);
    Q_EMIT changed();
}

void SoundPreferences::changeMaxInputVolume()
{
    if (input)
        for (int channel : limitedChannels)
            input->setVolume(channel, AudioDirection::Input, inputVolume);
    Q_EMIT changed();
}

}  // namespace tp
