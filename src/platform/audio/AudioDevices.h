#pragma once
// The workstation's audio devices: what the sound preferences show and set of each device (its
// channels, data sources, stream formats, sample rates and channel volumes), behind one narrow
// interface so that the preferences' rules are tested with a fake. Channel 0 is the master channel,
// 1 and up the single channels. Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace tp {

// 0 output (playback), 1 input (record).
enum class AudioDirection { Output = 0, Input = 1 };

// One stream format: a rate of 0 stands for any rate the device supports.
struct AudioStreamDescription {
    double sampleRate = 0.0;
    int channels = 0;
    int bitsPerChannel = 0;
    bool isFloat = false;

    QString text() const;
    bool operator==(const AudioStreamDescription&) const = default;
};

struct AudioVolumeInfo {
    bool hasVolume = false;
    bool canSetVolume = false;
    float volume = 0.0f;  // 0 to 1
};

// One device as the system describes it; the sound preferences keep their own copies.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    virtual QString uid() const = 0;
    virtual QString name() const = 0;
    virtual int channelCount(AudioDirection direction) const = 0;

    virtual QStringList dataSources(AudioDirection direction) const = 0;
    virtual QString currentDataSource(AudioDirection direction) const = 0;
    virtual bool canSetDataSource(AudioDirection direction) const = 0;
    virtual bool setDataSource(AudioDirection direction, const QString& source) = 0;

    // The offered descriptions of the first stream, on the logical (0) or physical (1) side.
    virtual std::vector<AudioStreamDescription> streamDescriptions(AudioDirection direction, int side) const = 0;
    virtual AudioStreamDescription currentStreamDescription(AudioDirection direction, int side) const = 0;
    virtual bool setStreamDescription(AudioDirection direction, int side, const AudioStreamDescription& d) = 0;
    virtual bool supportsNominalSampleRate(double rate) const = 0;

    virtual AudioVolumeInfo volumeInfo(int channel, AudioDirection direction) const = 0;
    virtual bool setVolume(int channel, AudioDirection direction, float volume) = 0;
    virtual float volumeInDecibels(float volume, int channel, AudioDirection direction) const = 0;

    // An independent object for the same device.
    virtual std::unique_ptr<AudioDevice> copy() const = 0;
};

// The system's devices, and a notice when the list changes.
class AudioSystem : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::vector<std::unique_ptr<AudioDevice>> devices() const = 0;
    // The default device of a direction; null when there is none.
    virtual std::unique_ptr<AudioDevice> defaultDevice(AudioDirection direction) const = 0;
    virtual std::unique_ptr<AudioDevice> deviceWithUID(const QString& uid) const;
    // Why no device can be listed at all (the sound library could not be opened or started); empty
    // when the devices could be asked for.
    virtual QString unavailableReason() const { return {}; }

Q_SIGNALS:
    void deviceListChanged();
};

// How many times this process has asked the sound library whether a device takes a sample rate.
// Each question opens the device, and ALSA maps a buffer sized for the rate (1.5 GB for its null
// device at 192 kHz): only the Sound page asks, once it is seen.
std::uint64_t soundFormatProbes();

// The devices of PortAudio's ALSA host API, their volumes and data sources from the ALSA simple
// mixer of each device's card, and a watch on /dev/snd for the device list.
std::unique_ptr<AudioSystem> makeAlsaAudioSystem();

}  // namespace tp
