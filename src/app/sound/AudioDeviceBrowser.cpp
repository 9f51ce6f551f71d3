/*
 * Holds the state of an audio device picker for one direction: menus of devices, data sources and
 * formats, and volume controls, with changed as the signal to show them anew. setDirection starts
 * it; until then no devices are listed and none can be selected. Each choice of a device ends in
 * selectDevice, which keeps a copy, refills the dependent menus and tells the owner. The methods
 * that begin with "do" carry a user's choice to the device, and those ending in "DidChange" read
 * the device back.
 */
#include "app/sound/AudioDeviceBrowser_p.h"

#include "model/files/Log.h"

namespace tp {

// Texts and not numbers, like the list an owner may give instead; setupFormatMenu converts each
// rate. Built once and shared by all browsers.
const QStringList& AudioDeviceBrowser::defaultSampleRates()
{
    static const QStringList rates{"8000.0",  "11025.0", "12000.0", "16000.0", "22050.0", "24000.0", "32000.0",
                                   "44100.0", "48000.0", "64000.0", "88200.0", "96000.0", "192000.0"};
    return rates;
}

// A negative count is raised to 0, since its conversion to std::size_t would ask for an enormous
// vector.
AudioDeviceBrowser::AudioDeviceBrowser(AudioSystem& system, int volumeControls, QObject* parent)
    : QObject(parent), system(system), volumes(std::size_t(std::max(0, volumeControls)))
{
    connect(&system, &AudioSystem::deviceListChanged, this, &AudioDeviceBrowser::audioHardwareDeviceListDidChange);
}

AudioDeviceBrowser::~AudioDeviceBrowser() = default;

// Ignored once setDirection has run, because the flag decides which channel each volume tag stands
// for.
void AudioDeviceBrowser::setHasMasterVolumeSlider(bool on)
{
    if (!initted)
        master = on;
}

void AudioDeviceBrowser::setDirection(AudioDirection direction)
{
    initted = true;
    myDirection = direction;
    listDevices();
}

// The caller gets a copy of its own, or null before setDirection and while no device is held.
std::unique_ptr<AudioDevice> AudioDeviceBrowser::selectedDevice() const
{
    return initted && myDevice ? myDevice->copy() : nullptr;
}

std::unique_ptr<AudioDevice> AudioDeviceBrowser::systemDefaultDevice() const
{
    return system.defaultDevice(myDirection);
}

// The owner's wish comes first, provided it has a UID. Only listDevices asks here, when no device
// is held yet; the fallback in selectDevice goes straight to the system's default.
std::unique_ptr<AudioDevice> AudioDeviceBrowser::defaultDevice() const
{
    if (owner)
        if (std::unique_ptr<AudioDevice> device = owner->needsDefaultDevice(myDirection); device && !device->uid().isEmpty())
            return device;
    return systemDefaultDevice();
}

void AudioDeviceBrowser::audioHardwareDeviceListDidChange()
{
    listDevices();
}

void AudioDeviceBrowser::listDevices()
{
    if (!initted)
        return;
    uids.clear();
    names = Menu();
    QString previous;
    int repeat = 1;
    for (const std::unique_ptr<AudioDevice>& device : system.devices()) {
        const QString name = device->name();
        // Skipped devices enter neither list, so uids and names.items stay parallel: doDeviceMenu
        // relies on item n being uids[n].
        if (name.isEmpty() || device->uid().isEmpty() || device->channelCount(myDirection) < 1)
            continue;
        uids << device->uid();
        // Devices of one name in a row are told apart by number; the count starts again at
        // every new name.
        repeat = name == previous ? repeat + 1 : 1;
        previous = name;
        // Neighbours called "Mic", "Mic" and "Line" are listed as "Mic", "Mic #2" and "Line".
        names.items << (repeat == 1 ? name : QStringLiteral("%1 #%2").arg(name).arg(repeat));
        names.itemEnabled.push_back(true);
    }
    if (myDevice && !myDevice->uid().isEmpty()) {
        // A copy is passed so that the argument does not point into the member selectDevice may
        // replace.
        const std::unique_ptr<AudioDevice> current = myDevice->copy();
        selectDevice(current.get());
    } else {
        const std::unique_ptr<AudioDevice> fallback = defaultDevice();
        selectDevice(fallback.get());
    }
    // selectDevice can return without a signal, for example when there is no device at all; the
    // new list is announced here in any case.
    Q_EMIT changed();
}

void AudioDeviceBrowser::selectDeviceByUID(const QString& uid)
{
    const std::unique_ptr<AudioDevice> device = system.deviceWithUID(uid);
    selectDevice(device.get());
}

// A null device, one without a UID or one without channels in this direction is replaced by the
// system's default. If there is none, or it is not in the list, the held device stays.
void AudioDeviceBrowser::selectDevice(const AudioDevice* device)
{
    std::unique_ptr<AudioDevice> fallback;
    if (!device || device->uid().isEmpty() || device->channelCount(myDirection) < 1) {
        fallback = systemDefaultDevice();
        device = fallback.get();
    }
    if (!device)
        return;
    const int position = int(uids.indexOf(device->uid()));
    if (position < 0)
        return;
    // Choosing the held device again skips this block: its menus are kept and the owner is not
    // told.
    if (!myDevice || myDevice->uid() != device->uid()) {
        myDevice = device->copy();
        sources = Menu();
        sources.items = myDevice->dataSources(myDirection);
        // A device without data sources gets one named placeholder in a disabled menu, which
        // dataSourceDidChange then selects.
        if (sources.items.isEmpty()) {
            sources.items << (myDirection == AudioDirection::Input ? QStringLiteral("Audio Input")
                                                                   : QStringLiteral("Audio Output"));
            sources.enabled = false;
        } else {
            sources.enabled = myDevice->canSetDataSource(myDirection);
        }
        sources.itemEnabled.assign(std::size_t(sources.items.size()), true);
        dataSourceDidChange();
        streamListDidChange();
        if (owner) {
            // The owner reads a copy, so it can select another device in response without losing
            // the object it was given.
            const std::unique_ptr<AudioDevice> told = myDevice->copy();
            owner->selectedDeviceDidChange(*this, *told);
        }
    }
    names.selected = position;
    toolTip = QStringLiteral("Device UID = %1").arg(device->uid());
    Q_EMIT changed();
}

// Works once: from here on the format menus are filled, now and at each change of device. Until
// then setupFormatMenu leaves them empty.
void AudioDeviceBrowser::probeFormats()
{
    if (probing)
        return;
    probing = true;
    setupFormatMenu(0);
    setupFormatMenu(1);
    Q_EMIT changed();
}

void AudioDeviceBrowser::doDeviceMenu(int item)
{
    // An index outside the list, such as -1 for no choice, is ignored.
    if (item >= 0 && item < uids.size())
        selectDeviceByUID(uids.at(item));
}

void AudioDeviceBrowser::doDeviceSourceMenu(int item)
{
    if (myDevice && sources.enabled && item >= 0 && item < sources.items.size()) {
        myDevice->setDataSource(myDirection, sources.items.at(item));
        // Read back from the device, so the menu shows the source in force and not merely the one
        // asked for.
        dataSourceDidChange();
    }
}

QStringList AudioDeviceBrowser::defaultSampleRatesForStream(const AudioStreamDescription& prototype) const
{
    // No answer means the default rates, but an empty list counts as an answer: a description of
    // any rate then adds no items.
    if (owner)
        if (std::optional<QStringList> rates = owner->needsDefaultSampleRates(prototype))
            return *rates;
    return defaultSampleRates();
}

// Side 0 is the logical format and side 1 the physical one. The menu's items and the formats grow
// together through add, because doFormatMenu uses the item's index to find the format.
void AudioDeviceBrowser::setupFormatMenu(int side)
{
    Menu& menu = side == 0 ? logical : physical;
    std::vector<AudioStreamDescription>& formats = side == 0 ? logicalFormats : physicalFormats;
    menu = Menu();
    formats.clear();
    if (!myDevice || !probing)
        return;
    const auto add = [&](const AudioStreamDescription& d) {
        menu.items << d.text();
        menu.itemEnabled.push_back(true);
        formats.push_back(d);
    };
    for (const AudioStreamDescription& offered : myDevice->streamDescriptions(myDirection, side)) {
        if (offered.sampleRate != 0.0) {
            // Formats that read the same are listed once, the first being kept.
            if (!menu.items.contains(offered.text()))
                add(offered);
            continue;
        }
        // A description of any rate stands for every default rate the device takes.
        for (const QString& rate : defaultSampleRatesForStream(offered)) {
            // If the device takes only 44100 and 48000 of the rates, one description of any rate
            // becomes two items.
            AudioStreamDescription d = offered;
            d.sampleRate = rate.toDouble();
            if (myDevice->supportsNominalSampleRate(d.sampleRate) && !menu.items.contains(d.text()))
                add(d);
        }
    }
    selectCurrentFormat(side);
}

void AudioDeviceBrowser::selectCurrentFormat(int side)
{
    Menu& menu = side == 0 ? logical : physical;
    // indexOf answers -1 when the current format is not in the menu, the same value as without a
    // device.
    menu.selected = myDevice ? int(menu.items.indexOf(myDevice->currentStreamDescription(myDirection, side).text())) : -1;
}

void AudioDeviceBrowser::doFormatMenu(int item, int side)
{
    Menu& menu = side == 0 ? logical : physical;
    const std::vector<AudioStreamDescription>& formats = side == 0 ? logicalFormats : physicalFormats;
    if (!myDevice || item < 0 || item >= int(formats.size()))
        return;
    if (!myDevice->setStreamDescription(myDirection, side, formats[std::size_t(item)])) {
        // Refused: the item is greyed and the menu shows the format in force.
        menu.autoEnablesItems = false;
        menu.itemEnabled[std::size_t(item)] = false;
    }
    // Done after success and refusal alike, so the selection is the format the device reports.
    selectCurrentFormat(side);
    Q_EMIT changed();
}

void AudioDeviceBrowser::doVolumeSlider(int tag, float value)
{
    if (myDevice && tag >= 0 && tag < int(volumes.size())) {
        myDevice->setVolume(channelOfTag(tag), myDirection, value);
        // Goes back through the channel, so a move of the slider and a change reported for the
        // device refresh the control in the same way.
        volumeDidChange(channelOfTag(tag));
    }
}

void AudioDeviceBrowser::dataSourceDidChange()
{
    if (!myDevice)
        return;
    // A source missing from the menu gives -1. When the device names none, a disabled menu selects
    // its first item and an enabled one keeps its selection.
    const QString current = myDevice->currentDataSource(myDirection);
    if (!current.isEmpty())
        sources.selected = int(sources.items.indexOf(current));
    else if (!sources.enabled)
        sources.selected = 0;
    Q_EMIT changed();
}

// Refreshes all that hangs on the device's streams; selectDevice calls it after every change of
// device.
void AudioDeviceBrowser::streamListDidChange()
{
    setupFormatMenu(0);
    setupFormatMenu(1);
    for (int tag = 0; tag < int(volumes.size()); ++tag)
        refreshVolume(tag);
    Q_EMIT changed();
}

void AudioDeviceBrowser::streamDescriptionDidChange(int side)
{
    if (!myDevice || !probing)
        return;
    Menu& menu = side == 0 ? logical : physical;
    std::vector<AudioStreamDescription>& formats = side == 0 ? logicalFormats : physicalFormats;
    const AudioStreamDescription current = myDevice->currentStreamDescription(myDirection, side);
    // A description without channels counts as none: it is logged and the menu stays as it was.
    if (current.channels == 0) {
        logError(QStringLiteral("streamDescriptionDidChange"), QStringLiteral("the stream description is nil"));
        return;
    }
    // The device may run in a format the menu does not list. It is added to both lists, at the
    // same index, so that it can be selected.
    if (!menu.items.contains(current.text())) {
        menu.items << current.text();
        menu.itemEnabled.push_back(true);
        formats.push_back(current);
    }
    menu.selected = int(menu.items.indexOf(current.text()));
    Q_EMIT changed();
}

// Channel 0 is the master. With a master slider channel 2 belongs to tag 2, without one to tag 1,
// and a change of channel 0 is then ignored.
void AudioDeviceBrowser::volumeDidChange(int channel)
{
    if (channel == 0 && !master)
        return;
    const int tag = master ? channel : channel - 1;
    if (tag >= 0 && tag < int(volumes.size()))
        refreshVolume(tag);
    Q_EMIT changed();
}

void AudioDeviceBrowser::refreshVolume(int tag)
{
    VolumeControl& control = volumes[std::size_t(tag)];
    const int channel = channelOfTag(tag);
    const AudioVolumeInfo info = myDevice ? myDevice->volumeInfo(channel, myDirection) : AudioVolumeInfo{};
    if (!info.hasVolume) {
        // Without a volume the control falls back to 0 and is disabled, so no value of an earlier
        // device is left showing.
        control = VolumeControl{0.0f, false, QStringLiteral("0"), false};
        return;
    }
    control.enabled = info.canSetVolume;
    control.labelEnabled = info.canSetVolume;
    control.value = info.volume;
    // The slider keeps the device's own scale while the label gives decibels to one decimal: -6.02
    // reads "-6.0 dB".
    control.label = QStringLiteral("%1 dB").arg(double(myDevice->volumeInDecibels(info.volume, channel, myDirection)), 0, 'f', 1);
}

}  // namespace tp
