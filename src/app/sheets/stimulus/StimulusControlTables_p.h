#pragma once
// The fixed lists of the stimulus-control palette, as data: the four groups with their leading keys,
// every key of an event's control settings with the group it belongs to and the default a group
// receives when it is switched on, and the four-letter code by which a trigger names the event's
// family. The runner reads these keys as stored, so they are spelled here once.

#include "model/values/PropertyList.h"
#include "widgets/forms/FormRows.h"

#include <QString>

#include <array>
#include <span>

namespace tp {

// The palette's four check boxes, by title; a title is also its tab's identifier.
enum class ControlGroup { Onset, Offset, Rendering, Trigger };
inline constexpr std::array<const char*, 4> kControlGroupTitles{"Onset", "Offset", "Rendering", "Trigger"};
// The order in which a rebuild lays the tabs out.
inline constexpr std::array<ControlGroup, 4> kControlGroupRebuildOrder{ControlGroup::Onset, ControlGroup::Offset,
                                                                       ControlGroup::Trigger, ControlGroup::Rendering};

QString controlGroupTitle(ControlGroup group);
// False for a title that names no group.
bool controlGroupForTitle(const QString& title, ControlGroup* group);

// The keys of an event's control settings, as the runner reads them.
namespace controlkey {
inline constexpr QLatin1String termination{"Termination"};
inline constexpr QLatin1String terminationDevice{"TerminationDevice"};
inline constexpr QLatin1String terminationMouse{"TerminationMouse"};
inline constexpr QLatin1String terminationBBox{"TerminationBBox"};
inline constexpr QLatin1String terminationGaming{"TerminationGaming"};
inline constexpr QLatin1String terminationKeys{"TerminationKeys"};
inline constexpr QLatin1String terminationWaitRelease{"TerminationWaitRelease"};
inline constexpr QLatin1String clearScreen{"ClearScreen"};
inline constexpr QLatin1String clearColor{"ClearColor"};
inline constexpr QLatin1String keepAsFixation{"KeepAsFixation"};
inline constexpr QLatin1String removeStandardFixation{"RemoveStandardFixation"};
inline constexpr QLatin1String renderMode{"RenderMode"};
inline constexpr QLatin1String srcMode{"SrcMode"};
inline constexpr QLatin1String dstMode{"DstMode"};
inline constexpr QLatin1String alpha{"Alpha"};
inline constexpr QLatin1String textureMode{"TextureMode"};
inline constexpr QLatin1String textureOrientation{"TextureOrientation"};
inline constexpr QLatin1String textureScaling{"TextureScaling"};
inline constexpr QLatin1String useGPU{"UseGPU"};
inline constexpr QLatin1String triggerDevice{"TriggerDevice"};
inline constexpr QLatin1String triggerProperties{"TriggerProperties"};
}  // namespace controlkey

// The keys of an event's control settings, each one row: its key, its default (none when the
// default depends on the event, as the clearing colour, the blending mode and factors and the
// texture mode do, or when there is none) and its group as the row's place. The palette's views
// hold their controls.
std::span<const FormRow> controlKeyRows();
// The default of a key of the table; null when it has none or it depends on the event.
const char* controlKeyDefault(QLatin1String key);

// Whether the event's dictionary switches the group on (its leading key, or for the onset any of
// its three flags).
bool isControlGroupOn(const Dictionary& event, ControlGroup group);

// The colour text an event is cleared to when it has no experiment colour.
inline constexpr const char* kDefaultClearColor = "0.5;0.5;0.5;1.0";

// A multi-element event holds "MEName".
bool isMultiElementEvent(const Dictionary& event);
// "VISU" for visual and multi-element events, by "MultimediaName" "AUDI", "MOVI", "PICT", "TEXT",
// and "STIM" for every other event.
QString eventFourLetterCode(const Dictionary& event);

// The defaults a group's view receives when it is switched on, under the view's key names. The
// onset takes the clearing colour; the rendering the event's family and the render view's texture
// mode (a null text: none).
Dictionary offsetDefaults();
Dictionary onsetDefaults(const QString& clearColor);
Dictionary renderingDefaults(bool multiElement, const QString& textureMode);

}  // namespace tp
