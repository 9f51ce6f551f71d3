/*
 * Holds the state of the stimulus-control palette: which of the Offset, Onset, Rendering and
 * Trigger groups are on, which tabs they have, and which trigger device is selected. A checked box
 * leads to a tab through changeStimuliControl, which also gives the new view its defaults. Loading
 * an event therefore sets the boxes, rebuilds the tabs and only then puts the event's values over
 * the defaults. Reading back goes by the tabs and drops the keys of groups without one. A stored
 * trigger device that cannot get a tab is remembered separately, so that it survives the round
 * trip.
 */
#include "app/sheets/stimulus/StimulusControl.h"

#include "app/devices/DeviceLists_p.h"
#include "editors/visual/DrawerTables.h"
#include "model/files/Log.h"
#include "model/services/IODeviceController.h"

#include <algorithm>

namespace tp {

namespace {

using namespace stimuluscontrol;

// Has to equal the group title of ControlGroup::Trigger, because the tab is added under this text
// and looked up under either.
const QString triggerTitle = QStringLiteral("Trigger");

// The palette's margins around a settings view: 26 + 20 wide, 56 + 50 high.
constexpr int kPaletteExtraWidth = 46;
constexpr int kPaletteExtraHeight = 106;
// The part of a drawer's parent window that its trailing offset leaves to the drawer.
constexpr int kDrawerReservedHeight = 245;

// Serves both loading and reading back, so a key added here is shown in the view and also returned
// from it.
constexpr QLatin1String kOnsetKeys[] = {controlkey::clearScreen, controlkey::clearColor, controlkey::keepAsFixation,
                                        controlkey::removeStandardFixation};
// The render keys read back as the view gives them; the texture mode only when the view has one.
constexpr QLatin1String kRenderKeys[] = {controlkey::renderMode,         controlkey::srcMode,
                                         controlkey::dstMode,            controlkey::alpha,
                                         controlkey::textureOrientation, controlkey::textureScaling,
                                         controlkey::useGPU};

// An absent key leaves the target as it was; it neither removes the target's value nor writes an
// empty one.
void copyPresent(const Dictionary& from, Dictionary& to, QLatin1String key)
{
    if (from.contains(key))
        to.setValue(key, from.value(key));
}

// The event's text of the key, else the key's default.
QString textOrDefault(const Dictionary& event, QLatin1String key)
{
    return event.stringValue(key, QLatin1String(controlKeyDefault(key)));
}

}  // namespace

StimulusControl::StimulusControl(Services services, StimulusControlViews& views, QObject* parent)
    : QObject(parent), services(std::move(services)), views(views)
{
    for (const char* title : kControlGroupTitles)
        palette.setChecked(QLatin1String(title), false);
    palette.removeAllItems(QLatin1String(triggerPopUp));
    // The pop-up stays disabled until the trigger box is on; switchOnTrigger and fillTriggerPopUp
    // enable it.
    palette.setEnabled(QLatin1String(triggerPopUp), false);
    // The rendering view's own check box shows it; the palette reads it at each refresh.
    palette.declare(QLatin1String(renderingUseGPU));
    palette.setVisible(QLatin1String(renderingUseGPU), false);
}

StimulusControl::~StimulusControl() = default;

// ---- Loading and reading back ----

void StimulusControl::setStimuliControl(const std::optional<Dictionary>& event)
{
    // No event is treated as an empty one, which leaves the trigger off.
    const Dictionary properties = event ? *event : Dictionary();
    // What was remembered for the previous event must go first. A leftover storedUnlisted would
    // make checkTrigger warn about a device that is listed now.
    keptDevice.reset();
    keptProperties = Value();
    storedUnlisted = false;
    for (ControlGroup group : {ControlGroup::Offset, ControlGroup::Onset, ControlGroup::Rendering})
        palette.setChecked(controlGroupTitle(group), isControlGroupOn(properties, group));
    fillTriggerPopUp(properties);
    // Needs the boxes and the selected device set above, since the tabs are built from them. It
    // fills each new view with defaults, so loadViews has to follow to replace them with the
    // event's values.
    updateStimuliControl(false);
    keepTriggerWithoutTab(properties);
    loadViews(properties);
    if (properties.contains(controlkey::renderMode))
        showGPUSwitch();
    // Comes after the rebuild, because switchOnTrigger has given the controller default
    // properties, which the stored ones must replace.
    checkTrigger(properties);
}

void StimulusControl::fillTriggerPopUp(const Dictionary& event)
{
    const QString popUp = QLatin1String(triggerPopUp);
    palette.removeAllItems(popUp);

    // The experiment's own devices, when it lists them, by product name.
    const SimpleNodeData* experiment = simpleNodeData(services.experimentNode ? services.experimentNode() : nullptr);
    const Dictionary experimentProperties = experiment ? experiment->properties() : Dictionary();
    // A missing "Devices" key and an empty list differ. Without the key a device only has to be
    // enabled; with an empty list no device is usable.
    const bool experimentLists = experimentProperties.contains(QStringLiteral("Devices"));
    QStringList experimentDevices;
    for (const Value& value : experimentProperties.arrayValue(QStringLiteral("Devices"))) {
        const Dictionary entry = value.toDictionary();
        // Response devices cannot serve as triggers here, so they do not count as listed by the
        // experiment.
        if (DeviceLists::isResponseType(entry.stringValue(QStringLiteral("Type"))))
            continue;
        const QString name = entry.stringValue(QStringLiteral("Name"));
        const qsizetype colon = name.indexOf(QLatin1String(": "));
        // Cuts the name after the first ": ". For "Maker: Box 1" the colon is at 5, and mid(7)
        // leaves "Box 1", the form compared with the device names below. A name without the
        // separator is taken whole.
        experimentDevices << (colon < 0 ? name : name.mid(colon + 2));
    }

    const Array devices = services.ioDevices ? services.ioDevices() : Array();
    for (const Value& value : devices) {
        const Dictionary device = value.toDictionary();
        const QString name = device.stringValue(QStringLiteral("Name"));
        const bool usable =
            device.boolValue(QStringLiteral("IsEnabled")) && (!experimentLists || experimentDevices.contains(name));
        // Unusable devices are still added, only marked, so that an event which names one can show
        // it and checkTrigger can warn.
        palette.addItem(popUp, name, usable ? ItemMark::Plain : ItemMark::Unavailable);
    }

    const QString stored = event.stringValue(controlkey::triggerDevice);
    if (!event.contains(controlkey::triggerDevice)) {
        // The "no trigger" entry is added only for events without a device, after the real
        // devices.
        palette.addItem(popUp, QLatin1String(noTrigger));
        palette.selectItemWithTitle(popUp, QLatin1String(noTrigger));
        palette.setChecked(triggerTitle, false);
        palette.setEnabled(popUp, false);
        return;
    }
    palette.setChecked(triggerTitle, true);
    palette.setEnabled(popUp, true);
    // A match is enough even if the item is marked unavailable; checkTrigger reports that case
    // later.
    if (palette.selectItemWithTitle(popUp, stored))
        return;
    // Not listed today: shown disabled and kept as it is stored.
    palette.addItem(popUp, stored, ItemMark::Unavailable);
    palette.selectItemWithTitle(popUp, stored);
    // From now on the pop-up has an item for the device, so the selection alone no longer shows
    // that it was not listed. This flag keeps that fact for checkTrigger.
    storedUnlisted = true;
}

void StimulusControl::keepTriggerWithoutTab(const Dictionary& event)
{
    // A stored device that gives no trigger tab today (not listed, no controller or no view) is
    // kept as it is stored rather than dropped when the sheet is confirmed.
    if (!event.contains(controlkey::triggerDevice) || tabs.contains(controlGroupTitle(ControlGroup::Trigger)))
        return;
    const QString stored = event.stringValue(controlkey::triggerDevice);
    keptDevice = stored;
    // A null value stands for an event without trigger properties, and reading back then removes
    // the key instead of writing an empty one.
    keptProperties = event.value(controlkey::triggerProperties);
    // switchOnTrigger may have moved the selection to the "no trigger" entry. The stored title has
    // to be selected again, as reading back keeps the device only while it is the selected one.
    palette.selectItemWithTitle(QLatin1String(triggerPopUp), stored);
}

void StimulusControl::loadViews(const Dictionary& event)
{
    if (palette.isChecked(controlGroupTitle(ControlGroup::Offset))) {
        Dictionary offset;
        // The event and the view name the same setting differently, and the table pairs the names.
        // Reading back uses it in the opposite direction.
        for (const OffsetEventKey& key : kOffsetEventKeys)
            if (event.contains(QLatin1String(key.eventKey)))
                offset.setValue(QLatin1String(key.viewKey), event.value(QLatin1String(key.eventKey)));
        // The key is missing from the view's dictionary at this point, so the lookup yields its
        // default text.
        if (!offset.contains(controlkey::terminationWaitRelease))
            offset.setValue(controlkey::terminationWaitRelease, textOrDefault(offset, controlkey::terminationWaitRelease));
        views.setViewProperties(ControlGroup::Offset, offset);
    }
    if (palette.isChecked(controlGroupTitle(ControlGroup::Onset))) {
        Dictionary onset;
        for (QLatin1String key : kOnsetKeys)
            copyPresent(event, onset, key);
        views.setViewProperties(ControlGroup::Onset, onset);
    }
    if (palette.isChecked(controlGroupTitle(ControlGroup::Rendering))) {
        // These five keys are passed in any case, with defaults where the event has none. The
        // source, destination and texture modes are passed only if present, so the view can tell
        // that they are not set.
        Dictionary render{{controlkey::renderMode, event.value(controlkey::renderMode)},
                          {controlkey::alpha, textOrDefault(event, controlkey::alpha)},
                          {controlkey::textureOrientation, textOrDefault(event, controlkey::textureOrientation)},
                          {controlkey::textureScaling, textOrDefault(event, controlkey::textureScaling)},
                          {controlkey::useGPU, event.boolValue(controlkey::useGPU)}};
        copyPresent(event, render, controlkey::srcMode);
        copyPresent(event, render, controlkey::dstMode);
        copyPresent(event, render, controlkey::textureMode);
        views.setViewProperties(ControlGroup::Rendering, render);
    } else if (event.contains(controlkey::textureMode)) {
        // The texture mode shows even while the rendering group stays off.
        views.setViewProperties(ControlGroup::Rendering,
                                Dictionary{{controlkey::renderMode, "Transparent"},
                                           {controlkey::textureMode, event.value(controlkey::textureMode)}});
    }
}

void StimulusControl::showGPUSwitch()
{
    const QString name = QLatin1String(renderingUseGPU);
    // The check box is offered only if the service reports GLSL as enabled; without such a service
    // it stays hidden.
    const bool shown = services.glslEnabled && services.glslEnabled();
    palette.setVisible(name, shown);
    if (!shown)
        return;
    // When the experiment or the preferences already ask for the GPU, the box is visible but
    // cannot be changed for the single event.
    palette.setEnabled(name, !gpuChosenElsewhere());
}

// True as soon as one of the two wider settings is on; a missing experiment or preference service
// counts as off.
bool StimulusControl::gpuChosenElsewhere() const
{
    const SimpleNodeData* experiment = simpleNodeData(services.experimentNode ? services.experimentNode() : nullptr);
    const bool experimentGPU = experiment && experiment->properties().boolValue(QStringLiteral("UseGPU"));
    return experimentGPU || (services.preferenceUseGPU && services.preferenceUseGPU());
}

void StimulusControl::lockChanged(bool locked)
{
    // Unlocking must not free the box while the GPU is chosen elsewhere, so both conditions are
    // tested again.
    palette.setEnabled(QLatin1String(renderingUseGPU), !locked && !gpuChosenElsewhere());
}

void StimulusControl::checkTrigger(const Dictionary& event)
{
    if (!event.contains(controlkey::triggerDevice))
        return;
    const QString device = event.stringValue(controlkey::triggerDevice);
    const QString popUp = QLatin1String(triggerPopUp);
    const int selected = palette.indexOfSelectedItem(popUp);
    // Returns before the controller is touched, so an unlisted device gets this one warning and no
    // properties.
    if (selected < 0 || storedUnlisted) {
        warn(QStringLiteral("Warning: trigger device '%1' not defined !").arg(device));
        return;
    }
    // Only a warning: the stored properties are still handed to the controller below if there is
    // one.
    if (!isTriggerItemEnabled(selected))
        warn(
            QStringLiteral("Warning: trigger device '%1' not enabled in IO Prefs or missing from Experiment settings!")
                .arg(device));
    if (IODeviceController* controller = selectedController())
        controller->setEventProperties(event.dictionaryValue(controlkey::triggerProperties));
    else
        warn(QStringLiteral("Warning: trigger device not defined or missing!"));
}

// Updates the event in place. Groups with a tab overwrite their keys with what the view gives,
// groups without one lose theirs, and the trigger is settled last in three cases: it has a tab, it
// is a kept device, or it is off.
void StimulusControl::getStimuliControlProperties(Dictionary& event)
{
    for (ControlGroup group : {ControlGroup::Offset, ControlGroup::Onset, ControlGroup::Rendering}) {
        if (!tabs.contains(controlGroupTitle(group))) {
            // The key table tells which keys belong to the group, so switching a group off clears
            // them from the event instead of leaving old values behind.
            for (const FormRow& row : controlKeyRows())
                if (row.place == int(group))
                    event.remove(QLatin1String(row.key));
            continue;
        }
        const Dictionary shown = views.viewProperties(group);
        if (group == ControlGroup::Offset) {
            for (const OffsetEventKey& key : kOffsetEventKeys)
                if (shown.contains(QLatin1String(key.viewKey)))
                    event.setValue(QLatin1String(key.eventKey), shown.value(QLatin1String(key.viewKey)));
        } else if (group == ControlGroup::Onset) {
            // A key the view does not give keeps the value the event already had.
            for (QLatin1String key : kOnsetKeys)
                copyPresent(shown, event, key);
        } else {
            for (QLatin1String key : kRenderKeys)
                copyPresent(shown, event, key);
            // An empty texture mode means the view has none to offer, and the event's own value is
            // then left alone.
            if (!shown.stringValue(controlkey::textureMode).isEmpty())
                event.setValue(controlkey::textureMode, shown.value(controlkey::textureMode));
        }
    }

    const QString device = palette.titleOfSelectedItem(QLatin1String(triggerPopUp));
    if (tabs.contains(triggerTitle)) {
        IODeviceController* controller = selectedController();
        if (!controller) {
            warn(QStringLiteral("Warning: trigger device not defined or missing!"));
            // Leaving here keeps the trigger keys the event came with, rather than dropping them
            // because the controller is gone.
            return;
        }
        event.setValue(controlkey::triggerDevice, device);
        const Dictionary settings = controller->getEventProperties();
        if (!settings.isEmpty())
            event.setValue(controlkey::triggerProperties, settings);
        return;
    }
    // The kept device is written only while the box is still on and the same title is still
    // selected. Switching the box off or choosing another device that gets no tab leads to the
    // removal below.
    if (keptDevice && palette.isChecked(triggerTitle) && device == *keptDevice) {
        event.setValue(controlkey::triggerDevice, *keptDevice);
        if (keptProperties.isNull())
            event.remove(controlkey::triggerProperties);
        else
            event.setValue(controlkey::triggerProperties, keptProperties);
        return;
    }
    event.remove(controlkey::triggerDevice);
    event.remove(controlkey::triggerProperties);
}

// ---- Actions ----

void StimulusControl::setBoxChecked(ControlGroup group, bool checked)
{
    // The box must be set before the call, because changeStimuliControl reads its state to decide
    // between adding and removing the tab.
    palette.setChecked(controlGroupTitle(group), checked);
    changeStimuliControl(controlGroupTitle(group));
}

void StimulusControl::selectTriggerDevice(int index)
{
    palette.selectItemAtIndex(QLatin1String(triggerPopUp), index);
    // Rebuilds only the trigger tab, since each device has its own properties view; the other tabs
    // keep their contents.
    updateStimuliControl(true);
}

// Brings the tab of one box in line with its check mark. Titles that name no group are ignored.
void StimulusControl::changeStimuliControl(const QString& box)
{
    ControlGroup group;
    if (!controlGroupForTitle(box, &group))
        return;
    if (!palette.isChecked(box)) {
        removeTab(box);
        if (group == ControlGroup::Trigger)
            palette.setEnabled(QLatin1String(triggerPopUp), false);
        return;
    }
    // An existing tab is left alone, because switching it on again would replace the user's
    // entries with defaults. Callers that want a fresh tab must remove it first, as
    // updateStimuliControl does.
    if (tabs.contains(box))
        return;
    if (group == ControlGroup::Trigger)
        switchOnTrigger();
    else
        switchOn(group);
}

void StimulusControl::switchOn(ControlGroup group)
{
    setControlView(views.viewDefaultSize(group), controlGroupTitle(group));
    switch (group) {
    case ControlGroup::Offset:
        views.setViewProperties(group, offsetDefaults());
        break;
    case ControlGroup::Onset: {
        const QString colour = experimentBackground();
        // A new onset view starts with the experiment's background colour, and with the built-in
        // clear colour only if the experiment gives none.
        views.setViewProperties(group, onsetDefaults(colour.isEmpty() ? QLatin1String(kDefaultClearColor) : colour));
        break;
    }
    case ControlGroup::Rendering:
        views.setViewProperties(group, renderingDefaults(isMultiElementEvent(editedProperties()), views.textureMode()));
        break;
    case ControlGroup::Trigger:
        break;
    }
}

void StimulusControl::switchOnTrigger()
{
    const QString popUp = QLatin1String(triggerPopUp);
    // Enabled before the controller is looked up, so that a device can still be chosen when the
    // current selection has none.
    palette.setEnabled(popUp, true);
    IODeviceController* controller = selectedController();
    if (!controller)
        return;
    DevicePropertiesView* view = controller->getPropertiesView();
    if (!view) {
        appLog(QStringLiteral("changeStimuliControl Warning: no properties view available for device '%1'")
                   .arg(palette.titleOfSelectedItem(popUp)));
        // Marks the device before the selection moves on, while the selected index still refers to
        // it. The box stays checked, but no tab is added.
        setTriggerItemEnabled(palette.indexOfSelectedItem(popUp), false);
        palette.selectItemWithTitle(popUp, QLatin1String(noTrigger));
        return;
    }
    setControlView(view->defaultSize(), triggerTitle);
    // Starting values for a newly chosen trigger, with code and label taken from the edited node.
    // When an event is loaded, checkTrigger replaces them with the stored properties.
    controller->setEventProperties(Dictionary{{"Duration", "[DURATION]"},
                                              {"Code", eventFourLetterCode(editedProperties())},
                                              {"Label", editedName()}});
}

void StimulusControl::updateStimuliControl(bool fromTriggerPopUp)
{
    if (fromTriggerPopUp) {
        // Without this removal changeStimuliControl would find the tab present and return, leaving
        // the previous device's view in place.
        removeTab(triggerTitle);
        changeStimuliControl(triggerTitle);
        return;
    }
    // Emptying the list first lets each checked box build its tab anew. As every new tab is
    // selected when it is added, the last one added in the rebuild order stays selected.
    tabs.clear();
    palette.selectTab(QString());
    Q_EMIT tabsChanged();
    for (ControlGroup group : kControlGroupRebuildOrder)
        changeStimuliControl(controlGroupTitle(group));
}

// ---- Tabs and size ----

void StimulusControl::setControlView(const QSize& viewDefaultSize, const QString& title)
{
    // The title is listed once at most, so removeTab needs to remove only one entry.
    if (!tabs.contains(title))
        tabs << title;
    resizeFor(viewDefaultSize);
    palette.selectTab(title);
    Q_EMIT tabsChanged();
}

void StimulusControl::didSelectControlTabViewItem(const QString& identifier)
{
    ControlGroup group;
    if (!controlGroupForTitle(identifier, &group))
        return;
    QSize size;
    if (group == ControlGroup::Trigger) {
        IODeviceController* controller = selectedController();
        // Without a controller or a view there is no size to apply, so neither the selected tab
        // nor the frame changes.
        if (!controller) {
            appLog(QStringLiteral("didSelectControlTabViewItem Warning: no properties view available for device '%1'")
                       .arg(palette.titleOfSelectedItem(QLatin1String(triggerPopUp))));
            return;
        }
        DevicePropertiesView* view = controller->getPropertiesView();
        if (!view)
            return;
        size = view->defaultSize();
    } else {
        size = views.viewDefaultSize(group);
    }
    palette.selectTab(identifier);
    resizeFor(size);
}

QSize StimulusControl::paletteContentSize(const QSize& viewDefaultSize)
{
    // Adds the fixed margins to the view: a view of 300 by 200 gives a palette of 346 by 306.
    return viewDefaultSize + QSize(kPaletteExtraWidth, kPaletteExtraHeight);
}

void StimulusControl::resizeFor(const QSize& viewDefaultSize)
{
    // The top-left corner stays where it was: the palette grows and shrinks downwards.
    frame.setSize(paletteContentSize(viewDefaultSize));
    Q_EMIT frameChanged(frame);
}

void StimulusControl::removeTab(const QString& identifier)
{
    if (!tabs.removeOne(identifier))
        return;
    // Only the removal of the selected tab moves the selection, to the last remaining tab or to
    // none. Removing another tab leaves the user where they were.
    if (palette.selectedTab() == identifier)
        palette.selectTab(tabs.isEmpty() ? QString() : tabs.last());
    Q_EMIT tabsChanged();
}

DevicePropertiesView* StimulusControl::triggerView() const
{
    IODeviceController* controller = selectedController();
    return controller ? controller->getPropertiesView() : nullptr;
}

// ---- Showing ----

bool StimulusControl::offersTextureMode(Disclosure sender, const QString& visualTab)
{
    switch (sender) {
    case Disclosure::ComposedStatic:
    case Disclosure::ComposedDynamic:
    case Disclosure::MultiElementField:
    case Disclosure::RandomDots:
    case Disclosure::TextList:
    case Disclosure::ImageList:
    case Disclosure::MovieList:
        return true;
    case Disclosure::Visual:
        // Visual stimuli offer the mode on all tabs but these two; the tab name matters for this
        // sender only.
        return visualTab != QLatin1String("Basic") && visualTab != QLatin1String("Ishihara");
    case Disclosure::SoundList:
    case Disclosure::Misc:
    case Disclosure::Other:
        return false;
    }
    return false;
}

void StimulusControl::toggleStimControlDrawer(Disclosure sender, const QString& visualTab)
{
    views.showTextureMode(true, true, true, true);
    // Set on closing as well as on opening, so the choice always matches the sender that toggled
    // last. The render mode is refreshed only when the palette opens.
    views.enabledTextureMode(offersTextureMode(sender, visualTab));
    if (!visible) {
        visible = true;
        views.updateRenderMode();
    } else {
        visible = false;
    }
    Q_EMIT visibilityChanged(visible);
}

void StimulusControl::hidePalette()
{
    // A palette that is already hidden sends no signal, so listeners hear of real changes only.
    if (!visible)
        return;
    visible = false;
    Q_EMIT visibilityChanged(false);
}

int StimulusControl::calculateDrawerOffsets(int parentHeight, int leadingOffset)
{
    // Never negative: a parent height of 800 with a leading offset of 100 gives 455, while 300
    // with 100 would give -45 and yields 0.
    return std::max(0, parentHeight - kDrawerReservedHeight - leadingOffset);
}

QString StimulusControl::getCurrentBackgroundColor()
{
    Dictionary shown;
    // Reads the palette's present state into an empty dictionary, so the answer includes edits not
    // yet stored in a node. It is the full read-back and can therefore also log the trigger
    // warning.
    getStimuliControlProperties(shown);
    // The palette's colour counts only while clearing the screen is on; otherwise the experiment's
    // colour and then the default are tried.
    if (shown.contains(controlkey::clearScreen) && shown.contains(controlkey::clearColor)
        && shown.boolValue(controlkey::clearScreen))
        return shown.stringValue(controlkey::clearColor);
    const QString experiment = experimentBackground();
    if (!experiment.isEmpty())
        return experiment;
    return services.defaultBackgroundColor ? services.defaultBackgroundColor() : QLatin1String(kDefaultClearColor);
}

// ---- Helpers ----

void StimulusControl::warn(const QString& line) const
{
    if (services.logWarning)
        services.logWarning(line);
    else
        appLog(line);
}

bool StimulusControl::isTriggerItemEnabled(int index) const
{
    const QString popUp = QLatin1String(triggerPopUp);
    // The range check comes first, because the index is -1 when nothing is selected and markOf
    // must not be asked then.
    return index >= 0 && index < palette.items(popUp).size() && palette.markOf(popUp, index) != ItemMark::Unavailable;
}

void StimulusControl::setTriggerItemEnabled(int index, bool enabled)
{
    palette.setMark(QLatin1String(triggerPopUp), index, enabled ? ItemMark::Plain : ItemMark::Unavailable);
}

Dictionary StimulusControl::editedProperties() const
{
    const SimpleNodeData* data = simpleNodeData(services.editedNode ? services.editedNode() : nullptr);
    // No service, no node or no data gives an empty dictionary, so callers can use the result
    // without a check.
    return data ? data->properties() : Dictionary();
}

QString StimulusControl::editedName() const
{
    const SimpleNodeData* data = simpleNodeData(services.editedNode ? services.editedNode() : nullptr);
    return data ? data->name() : QString();
}

QString StimulusControl::experimentBackground() const
{
    const SimpleNodeData* data = simpleNodeData(services.experimentNode ? services.experimentNode() : nullptr);
    return data ? data->properties().stringValue(QStringLiteral("DisplayBackgroundColor")) : QString();
}

IODeviceController* StimulusControl::selectedController() const
{
    const QString device = palette.titleOfSelectedItem(QLatin1String(triggerPopUp));
    // Null covers an empty selection and a missing service alike. The controller is looked up at
    // each call and not stored, so it follows the pop-up's selection.
    if (device.isEmpty() || !services.controllerFor)
        return nullptr;
    return services.controllerFor(device);
}

}  // namespace tp
