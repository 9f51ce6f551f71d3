/*
 * Lists the sound devices PortAudio finds through ALSA and answers questions about their formats,
 * rates, volumes and data sources. The system object starts PortAudio on the first question and
 * copies what it reports into one shared record per device. The device objects it hands out are
 * thin views on those records, so a chosen format or a learned rate is common to the objects of
 * one record. Volumes and sources bypass PortAudio: each call opens the ALSA mixer of the device's
 * card and closes it again. A change in /dev/snd rebuilds the records and then emits
 * deviceListChanged().
 */
#include "platform/audio/AudioDevices.h"

#include "platform/libraries/PortAudioLibrary.h"

#include <alsa/asoundlib.h>

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QRegularExpression>

#include <cmath>
#include <map>

namespace tp {

QString AudioStreamDescription::text() const
{
    // 44100 Hz with two 32-bit float channels reads "2 ch 32-bit float 44100 Hz"; a rate of 0
    // reads "any rate" instead of a number.
    const QString rate = sampleRate > 0.0 ? QStringLiteral("%1 Hz").arg(sampleRate, 0, 'f', 0)
                                          : QStringLiteral("any rate");
    return QStringLiteral("%1 ch %2-bit %3 %4")
        .arg(channels)
        .arg(bitsPerChannel)
        .arg(isFloat ? QStringLiteral("float") : QStringLiteral("integer"), rate);
}

std::unique_ptr<AudioDevice> AudioSystem::deviceWithUID(const QString& uid) const
{
    // The list is a temporary whose objects nobody else owns, so the match is moved out and the
    // rest are destroyed with it. If two devices share a uid, the first one listed wins.
    for (std::unique_ptr<AudioDevice>& device : devices())
        if (device->uid() == uid)
            return std::move(device);
    return nullptr;
}

namespace {

// Counts real questions to the library; rates answered from a record's takesRate do not raise it.
std::uint64_t formatProbes = 0;

// The ALSA simple mixer of one card, opened for each question: the card's controls may come and go
// with the device.
class CardMixer {
public:
    explicit CardMixer(int card)
    {
        // A negative card stands for a device without a hardware card. The mixer then stays null,
        // and both searches below find no element.
        if (card < 0 || snd_mixer_open(&mixer, 0) < 0)
            return;
        const QByteArray name = QStringLiteral("hw:%1").arg(card).toLatin1();
        if (snd_mixer_attach(mixer, name.constData()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0
            || snd_mixer_load(mixer) < 0) {
            // A mixer that opened but could not be attached or loaded is closed here and set to
            // null, so the destructor does not close it a second time and the searches do not walk
            // a half-loaded one.
            snd_mixer_close(mixer);
            mixer = nullptr;
        }
    }
    ~CardMixer()
    {
        if (mixer)
            snd_mixer_close(mixer);
    }
    // The handle is closed by its one owner; a copy would close it twice.
    CardMixer(const CardMixer&) = delete;
    CardMixer& operator=(const CardMixer&) = delete;

    // The first element with a volume in the direction.
    snd_mixer_elem_t* volumeElement(AudioDirection direction) const
    {
        // The element returned belongs to the mixer and ends with it, so callers must keep the
        // CardMixer alive while they use the pointer.
        for (snd_mixer_elem_t* e = mixer ? snd_mixer_first_elem(mixer) : nullptr; e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e))
                continue;
            if (direction == AudioDirection::Output ? snd_mixer_selem_has_playback_volume(e)
                                                    : snd_mixer_selem_has_capture_volume(e))
                return e;
        }
        return nullptr;
    }
    // The first enumerated element that chooses a source of the direction.
    snd_mixer_elem_t* sourceElement(AudioDirection direction) const
    {
        for (snd_mixer_elem_t* e = mixer ? snd_mixer_first_elem(mixer) : nullptr; e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_enumerated(e))
                continue;
            const bool capture = snd_mixer_selem_is_enum_capture(e);
            // An enumerated element that is not for capture counts as an output source.
            if (capture == (direction == AudioDirection::Input))
                return e;
        }
        return nullptr;
    }

private:
    snd_mixer_t* mixer = nullptr;
};

// Copied out of PortAudio's own structures, which do not outlive Pa_Terminate. Held by shared_ptr,
// so a device object keeps its record even after the system has rebuilt the list.
struct DeviceInfo {
    PaDeviceIndex index = paNoDevice;
    QString name;
    int card = -1;
    int outputChannels = 0;
    int inputChannels = 0;
    double defaultRate = 0.0;
    // The formats chosen in the preferences (nothing streams through them).
    std::map<std::pair<int, int>, AudioStreamDescription> chosen;
    // Whether the device takes a rate, kept once the library answered for certain: a device takes
    // the same rates as long as it is listed.
    std::map<double, bool> takesRate;
};

class AlsaAudioDevice : public AudioDevice {
public:
    explicit AlsaAudioDevice(std::shared_ptr<DeviceInfo> info) : info(std::move(info)) {}

    // PortAudio's device name serves as the identity too, so the index, which may change when the
    // list is read again, never leaves this code.
    QString uid() const override { return info->name; }
    QString name() const override { return info->name; }
    int channelCount(AudioDirection direction) const override
    {
        return direction == AudioDirection::Output ? info->outputChannels : info->inputChannels;
    }

    QStringList dataSources(AudioDirection direction) const override
    {
        QStringList sources;
        CardMixer mixer(info->card);
        if (snd_mixer_elem_t* e = mixer.sourceElement(direction)) {
            const int count = snd_mixer_selem_get_enum_items(e);
            for (int i = 0; i < count; ++i) {
                // Zero-filled and passed one byte short, so the text is terminated even when ALSA
                // fills all the room it is given.
                char text[128] = {};
                if (snd_mixer_selem_get_enum_item_name(e, unsigned(i), sizeof text - 1, text) == 0)
                    sources << QString::fromUtf8(text);
            }
        }
        return sources;
    }
    QString currentDataSource(AudioDirection direction) const override
    {
        CardMixer mixer(info->card);
        snd_mixer_elem_t* e = mixer.sourceElement(direction);
        unsigned item = 0;
        // Without a source element, or when ALSA cannot tell the item, the answer is an empty
        // string; value() gives the same for an item number beyond the list.
        if (!e || snd_mixer_selem_get_enum_item(e, SND_MIXER_SCHN_MONO, &item) < 0)
            return {};
        return dataSources(direction).value(int(item));
    }
    bool canSetDataSource(AudioDirection direction) const override { return !dataSources(direction).isEmpty(); }
    bool setDataSource(AudioDirection direction, const QString& source) override
    {
        // The position in dataSources() is used as ALSA's item number, so that list has to keep
        // ALSA's order. An unknown name yields -1 and the call returns false without touching the
        // mixer.
        const qsizetype item = dataSources(direction).indexOf(source);
        CardMixer mixer(info->card);
        snd_mixer_elem_t* e = mixer.sourceElement(direction);
        return e && item >= 0 && snd_mixer_selem_set_enum_item(e, SND_MIXER_SCHN_MONO, unsigned(item)) == 0;
    }

    std::vector<AudioStreamDescription> streamDescriptions(AudioDirection direction, int side) const override
    {
        const int channels = channelCount(direction);
        // A device without channels in this direction offers no format, which
        // currentStreamDescription() turns into an all-zero description.
        if (channels == 0)
            return {};
        // The logical side is what the program hands over (float samples); the physical side what
        // the hardware takes. Either takes any rate the device supports.
        return {side == 0 ? AudioStreamDescription{0.0, channels, 32, true}
                          : AudioStreamDescription{0.0, channels, 16, false}};
    }
    AudioStreamDescription currentStreamDescription(AudioDirection direction, int side) const override
    {
        const auto found = info->chosen.find({int(direction), side});
        if (found != info->chosen.end())
            return found->second;
        const std::vector<AudioStreamDescription> offered = streamDescriptions(direction, side);
        if (offered.empty())
            return {};
        AudioStreamDescription current = offered.front();
        // The offered format carries rate 0 for "any", so the device's default rate takes its
        // place until a format has been chosen.
        current.sampleRate = info->defaultRate;
        return current;
    }
    bool setStreamDescription(AudioDirection direction, int side, const AudioStreamDescription& d) override
    {
        // A concrete rate is needed: an entry taken straight from streamDescriptions() has rate 0
        // and is refused until the caller fills one in. Bit depth and sample type are stored as
        // given.
        if (d.channels != channelCount(direction) || !supportsNominalSampleRate(d.sampleRate))
            return false;
        info->chosen[{int(direction), side}] = d;
        return true;
    }
    bool supportsNominalSampleRate(double rate) const override
    {
        if (rate <= 0.0 || info->index == paNoDevice)
            return false;
        // Looked up first because each real question opens the device. The map can be written from
        // this const method because it lives in the shared record, not in the device object.
        if (const auto known = info->takesRate.find(rate); known != info->takesRate.end())
            return known->second;
        PaStreamParameters parameters{};
        parameters.device = info->index;
        parameters.sampleFormat = paFloat32;
        parameters.channelCount = 1;
        // One direction is enough for the question: playback when the device has outputs,
        // otherwise recording. The unused side is passed as null, which tells PortAudio to leave
        // it out.
        const bool output = info->outputChannels > 0;
        ++formatProbes;
        const PaError answer = portAudio().Pa_IsFormatSupported(output ? nullptr : &parameters,
                                                                output ? &parameters : nullptr, rate);
        // A busy device or a failed open says nothing of the rate: it is asked again next time.
        if (answer == paFormatIsSupported || answer == paInvalidSampleRate || answer == paSampleFormatNotSupported
            || answer == paInvalidChannelCount)
            info->takesRate[rate] = answer == paFormatIsSupported;
        return answer == paFormatIsSupported;
    }

    AudioVolumeInfo volumeInfo(int channel, AudioDirection direction) const override
    {
        AudioVolumeInfo volume;
        CardMixer mixer(info->card);
        snd_mixer_elem_t* e = mixer.volumeElement(direction);
        // Channel 0 is the master, so the valid range includes the channel count itself: 0 to 2
        // for a stereo device. Anything else returns the default, which says there is no volume.
        if (!e || channel < 0 || channel > channelCount(direction))
            return volume;
        long minimum = 0, maximum = 0, value = 0;
        const auto ch = channelOf(channel);
        const bool output = direction == AudioDirection::Output;
        // The range is read and checked before the value, and an empty range ends here because the
        // division below would be by zero.
        if ((output ? snd_mixer_selem_get_playback_volume_range(e, &minimum, &maximum)
                    : snd_mixer_selem_get_capture_volume_range(e, &minimum, &maximum)) < 0
            || maximum <= minimum
            || (output ? snd_mixer_selem_get_playback_volume(e, ch, &value)
                       : snd_mixer_selem_get_capture_volume(e, ch, &value)) < 0)
            return volume;
        volume.hasVolume = true;
        volume.canSetVolume = true;
        // Maps the card's own steps to 0..1: with a range of 0 to 64, a raw value of 16 gives
        // 0.25.
        volume.volume = float(value - minimum) / float(maximum - minimum);
        return volume;
    }
    bool setVolume(int channel, AudioDirection direction, float volume) override
    {
        CardMixer mixer(info->card);
        snd_mixer_elem_t* e = mixer.volumeElement(direction);
        if (!e)
            return false;
        long minimum = 0, maximum = 0;
        const bool output = direction == AudioDirection::Output;
        if ((output ? snd_mixer_selem_get_playback_volume_range(e, &minimum, &maximum)
                    : snd_mixer_selem_get_capture_volume_range(e, &minimum, &maximum)) < 0)
            return false;
        // The inverse of the scaling in volumeInfo(), rounded to the nearest step the card has:
        // 0.3 on a range of 0 to 64 is 19.2 and is set as 19, which reads back as about 0.297.
        const long value = minimum + std::lround(double(std::clamp(volume, 0.0f, 1.0f)) * double(maximum - minimum));
        // The master sets all channels of the element at once, while volumeInfo() reads the master
        // from the first channel alone.
        if (channel == 0)
            return (output ? snd_mixer_selem_set_playback_volume_all(e, value)
                           : snd_mixer_selem_set_capture_volume_all(e, value)) == 0;
        return (output ? snd_mixer_selem_set_playback_volume(e, channelOf(channel), value)
                       : snd_mixer_selem_set_capture_volume(e, channelOf(channel), value)) == 0;
    }
    float volumeInDecibels(float volume, int /*channel*/, AudioDirection direction) const override
    {
        CardMixer mixer(info->card);
        snd_mixer_elem_t* e = mixer.volumeElement(direction);
        long minimum = 0, maximum = 0, centiDecibels = 0;
        const bool output = direction == AudioDirection::Output;
        if (!e
            || (output ? snd_mixer_selem_get_playback_volume_range(e, &minimum, &maximum)
                       : snd_mixer_selem_get_capture_volume_range(e, &minimum, &maximum)) < 0)
            return 0.0f;
        // ALSA is asked about the raw step that stands for this volume, so nothing is changed on
        // the card. The channel plays no part, since the scale belongs to the whole element.
        const long value = minimum + std::lround(double(volume) * double(maximum - minimum));
        if ((output ? snd_mixer_selem_ask_playback_vol_dB(e, value, &centiDecibels)
                    : snd_mixer_selem_ask_capture_vol_dB(e, value, &centiDecibels)) < 0)
            return 0.0f;
        // ALSA counts in hundredths of a decibel: -1250 becomes -12.5. A missing element or an
        // unknown scale has already returned 0.
        return float(centiDecibels) / 100.0f;
    }

    // The new object shares this one's record, so a format set through either is seen by both.
    std::unique_ptr<AudioDevice> copy() const override { return std::make_unique<AlsaAudioDevice>(info); }

private:
    // The master channel is the element's first; single channels follow in ALSA's order.
    static snd_mixer_selem_channel_id_t channelOf(int channel)
    {
        // ALSA numbers its channels from 0: channels 0 and 1 both map to front left, 2 to front
        // right.
        return channel <= 1 ? SND_MIXER_SCHN_FRONT_LEFT : snd_mixer_selem_channel_id_t(channel - 1);
    }

    std::shared_ptr<DeviceInfo> info;
};

// ALSA reports the configurations it cannot evaluate on a machine without sound cards on standard
// error, once per device it tries; a missing card is no error of this program.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class AlsaAudioSystem : public AudioSystem {
public:
    // PortAudio is started when the devices are first asked for: its start probes every ALSA
    // configuration, which the program's start need not wait for.
    AlsaAudioSystem()
    {
        // The handler applies to the whole process, and it must be in place before PortAudio
        // starts, because the probing at its start is what produces the messages.
        snd_lib_error_set_handler(ignoreAlsaError);
        if (QFileInfo::exists(QStringLiteral("/dev/snd")))
            watcher.addPath(QStringLiteral("/dev/snd"));
        connect(&watcher, &QFileSystemWatcher::directoryChanged, this, [this] { refresh(); });
    }
    ~AlsaAudioSystem() override
    {
        // Each successful Pa_Initialize needs one Pa_Terminate; after a failed start there is
        // nothing to undo.
        if (initialised)
            portAudio().Pa_Terminate();
    }

    std::vector<std::unique_ptr<AudioDevice>> devices() const override
    {
        start();
        std::vector<std::unique_ptr<AudioDevice>> list;
        // The objects are new on each call and belong to the caller; only the records behind them
        // are shared.
        for (const std::shared_ptr<DeviceInfo>& info : infos)
            list.push_back(std::make_unique<AlsaAudioDevice>(info));
        return list;
    }
    std::unique_ptr<AudioDevice> defaultDevice(AudioDirection direction) const override
    {
        start();
        if (!initialised)
            return nullptr;
        const PaHostApiIndex api = portAudio().Pa_HostApiTypeIdToHostApiIndex(paALSA);
        const PaHostApiInfo* host = api >= 0 ? portAudio().Pa_GetHostApiInfo(api) : nullptr;
        if (!host)
            return nullptr;
        // The host's default is a device index, so it is matched against the records. When the
        // direction has no default, the index is paNoDevice, which no record carries, and the
        // result is null.
        const PaDeviceIndex index = direction == AudioDirection::Output ? host->defaultOutputDevice
                                                                         : host->defaultInputDevice;
        for (const std::shared_ptr<DeviceInfo>& info : infos)
            if (info->index == index)
                return std::make_unique<AlsaAudioDevice>(info);
        return nullptr;
    }

    QString unavailableReason() const override
    {
        start();
        // Tested before initialised, which is false in this case too, so that the message names
        // the actual cause.
        if (!portAudio().loaded)
            return QStringLiteral("The sound library (PortAudio) could not be opened (%1).").arg(portAudio().error);
        if (!initialised)
            return QStringLiteral("The sound library (PortAudio) could not be started.");
        return {};
    }

private:
    // PortAudio started and the list read, once; nobody has heard of the list before.
    void start() const
    {
        if (started)
            return;
        // Set before the attempt and whatever its outcome, so a failed start is not repeated at
        // every question.
        started = true;
        initialised = portAudio().loaded && portAudio().Pa_Initialize() == paNoError;
        readDevices();
    }

    // The list as PortAudio read it at start; a change of /dev/snd reads it again when nothing
    // else of the process holds PortAudio.
    void refresh()
    {
        if (!started) {
            start();
        } else {
            if (!infos.empty() && initialised) {
                // PortAudio scans for devices only while it initialises, so a new list takes a
                // full stop and start. A failed restart leaves initialised false, and
                // readDevices() then produces an empty list.
                portAudio().Pa_Terminate();
                initialised = portAudio().Pa_Initialize() == paNoError;
            }
            readDevices();
        }
        // Emitted after the list has been replaced, so a slot that calls devices() already gets
        // the new one.
        Q_EMIT deviceListChanged();
    }

    void readDevices() const
    {
        infos.clear();
        const PaHostApiIndex api = initialised ? portAudio().Pa_HostApiTypeIdToHostApiIndex(paALSA) : -1;
        const PaHostApiInfo* host = api >= 0 ? portAudio().Pa_GetHostApiInfo(api) : nullptr;
        // Takes the card number from names that end in a hardware address: "USB Audio (hw:1,0)"
        // gives card 1. A name without one, such as "default", gives -1 and therefore has no
        // volumes or data sources.
        static const QRegularExpression hardware(QStringLiteral("\\(hw:(\\d+),\\d+\\)"));
        for (int i = 0; host && i < host->deviceCount; ++i) {
            // The loop counts within the ALSA host API, while the other PortAudio calls need the
            // global index, so it is converted first and that one is stored.
            const PaDeviceIndex index = portAudio().Pa_HostApiDeviceIndexToDeviceIndex(api, i);
            const PaDeviceInfo* device = portAudio().Pa_GetDeviceInfo(index);
            if (!device)
                continue;
            auto info = std::make_shared<DeviceInfo>();
            info->index = index;
            info->name = QString::fromUtf8(device->name);
            const QRegularExpressionMatch match = hardware.match(info->name);
            info->card = match.hasMatch() ? match.captured(1).toInt() : -1;
            info->outputChannels = device->maxOutputChannels;
            info->inputChannels = device->maxInputChannels;
            info->defaultRate = device->defaultSampleRate;
            infos.push_back(info);
        }
    }

    // Set on the first question, which may come through a const accessor.
    mutable bool started = false;
    // True only while a successful Pa_Initialize is outstanding; readDevices(), defaultDevice()
    // and the destructor rely on it before they call PortAudio.
    mutable bool initialised = false;
    mutable std::vector<std::shared_ptr<DeviceInfo>> infos;
    QFileSystemWatcher watcher;
};

}  // namespace

std::uint64_t soundFormatProbes()
{
    return formatProbes;
}

std::unique_ptr<AudioSystem> makeAlsaAudioSystem()
{
    return std::make_unique<AlsaAudioSystem>();
}

}  // namespace tp
