#pragma once
// The stimulus-control palette's logic: the four groups of control settings of a presentable event
// (onset, offset, rendering, trigger), each on while its tab exists, the trigger-device pop-up, the
// palette's size and place, and the background colour the editors' previews use. The event sheets
// load it from an event's dictionary when they open and read it back when they are confirmed. The
// palette widget shows this model (its form, tabs and frame) and hands the clicks to it; the three
// settings views and the trigger devices' views are reached through small interfaces, so the logic
// runs and is tested without a window. Main thread only.
//
// A stored trigger device that the workstation does not list today (unplugged, switched off), or
// that gives no trigger tab (its controller cannot be made or has no view), is kept: its name stays
// chosen (a device not listed shows as a disabled item) and confirming writes "TriggerDevice" and
// "TriggerProperties" back as they were, unless the trigger is switched off or another device is
// chosen.

#include "app/sheets/stimulus/StimulusControlTables_p.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyList.h"
#include "widgets/forms/SheetForm.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <optional>

namespace tp {

class DevicePropertiesView;
class IODeviceController;

// The onset, offset and render views as the palette drives them (their dictionaries use the
// views' key names).
class StimulusControlViews {
public:
    virtual ~StimulusControlViews() = default;
    // Onset, Offset or Rendering.
    virtual void setViewProperties(ControlGroup group, const Dictionary& properties) = 0;
    virtual Dictionary viewProperties(ControlGroup group) const = 0;
    virtual QSize viewDefaultSize(ControlGroup group) const = 0;
    // The render view's texture-mode choice: its current title (null when none), its offer, its
    // group switches and its blending controls.
    virtual QString textureMode() const = 0;
    virtual void enabledTextureMode(bool enabled) = 0;
    virtual void showTextureMode(bool texture, bool blending, bool alpha, bool orientation) = 0;
    virtual void updateRenderMode() = 0;
};

// The control names of the palette's form beside the four check boxes (titled by their group).
namespace stimuluscontrol {
inline constexpr const char* triggerPopUp = "triggerPopUp";
inline constexpr const char* renderingUseGPU = "renderingUseGPU";
inline constexpr const char* noTrigger = "none";
}  // namespace stimuluscontrol

class StimulusControl : public QObject {
    Q_OBJECT

public:
    struct Services {
        // {"Name", "IsEnabled"} of every input/output device the workstation lists.
        std::function<Array()> ioDevices;
        std::function<IODeviceController*(const QString& device)> controllerFor;
        // The node whose sheet is open (its name and family) and the experiment above it.
        std::function<TreeNode::Ptr()> editedNode;
        std::function<TreeNode::Ptr()> experimentNode;
        // The designer log.
        std::function<void(const QString&)> logWarning;
        // The user default "GLSL", the Display preferences' GPU switch and default background.
        std::function<bool()> glslEnabled;
        std::function<bool()> preferenceUseGPU;
        std::function<QString()> defaultBackgroundColor;
    };

    // Who opened or closed the palette: the disclosure buttons of the sheets.
    enum class Disclosure {
        Visual, ComposedStatic, ComposedDynamic, MultiElementField, RandomDots, TextList, ImageList, MovieList,
        SoundList, Misc, Other
    };

    StimulusControl(Services services, StimulusControlViews& views, QObject* parent = nullptr);
    ~StimulusControl() override;

    // ---- Loading and reading back ----
    // Loads the palette from an event's dictionary; nothing loads it empty (the wizard).
    void setStimuliControl(const std::optional<Dictionary>& event);
    void getStimuliControlProperties(Dictionary& event);

    // ---- Actions ----
    // A check box (by its title) was clicked to its new state.
    void changeStimuliControl(const QString& box);
    // The trigger pop-up chose another item (fromTriggerPopUp), or any other sender: every tab is
    // rebuilt.
    void updateStimuliControl(bool fromTriggerPopUp);
    // The check boxes and the trigger pop-up as a click leaves them.
    void setBoxChecked(ControlGroup group, bool checked);
    void selectTriggerDevice(int index);

    // ---- Tabs and size ----
    // Adds and selects the tab of that title for a view of that default size.
    void setControlView(const QSize& viewDefaultSize, const QString& title);
    // The tab of that identifier was selected.
    void didSelectControlTabViewItem(const QString& identifier);
    QStringList tabIdentifiers() const { return tabs; }
    QString selectedTab() const { return palette.selectedTab(); }
    // The content the palette needs for a view: its default size plus 46 x 106.
    static QSize paletteContentSize(const QSize& viewDefaultSize);
    // The palette's frame (screen coordinates, y down); a resize keeps its top edge.
    QRect paletteFrame() const { return frame; }
    void setPaletteFrame(const QRect& rect) { frame = rect; }
    // The trigger tab's view: the selected device's controller's, or null.
    DevicePropertiesView* triggerView() const;

    // ---- Showing ----
    void toggleStimControlDrawer(Disclosure sender, const QString& visualTab = {});
    bool isPaletteVisible() const { return visible; }
    void hidePalette();
    // Whether a sender offers the texture-mode choice.
    static bool offersTextureMode(Disclosure sender, const QString& visualTab);

    // The trailing offset of a drawer in a parent window of that height with that leading offset.
    static int calculateDrawerOffsets(int parentHeight, int leadingOffset);

    // The visual sheet's lock changed: the use-GPU switch is enabled exactly when unlocked and
    // neither the preferences nor the edited experiment compute on the graphics processor.
    void lockChanged(bool locked);
    StimulusControlViews& controlViews() { return views; }

    // The background of the open event's previews.
    QString getCurrentBackgroundColor();

    SheetForm& form() { return palette; }
    const SheetForm& form() const { return palette; }
    // A trigger item that cannot be chosen (a device off in the preferences or not in the
    // experiment, a stored one no longer listed) carries the form's unavailable mark.
    bool isTriggerItemEnabled(int index) const;

Q_SIGNALS:
    // The tabs, the frame or the visibility changed: the widget shows the model again.
    void tabsChanged();
    void frameChanged(const QRect& frame);
    void visibilityChanged(bool visible);

private:
    void fillTriggerPopUp(const Dictionary& event);
    void keepTriggerWithoutTab(const Dictionary& event);
    void loadViews(const Dictionary& event);
    void showGPUSwitch();
    bool gpuChosenElsewhere() const;
    void checkTrigger(const Dictionary& event);
    void switchOn(ControlGroup group);
    void switchOnTrigger();
    void removeTab(const QString& identifier);
    void resizeFor(const QSize& viewDefaultSize);
    Dictionary editedProperties() const;
    QString editedName() const;
    QString experimentBackground() const;
    IODeviceController* selectedController() const;
    void setTriggerItemEnabled(int index, bool enabled);
    void warn(const QString& line) const;

    Services services;
    StimulusControlViews& views;
    SheetForm palette;
    QStringList tabs;
    QRect frame;
    bool visible = false;
    // The trigger of the loaded event whose device gives no trigger tab, kept until the trigger is
    // switched off or another device chosen; whether that device is not listed at all.
    std::optional<QString> keptDevice;
    Value keptProperties;
    bool storedUnlisted = false;
};

}  // namespace tp
