#pragma once
// The fixed lists of the stimulus-control palette, as data: the four groups with their leading keys,
// every key of an event's control settings with the group it belongs to and the default a group
// receives when it is switched on, and the four-letter code by which a trigger names the event's
// family. The runner reads these keys as stored, so they are spelled here once.

#include "model/values/PropertyList.h"

#include <QString>

#include <array>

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

// A key of an event's control settings; default null when the default depends on the event (the
// clearing colour, the blending mode and factors, the texture mode) or when there is none.
struct ControlKey {
    const char* key;
    ControlGroup group;
    const char* defaultText;
};
inline constexpr std::array<ControlKey, 20> kControlKeys{{
    {"Termination", ControlGroup::Offset, "Duration"},
    {"TerminationDevice", ControlGroup::Offset, "Keyboard"},
    {"TerminationMouse", ControlGroup::Offset, "Left Button"},
    {"TerminationBBox", ControlGroup::Offset, "Middle Button"},
    {"TerminationGaming", ControlGroup::Offset, "Button 1"},
    {"TerminationKeys", ControlGroup::Offset, "SB"},
    {"TerminationWaitRelease", ControlGroup::Offset, "NO"},
    {"ClearScreen", ControlGroup::Onset, "NO"},
    {"ClearColor", ControlGroup::Onset, nullptr},
    {"KeepAsFixation", ControlGroup::Onset, "NO"},
    {"RemoveStandardFixation", ControlGroup::Onset, "NO"},
    {"RenderMode", ControlGroup::Rendering, nullptr},
    {"SrcMode", ControlGroup::Rendering, nullptr},
    {"DstMode", ControlGroup::Rendering, nullptr},
    {"Alpha", ControlGroup::Rendering, "100.0"},
    {"TextureMode", ControlGroup::Rendering, nullptr},
    {"TextureOrientation", ControlGroup::Rendering, "0.0"},
    {"TextureScaling", ControlGroup::Rendering, "1.0"},
    {"UseGPU", ControlGroup::Rendering, nullptr},
    {"TriggerDevice", ControlGroup::Trigger, nullptr},
}};
// Kept beside the trigger device; not a leading key.
inline constexpr const char* kTriggerPropertiesKey = "TriggerProperties";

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
