#pragma once
// One half of the sound preferences: the audio devices of one direction, the chosen device's data
// source and stream formats, and a volume slider with its decibel label per channel. The page shows
// what the browser holds and calls its actions. Main thread only.

#include "platform/audio/AudioDevices.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tp {

class AudioDeviceBrowser : public QObject {
    Q_OBJECT

public:
    // Told of the browser's choices; may supply a default device and default sample rates.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void selectedDeviceDidChange(AudioDeviceBrowser& browser, const AudioDevice& device) = 0;
        virtual std::unique_ptr<AudioDevice> needsDefaultDevice(AudioDirection direction)
        {
            (void)direction;
            return nullptr;
        }
        virtual std::optional<QStringList> needsDefaultSampleRates(const AudioStreamDescription& prototype)
        {
            (void)prototype;
            return std::nullopt;
        }
    };

    struct Menu {
        QStringList items;
        int selected = -1;
        bool enabled = true;
        bool autoEnablesItems = true;
        std::vector<bool> itemEnabled;  // one per item
    };
    struct VolumeControl {
        float value = 0.0f;
        bool enabled = false;
        QString label;
        bool labelEnabled = false;
    };

    // The rates tried for a format that takes any rate, when the delegate offers none.
    static const QStringList& defaultSampleRates();

    // volumeControls: the number of sliders (and labels) of the page.
    AudioDeviceBrowser(AudioSystem& system, int volumeControls, QObject* parent = nullptr);
    ~AudioDeviceBrowser() override;

    Delegate* delegate() const { return owner; }
    void setDelegate(Delegate* delegate) { owner = delegate; }
    bool hasMasterVolumeSlider() const { return master; }
    // No effect once a direction is set.
    void setHasMasterVolumeSlider(bool on);
    AudioDirection direction() const { return myDirection; }
    // Lists the devices of the direction and selects one.
    void setDirection(AudioDirection direction);

    // A copy of the selected device; null before a direction is set.
    std::unique_ptr<AudioDevice> selectedDevice() const;
    std::unique_ptr<AudioDevice> systemDefaultDevice() const;
    std::unique_ptr<AudioDevice> defaultDevice() const;
    // A device that is not listed leaves the selection as it is.
    void selectDevice(const AudioDevice* device);
    void selectDeviceByUID(const QString& uid);
    // The format menus are empty until this is first called, and follow the selected device from
    // then on: building them asks the device for every default rate, each question opening it, which
    // is left until the menus are seen.
    void probeFormats();
    bool formatsProbed() const { return probing; }

    // ---- the page's actions ----
    void doDeviceMenu(int item);
    void doDeviceSourceMenu(int item);
    void doLogicalFormatMenu(int item) { doFormatMenu(item, 0); }
    void doPhysicalFormatMenu(int item) { doFormatMenu(item, 1); }
    void doVolumeSlider(int tag, float value);
    void audioHardwareDeviceListDidChange();

    // ---- notices from the selected device ----
    void dataSourceDidChange();
    void streamListDidChange();
    void streamDescriptionDidChange(int side);
    void volumeDidChange(int channel);

    // ---- what the page shows ----
    const Menu& deviceNameMenu() const { return names; }
    const QStringList& deviceUIDs() const { return uids; }
    const Menu& deviceSourceMenu() const { return sources; }
    const Menu& formatMenu(int side) const { return side == 0 ? logical : physical; }
    const std::vector<VolumeControl>& volumeControls() const { return volumes; }
    QString deviceNameToolTip() const { return toolTip; }
    QStringList defaultSampleRatesForStream(const AudioStreamDescription& prototype) const;

Q_SIGNALS:
    void changed();

private:
    void listDevices();
    void setupFormatMenu(int side);
    void doFormatMenu(int item, int side);
    void selectCurrentFormat(int side);
    void refreshVolume(int tag);
    int channelOfTag(int tag) const { return master ? tag : tag + 1; }

    AudioSystem& system;
    Delegate* owner = nullptr;
    bool initted = false;
    bool master = false;
    bool probing = false;
    std::unique_ptr<AudioDevice> myDevice;
    AudioDirection myDirection = AudioDirection::Output;
    QStringList uids;
    Menu names;
    Menu sources;
    Menu logical;
    Menu physical;
    std::vector<AudioStreamDescription> logicalFormats;
    std::vector<AudioStreamDescription> physicalFormats;
    std::vector<VolumeControl> volumes;
    QString toolTip;
};

}  // namespace tp
