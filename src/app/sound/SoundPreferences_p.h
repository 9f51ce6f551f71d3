#pragma once
// The sound page of the preferences: a playback and a record browser, the devices they chose, and
// the maximum output and input volumes that the application applies to channels 1 and 2 of those
// devices. Main thread only.

#include "app/preferences/PreferenceKeys_p.h"
#include "app/sound/AudioDeviceBrowser_p.h"

#include <QObject>

#include <memory>

namespace tp {

class Preferences;

class SoundPreferences : public QObject, public AudioDeviceBrowser::Delegate {
    Q_OBJECT

public:
    // The sliders of each browser's volume controls.
    static constexpr int volumeControlsPerBrowser = 2;

    explicit SoundPreferences(AudioSystem& system, QObject* parent = nullptr);
    ~SoundPreferences() override;

    // The preferences that store "MaxOutputVolume" and "MaxInputVolume"; not owned.
    void setPreferences(Preferences* preferences) { prefs = preferences; }
    // The stored maximum volumes go to the sliders and to the system's default devices; then the
    // browsers list their devices.
    void applyPreferences();

    AudioDeviceBrowser& playbackDeviceBrowser() { return playback; }
    AudioDeviceBrowser& recordDeviceBrowser() { return record; }
    const AudioDevice* outputSoundDevice() const { return output.get(); }
    const AudioDevice* inputSoundDevice() const { return input.get(); }

    // The sliders, 0 to 1; moving one applies it at once.
    float maxOutputVolume() const { return outputVolume; }
    float maxInputVolume() const { return inputVolume; }
    void setMaxOutputVolume(float volume);
    void setMaxInputVolume(float volume);
    bool isMaxOutputVolumeEnabled() const { return output != nullptr; }
    bool isMaxInputVolumeEnabled() const { return input != nullptr; }
    // Why the page has nothing to set: the sound library's failure, or no output device found;
    // empty when there is an output device, and until the preferences are applied (the devices
    // are looked for then).
    QString unavailableReason() const;

    void updateMaxVolume();
    void changeMaxOutputVolume();
    void changeMaxInputVolume();

    // ---- AudioDeviceBrowser::Delegate ----
    void selectedDeviceDidChange(AudioDeviceBrowser& browser, const AudioDevice& device) override;

Q_SIGNALS:
    void changed();

private:
    void store(KnownPreference preference, float volume);

    AudioSystem& system;
    AudioDeviceBrowser playback;
    AudioDeviceBrowser record;
    std::unique_ptr<AudioDevice> output;
    std::unique_ptr<AudioDevice> input;
    Preferences* prefs = nullptr;
    float outputVolume = 1.0f;
    float inputVolume = 1.0f;
    bool devicesLookedFor = false;
};

}  // namespace tp
